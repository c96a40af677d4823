// The program's running windows that other programs end: the wallpaper's
// hosts (as "Terminate" finds them) and the full-screen savers, found and
// closed. It calls the platform and nothing else (no runtime, no
// exceptions), so the installer, which links no runtime, ends them the same way.
#pragma once
#include <windows.h>

namespace vireska {

// Windows of the program; more than kMost are not looked for.
struct ProgramWindows {
    static constexpr int kMost = 16;
    HWND Windows[kMost];
    int Count;
};

// The wallpaper host windows in the desktop: in every "WorkerW" a wallpaper
// may live in behind the icons, and in the icon list. A desktop holds one,
// two for a moment while "on Desktop" replaces one.
ProgramWindows FindWallpaperHosts();
// The full-screen savers' windows on this desktop.
ProgramWindows FindSaverWindows();

// Sends each window WM_CLOSE, on which its process ends (a saver closed from
// outside stores nothing). A window that does not answer (hung, or its
// process stopped) is given up on after two seconds.
void ClosePrograms(const ProgramWindows& windows);

}  // namespace vireska
