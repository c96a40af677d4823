// The preview and the desktop wallpaper: a disabled child window over the
// whole of a window that belongs to somebody else, drawn on by the drawing
// thread, with a message loop of its own.
#pragma once
#include <windows.h>

#include "pattern.h"

namespace vireska {

enum class HostUse {
    Preview,    // the rosette over the whole parent
    Wallpaper,  // the rosettes where the setting "Monitors" puts them on the desktop's monitors, the rest black
};

// Returns when the host window has been closed or destroyed, or its parent
// is gone (or the window could not be made). A wallpaper's desktop is
// repainted as it goes. The host follows its parent's size and, for a
// wallpaper, the monitors, as the desk changes; `applicationWindow` (if any)
// tells it of such changes at once.
void RunHostWindow(HWND parentWindow, PatternSettings& settings, HostUse use, HWND applicationWindow = nullptr);

}  // namespace vireska
