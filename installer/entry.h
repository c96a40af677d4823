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
// Removes it, its name first; a missing entry is removed already.
LONG RemoveEntry();

// Apps & Features lists the entry by its name. While the kept copy that it
// names is replaced, the entry is not listed: Unlist takes its name away
// (and gives it, or nothing where it has none), Relist gives it back where
// the replacement failed; WriteEntry writes a new one.
wchar_t* Unlist();
void Relist(const wchar_t* name);

}  // namespace vireska
