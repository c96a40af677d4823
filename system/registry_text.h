// A text value of the registry, read into the caller's buffer whatever its
// stored bytes say. Any program that may write the value decides its length:
// an odd number of bytes, no closing NUL, a NUL inside, nothing at all. The
// platform stores and returns those bytes as they were written. It calls the
// platform and nothing else (no runtime), so that the installer uses it too.
#pragma once
#include <windows.h>

namespace vireska {

enum class RegistryText {
    Read,        // the text is in the buffer
    Missing,     // there is no such value
    NotText,     // the value is not REG_SZ or REG_EXPAND_SZ
    TooLong,     // the value and a closing NUL do not fit into the buffer
    Unreadable,  // the system did not give it; GetLastError() says why
};

// Reads the value `name` of `key` (REG_SZ, or REG_EXPAND_SZ as stored, its
// variables not expanded) into `text`, `capacity` characters: the stored
// whole characters up to the first NUL, and a NUL after them. A last odd
// byte is half a character and is not taken. Never reads or writes outside
// the buffer; leaves it empty for every answer but Read (where capacity > 0).
RegistryText ReadRegistryText(HKEY key, const wchar_t* name, wchar_t* text, DWORD capacity);

}  // namespace vireska
