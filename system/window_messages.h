// Every window message of the program that <windows.h> does not name, each
// named once here: the program's own, the shell's, and the system's newer
// ones that an older toolchain's headers lack.
#pragma once
#include <windows.h>

// The system's (WM_WTSSESSION_CHANGE from Windows XP on, WM_DPICHANGED from
// Windows 8.1 on), by the names the platform gives them.
#ifndef WM_WTSSESSION_CHANGE
#define WM_WTSSESSION_CHANGE 0x02B1
#endif
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace vireska {

// The shell's message to the desktop's "Progman" that makes room for a
// window between the wallpaper and the icons (see desktop_windows.h).
inline constexpr UINT WM_MAKE_ROOM_BEHIND_ICONS = 0x052C;

// The program's own, sent or posted within one process.
// To the drawing thread's step window: run one step (see saver_thread.h).
inline constexpr UINT WM_RUN_STEP = WM_APP + 1;
// To a main form that is a child window: the desk changed (see application_window.h).
inline constexpr UINT WM_DESK_CHANGED = WM_APP + 20;
// To the application window, which it wakes: a shell has started (see application_window.h).
inline constexpr UINT WM_SHELL_STARTED = WM_APP + 21;
// To the wallpaper's thread: other programs' windows changed (see drawing_pauses.h).
inline constexpr UINT WM_OTHER_WINDOWS_CHANGED = WM_APP + 22;
// To the saver window: a close request that came while it was being shown (see saver_window.cpp).
inline constexpr UINT WM_CLOSE_REQUEST = WM_APP + 30;

}  // namespace vireska
