// Which tokens have more than a standard user's rights, and what this
// process's token says under Wine with the tests' seam and without it.
#include <windows.h>

#include <gtest/gtest.h>

#include "elevation.h"

namespace vireska {
namespace {

TEST(Elevation, MoreThanAStandardUsersRightsByTheTokensFacts) {
    // Each row's facts go in TokenFacts field order: Known, Type, Elevated, Integrity,
    // AppContainer; the empty row stands for a token that answered nothing.
    struct Case {
        const char* name;
        TokenFacts facts;
        bool more;
    } cases[] = {
        {"a standard user under UAC", {true, TokenElevationTypeDefault, false, SECURITY_MANDATORY_MEDIUM_RID, false}, false},
        {"an administrator's filtered token", {true, TokenElevationTypeLimited, false, SECURITY_MANDATORY_MEDIUM_RID, false}, false},
        {"a low-integrity process", {true, TokenElevationTypeDefault, false, SECURITY_MANDATORY_LOW_RID, false}, false},
        {"an app container", {true, TokenElevationTypeDefault, false, SECURITY_MANDATORY_LOW_RID, true}, false},
        {"an elevated administrator", {true, TokenElevationTypeFull, true, SECURITY_MANDATORY_HIGH_RID, false}, true},
        {"the built-in administrator without UAC", {true, TokenElevationTypeDefault, true, SECURITY_MANDATORY_HIGH_RID, false}, true},
        {"the system", {true, TokenElevationTypeDefault, true, SECURITY_MANDATORY_SYSTEM_RID, false}, true},
        {"high integrity without elevation", {true, TokenElevationTypeDefault, false, SECURITY_MANDATORY_HIGH_RID, false}, true},
        {"a token that does not answer", {}, true},
    };
    // Streaming the row's name makes a failed expectation say which token it was.
    for (const Case& c : cases) EXPECT_EQ(MoreThanStandardUser(c.facts), c.more) << c.name;
}

// Wine gives every process an administrator's full token; the seam reads it
// as a standard user's.
TEST(Elevation, WinesTokenIsAnAdministratorsUnlessTheTestsSeamSaysStandard) {
    // Outside Wine the seam is never read, so the cases below would not hold there.
    ASSERT_TRUE(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) << "this test runs under Wine";
    // "standards" checks that only the exact word, in any case, switches the seam on; the empty
    // value leaves Wine's full administrator token as it is.
    struct Case {
        const char* seam;
        TOKEN_ELEVATION_TYPE type;
        DWORD integrity;
        bool elevated;
    } cases[] = {
        {"", TokenElevationTypeFull, SECURITY_MANDATORY_HIGH_RID, true},
        {"standard", TokenElevationTypeLimited, SECURITY_MANDATORY_MEDIUM_RID, false},
        {"STANDARD", TokenElevationTypeLimited, SECURITY_MANDATORY_MEDIUM_RID, false},
        {"standards", TokenElevationTypeFull, SECURITY_MANDATORY_HIGH_RID, true},
    };
    // The variable's prior value is kept so the loop's changes do not reach later tests.
    char before[64] = {};
    GetEnvironmentVariableA("VIRESKA_WINE_TOKEN", before, sizeof before);
    for (const Case& c : cases) {
        SetEnvironmentVariableA("VIRESKA_WINE_TOKEN", c.seam);
        // The token is read afresh for each case, so the seam is consulted at every read.
        const TokenFacts facts = ReadProcessTokenFacts(GetCurrentProcess());
        EXPECT_TRUE(facts.Known) << c.seam;
        EXPECT_EQ(facts.Type, c.type) << c.seam;
        EXPECT_EQ(facts.Integrity, c.integrity) << c.seam;
        // RunsElevated reads the token again and must agree with the facts: full and high is more,
        // limited and medium is not.
        EXPECT_EQ(RunsElevated(), c.elevated) << c.seam;
    }
    SetEnvironmentVariableA("VIRESKA_WINE_TOKEN", before);
}

}  // namespace
}  // namespace vireska
