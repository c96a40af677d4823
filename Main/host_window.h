// The preview and the desktop wallpaper: a disabled child window over the
// whole of a window that belongs to somebody else, drawn on by the drawing
// thread, with a message loop of its own.
#pragma once
#include <windows.h>

#include "pattern.h"

namespace vireska {

enum class HostUse {
    Preview,    // the rosette over the whole parent
    Wallpaper,  // the rosette on the primary monitor's part of the desktop, the rest black
};

// Returns when the host window has been closed or destroyed, or its parent
// is gone (or the window could not be made). A wallpaper's desktop is
// repainted as it goes.
void RunHostWindow(HWND parentWindow, PatternSettings& settings, HostUse use);

}  // namespace vireska
