// The settings of every user that Windows has loaded: the signed-in users'
// and the system's own, each a key under HKEY_USERS named by its SID.
#pragma once
#include <windows.h>

namespace vireska {

// Calls `visit(root, sid)` for each, with `root` opened for reading and
// writing; keys that cannot be opened so (another user's class settings,
// "..._Classes", for one) are passed over.
template <typename Visit>
void ForEachLoadedUser(Visit visit) {
    wchar_t sid[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof sid / sizeof sid[0];
        const LONG error = RegEnumKeyExW(HKEY_USERS, i, sid, &length, nullptr, nullptr, nullptr, nullptr);
        if (error == ERROR_MORE_DATA) continue;  // no SID is that long
        if (error != ERROR_SUCCESS) break;
        HKEY root = nullptr;
        if (RegOpenKeyExW(HKEY_USERS, sid, 0, KEY_READ | KEY_WRITE, &root) != ERROR_SUCCESS) continue;
        visit(root, static_cast<const wchar_t*>(sid));
        RegCloseKey(root);
    }
}

}  // namespace vireska
