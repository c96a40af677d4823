// Which token a program that the installer starts for a user gets: only that
// user's, of that session, as the user's desktop has it; an administrator's
// full token only through its linked limited one where that can start a
// program; nothing else.
#include "token_choice.h"

#include <gtest/gtest.h>

namespace vireska {
namespace {

TokenFacts Facts(TOKEN_ELEVATION_TYPE type, bool elevated, DWORD integrity, bool appContainer = false) {
    TokenFacts f;
    f.Known = true;
    f.Type = type;
    f.Elevated = elevated;
    f.Integrity = integrity;
    f.AppContainer = appContainer;
    return f;
}

TEST(ChooseToken, OnlyTheUsersDesktopTokenOrTheLimitedOneLinkedToIt) {
    const TokenFacts limited = Facts(TokenElevationTypeLimited, false, SECURITY_MANDATORY_MEDIUM_RID);
    const TokenFacts full = Facts(TokenElevationTypeFull, true, SECURITY_MANDATORY_HIGH_RID);
    // The candidate: its facts, then whether it is of the same user, of the
    // same session, the installer's own, and whether its linked token is usable.
    struct Case {
        const char* name;
        TokenCandidate candidate;
        TokenChoice want;
    } cases[] = {
        {"limited", {limited, true, true, false, false}, TokenChoice::Use},
        // Medium plus (0x2100, UI access), which the toolchain's headers do not name.
        {"limited, medium plus",
         {Facts(TokenElevationTypeLimited, false, SECURITY_MANDATORY_MEDIUM_RID + 0x100), true, true, false, false},
         TokenChoice::Use},
        {"full with a usable linked token", {full, true, true, false, true}, TokenChoice::UseLinked},
        {"full without", {full, true, true, false, false}, TokenChoice::Refuse},
        {"default, medium (a standard user without a split token)",
         {Facts(TokenElevationTypeDefault, false, SECURITY_MANDATORY_MEDIUM_RID), true, true, false, false},
         TokenChoice::Use},
        {"default, high (the built-in administrator without UAC)",
         {Facts(TokenElevationTypeDefault, true, SECURITY_MANDATORY_HIGH_RID), true, true, false, true},
         TokenChoice::Refuse},
        {"default, system integrity",
         {Facts(TokenElevationTypeDefault, false, SECURITY_MANDATORY_SYSTEM_RID), true, true, false, false},
         TokenChoice::Refuse},
        {"low integrity",
         {Facts(TokenElevationTypeLimited, false, SECURITY_MANDATORY_LOW_RID), true, true, false, false},
         TokenChoice::Refuse},
        {"untrusted",
         {Facts(TokenElevationTypeDefault, false, SECURITY_MANDATORY_UNTRUSTED_RID), true, true, false, false},
         TokenChoice::Refuse},
        {"app container",
         {Facts(TokenElevationTypeLimited, false, SECURITY_MANDATORY_LOW_RID, true), true, true, false, false},
         TokenChoice::Refuse},
        {"app container, full",
         {Facts(TokenElevationTypeFull, true, SECURITY_MANDATORY_HIGH_RID, true), true, true, false, true},
         TokenChoice::Refuse},
        {"another user", {limited, false, true, false, false}, TokenChoice::Refuse},
        {"another user, full with a usable linked token", {full, false, true, false, true}, TokenChoice::Refuse},
        {"another session", {limited, true, false, false, false}, TokenChoice::Refuse},
        {"another session, full with a usable linked token", {full, true, false, false, true}, TokenChoice::Refuse},
        {"the installer itself", {limited, true, true, true, false}, TokenChoice::Refuse},
        {"the installer itself, full with a usable linked token", {full, true, true, true, true}, TokenChoice::Refuse},
        {"unknown token", {TokenFacts{}, true, true, false, true}, TokenChoice::Refuse},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseToken(c.candidate), c.want) << c.name;
}

}  // namespace
}  // namespace vireska
