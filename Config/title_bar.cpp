#include "title_bar.h"

#include "system_library.h"

namespace vireska {

namespace {

// The window attribute of a dark title bar: 20 since Windows 10 version 2004,
// 19 on the builds before it that had the request (1809 to 1909).
constexpr DWORD kDarkModeAttributes[] = {20, 19};

}  // namespace

bool AppsUseDarkMode() {
    DWORD value = 1, size = sizeof(value);
    const LSTATUS status = RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        "AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value == 0;
}

bool SetDarkTitleBar(HWND window, bool dark) {
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    const SystemLibrary dwm("dwmapi.dll");
    const auto set = dwm.Entry<SetAttribute>("DwmSetWindowAttribute");
    if (!set) return false;
    const BOOL value = dark;
    for (DWORD attribute : kDarkModeAttributes)
        if (SUCCEEDED(set(window, attribute, &value, sizeof(value)))) return true;
    return false;
}

bool IsAppsModeChange(LPARAM lp) {
    return lp && lstrcmpA(reinterpret_cast<const char*>(lp), "ImmersiveColorSet") == 0;
}

}  // namespace vireska
