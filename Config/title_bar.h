// The dialog's title bar dark where the user chose dark mode for Windows apps.
// The window manager draws it: Windows 10 from version 1809 and Windows 11
// take the request, older systems go without.
#pragma once
#include <windows.h>

namespace vireska {

// Whether apps use dark mode: "AppsUseLightTheme" under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize is the
// DWORD 0. Any other value, another type or none means light.
bool AppsUseDarkMode();
// Asks the window manager for a dark or a light title bar on `window`;
// whether it took the request (false where the system has no such request).
bool SetDarkTitleBar(HWND window, bool dark);
// Whether a WM_SETTINGCHANGE with this lParam says that the apps' mode may have changed.
bool IsAppsModeChange(LPARAM lp);

}  // namespace vireska
