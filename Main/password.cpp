/*
 * Asks for and changes the screen-saver password only on the Windows 95 family; elsewhere
 * VerifyPassword always lets the saver close and ChangePassword does nothing. Each public function
 * checks the platform first, then loads the platform library, looks up its entry point by name and
 * calls it.
 */
#include "password.h"

#include "system_library.h"

namespace vireska {

namespace {

// "ScreenSaveUsePassword" under HKEY_CURRENT_USER\Control Panel\desktop as a
// 32-bit integer; a missing key or value, or another type, counts as 0.
bool PasswordInUse() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, value = 0, size = sizeof(value);
    const LONG rc = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Any failure, a wrongly typed value or a value of another size counts as no password.
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value != 0;
}

}  // namespace

bool IsWindows95Family() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);  // 148
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    if (!GetVersionExA(&info)) return false;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

bool VerifyPassword(HWND saverWindow) {
    // A password is asked for only when both hold, so the registry is not read on other systems.
    if (!IsWindows95Family() || !PasswordInUse()) return true;
    ShowCursor(TRUE);
    bool mayClose = true;
    {
        const SystemLibrary library("PASSWORD.CPL");
        using VerifyFn = BOOL(WINAPI*)(HWND);
        // If the library or its entry cannot be found, mayClose stays true and the saver closes
        // unasked.
        if (const auto verify = library.Entry<VerifyFn>("VerifyScreenSavePwd")) mayClose = verify(saverWindow) != FALSE;
    }
    ShowCursor(FALSE);
    return mayClose;
}

void ChangePassword(HWND parent) {
    if (!IsWindows95Family()) return;
    const SystemLibrary library("MPR.DLL");
    using ChangeFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
    if (const auto change = library.Entry<ChangeFn>("PwdChangePasswordA")) change("SCRSAVE", parent, 0, nullptr);
}

}  // namespace vireska
