// The program's application window: a hidden top-level window that owns the
// program's own top-level windows, so that none of them has a taskbar button,
// and that a second saver start brings to the foreground. Like a form
// framework's application window it never keeps activation or the keyboard
// focus for itself: it hands them on to the main form.
#pragma once
#include <windows.h>

#include <string>

namespace vireska {

HWND CreateApplicationWindow(const std::string& title);
// The window that activation and focus go on to (0 for none).
void SetMainForm(HWND applicationWindow, HWND form);

// The system tells only top-level windows, such as the application window,
// of new monitors, resolutions, scales and work areas: a main form that is
// a child window (the wallpaper's host) is sent WM_DESK_CHANGED at once, and
// has followed the change when the system's message returns.
// Whether `msg` tells a top-level window that the desk changed.
bool IsDeskChange(UINT msg, WPARAM wp);
// The power and session notifications that the system sends the application
// window go on to a main form that is a child window, as they come; raw
// input goes on to the main form, whatever it is.

// How many shells have announced their start ("TaskbarCreated") to
// `applicationWindow` so far: the next shell may start before a wallpaper
// has seen its desktop go. Each announcement also posts WM_SHELL_STARTED to
// the application window, which wakes a thread that waits for messages.
unsigned ShellStarts(HWND applicationWindow);

}  // namespace vireska
