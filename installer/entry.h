// The entry in Apps & Features (in the 64-bit view on 64-bit Windows), by
// which the kept copy of the installer removes the program again.
#pragma once
#include <windows.h>

#include "places.h"
#include "text.h"

namespace vireska {

// The key, as a message names it.
inline constexpr wchar_t kEntryName[] =
    L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vireska";

// Writes every value of the entry; false, the problem noted, when one fails.
bool WriteEntry(const Places& places, DWORD installedBytes, Problems& problems);
// Removes it; a missing entry is removed already.
LONG RemoveEntry();

}  // namespace vireska
