/*
 * Reads a token's elevation type, elevation flag, integrity level and app-container flag, then
 * judges whether they give more than a standard user's rights. A token that will not answer leaves
 * the facts unknown, and unknown counts as more. Under Wine only, a test variable makes every
 * token read as a standard user's.
 */
#include "elevation.h"

namespace vireska {

namespace {

// Under Wine, whether the tests asked for every token to read as a standard user's.
bool WineTokenReadsAsStandard() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return false;
    char value[16];
    const DWORD n = GetEnvironmentVariableA("VIRESKA_WINE_TOKEN", value, sizeof value);
    // The comparison runs only at length 8, the length of "standard", so the buffer then surely
    // holds the whole value with its NUL; "standards" or an unset variable fail, and case is
    // ignored.
    return n == 8 && lstrcmpiA(value, "standard") == 0;
}

}  // namespace

TokenFacts ReadTokenFacts(HANDLE token) {
    TokenFacts facts;
    if (!token) return facts;
    DWORD size = 0;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    TOKEN_ELEVATION elevation{};
    DWORD container = 0;
    // The label's SID follows the structure in the same buffer.
    union {
        TOKEN_MANDATORY_LABEL Label;
        BYTE Bytes[sizeof(TOKEN_MANDATORY_LABEL) + SECURITY_MAX_SID_SIZE];
    } label;
    // The count check keeps the last-subauthority index below from going negative.
    if (!GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) ||
        !GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) ||
        !GetTokenInformation(token, TokenIntegrityLevel, &label, sizeof label, &size) ||
        !IsValidSid(label.Label.Label.Sid) || *GetSidSubAuthorityCount(label.Label.Label.Sid) == 0)
        return facts;
    // Windows before 8 knows no app containers: none then.
    if (!GetTokenInformation(token, TokenIsAppContainer, &container, sizeof container, &size)) container = 0;
    facts.Known = true;
    facts.Type = type;
    facts.Elevated = elevation.TokenIsElevated != 0;
    // The integrity level is the label SID's last subauthority, as in S-1-16-8192 for medium.
    facts.Integrity = *GetSidSubAuthority(label.Label.Label.Sid, *GetSidSubAuthorityCount(label.Label.Label.Sid) - 1);
    facts.AppContainer = container != 0;
    if (WineTokenReadsAsStandard()) {
        facts.Type = TokenElevationTypeLimited;
        facts.Elevated = false;
        facts.Integrity = SECURITY_MANDATORY_MEDIUM_RID;
        facts.AppContainer = false;
    }
    return facts;
}

TokenFacts ReadProcessTokenFacts(HANDLE process) {
    HANDLE token = nullptr;
    // An unopened token gives unknown facts, which MoreThanStandardUser counts as more.
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return TokenFacts{};
    const TokenFacts facts = ReadTokenFacts(token);
    CloseHandle(token);
    return facts;
}

bool MoreThanStandardUser(const TokenFacts& facts) {
    return !facts.Known || facts.Elevated || facts.Type == TokenElevationTypeFull ||
           facts.Integrity >= SECURITY_MANDATORY_HIGH_RID;
}

bool RunsElevated() { return MoreThanStandardUser(ReadProcessTokenFacts(GetCurrentProcess())); }

}  // namespace vireska
