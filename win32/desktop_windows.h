// Where the animated wallpaper lives in the desktop's window tree. The
// shell's window classes are named here and nowhere else.
//
// The desktop is the top-level window "Progman" holding the view
// "SHELLDLL_DefView", whose first child is the list of icons. Sent the
// message WM_MAKE_ROOM_BEHIND_ICONS (window_messages.h), the shell of today's
// Windows makes room for a window between the wallpaper and the icons:
// - Windows 10, and Windows 11 before 24H2: the view moves into a top-level
//   "WorkerW", and a second, empty top-level "WorkerW" right behind it paints
//   the wallpaper; a child of that one shows behind the icons. (The same tree
//   stands after a wallpaper slideshow or any other program's message.)
// - Windows 11 24H2 on: the view stays in "Progman", which gets a child
//   "WorkerW" after it; a child of that one shows behind the icons.
// Older desktops, and any tree where no such "WorkerW" turns up, keep the
// wallpaper in the icon list, where it is drawn over the icons.
#pragma once
#include <windows.h>

namespace vireska {

// The desktop's list of icons, or 0 when the desktop has none of these windows.
HWND DesktopIconList();
// Calls `visit` with `context` for each window that a wallpaper may live in:
// every top-level "WorkerW", each "WorkerW" in "Progman", then the icon list.
void EnumWallpaperPlaces(void (*visit)(HWND place, LPARAM context), LPARAM context);
// Whether `w` is one of the shell's own windows of the desktop or a taskbar.
bool IsShellWindow(HWND w);
// The window for the wallpaper: asks the shell to make room behind the icons
// (answered within a second or not at all), then the "WorkerW" behind
// the icons for the tree at hand, else the icon list; 0 without a desktop.
HWND WallpaperParent();

}  // namespace vireska
