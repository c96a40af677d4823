/*
 * Keeps one DWORD under the user's "Software\Vireska" key: the session of a wallpaper ended for an
 * update, written and flushed to disk, read back, and removed with the key once nothing else is
 * left there.
 */
#include "wallpaper_restart.h"

namespace vireska {

namespace {

constexpr wchar_t kKey[] = L"Software\\Vireska";
constexpr wchar_t kValue[] = L"Wallpaper ended for an update";

}  // namespace

bool RememberWallpaper(HKEY user, DWORD session) {
    HKEY key = nullptr;
    // Creates the key where it is missing; an existing value is overwritten.
    if (RegCreateKeyExW(user, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG error =
        RegSetValueExW(key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&session), sizeof session);
    RegFlushKey(key);  // to the disk now: it is what a killed installer leaves behind
    RegCloseKey(key);
    return error == ERROR_SUCCESS;
}

bool RememberedWallpaper(HKEY user, DWORD& session) {
    DWORD type = 0, size = sizeof session;
    // Only a REG_DWORD value reads: another type, or none, gives false.
    return RegGetValueW(user, kKey, kValue, RRF_RT_REG_DWORD, &type, &session, &size) == ERROR_SUCCESS;
}

void ForgetWallpaper(HKEY user) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(user, kKey, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, kValue);
    DWORD values = 0, keys = 0;
    // Where the query fails the key is kept.
    const bool empty = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                                        nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       values == 0 && keys == 0;
    // Flushed as well, so the removal reaches the disk now.
    RegFlushKey(key);
    RegCloseKey(key);
    if (empty) RegDeleteKeyW(user, kKey);  // the program keeps nothing else there
}

}  // namespace vireska
