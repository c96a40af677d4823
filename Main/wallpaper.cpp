#include "wallpaper.h"

#include "application_window.h"
#include "desktop_windows.h"
#include "host_window.h"

namespace vireska {

namespace {

// A shell that ends takes the desktop and the wallpaper's window with it;
// the shell that starts next tells every top-level window ("TaskbarCreated").
constexpr UINT kNewDesktopWaitMs = 60000;
constexpr UINT kDesktopLookMs = 500;

// The desktop of a shell that started since `shellsBefore` shells had told
// `applicationWindow`, within a minute of the call, or 0. A starting shell
// may make its desktop a moment after it says so: once it has said so, the
// desktop is looked for at once and then twice a second.
HWND WaitForNewDesktop(HWND applicationWindow, unsigned shellsBefore) {
    const DWORD start = GetTickCount();
    const UINT_PTR look = SetTimer(nullptr, 0, kDesktopLookMs, nullptr);
    HWND desktop = nullptr;
    MSG msg;
    for (;;) {
        if (ShellStarts(applicationWindow) != shellsBefore && (desktop = WallpaperParent()) != nullptr) break;
        // Woken by the look's timer, and by WM_SHELL_STARTED as soon as a
        // shell has told the application window.
        if (GetTickCount() - start >= kNewDesktopWaitMs || GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
        DispatchMessageA(&msg);
    }
    KillTimer(nullptr, look);
    return desktop;
}

}  // namespace

void RunWallpaper(HWND applicationWindow, StepRunner& rosettes, PresetRotation* rotation) {
    // The system tells of a change of the session only once it happened: a
    // lock before the shell restarted still holds after it.
    unsigned told = 0;
    HWND desktop = WallpaperParent();
    while (desktop) {
        const unsigned shells = ShellStarts(applicationWindow);
        if (RunHostWindow(desktop, rosettes, HostUse::Wallpaper, applicationWindow, &told, rotation) != HostEnd::ParentGone)
            break;
        desktop = WaitForNewDesktop(applicationWindow, shells);
    }
}

}  // namespace vireska
