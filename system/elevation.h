// What a token says about the rights of the programs that run with it, and
// whether they are more than a standard user's. A process with more rights
// never uses what a standard user controls (the user's copy of the settings
// file, commands from the user's part of the registry); the installer starts
// nothing with more. It calls the platform and nothing else (no runtime), so
// that the installer uses it too.
//
// Wine runs every process with one token, an administrator's full one, so
// that no process there is a standard user's. Under Wine alone, the
// environment variable VIRESKA_WINE_TOKEN=standard makes every token read as
// a standard user's (limited, medium integrity), for the tests of what a
// standard user's processes do. Windows has no such seam: the variable is
// read only where ntdll.dll is Wine's (it exports wine_get_version).
#pragma once
#include <windows.h>

namespace vireska {

struct TokenFacts {
    bool Known = false;  // the token answered every question below
    TOKEN_ELEVATION_TYPE Type = TokenElevationTypeDefault;
    bool Elevated = false;  // the token holds an administrator's full rights (TokenElevation)
    DWORD Integrity = 0;    // its mandatory label (SECURITY_MANDATORY_..._RID)
    bool AppContainer = false;
};

// The facts of `token` (opened with TOKEN_QUERY).
TokenFacts ReadTokenFacts(HANDLE token);
TokenFacts ReadProcessTokenFacts(HANDLE process);

// Whether a token of these facts has more than a standard user's rights:
// elevated, of high or system integrity, or unknown (taken to be the worst).
bool MoreThanStandardUser(const TokenFacts& facts);

// Whether this process has more than a standard user's rights.
bool RunsElevated();

}  // namespace vireska
