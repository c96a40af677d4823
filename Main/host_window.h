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

// How a host's run ended.
enum class HostEnd {
    Closed,      // closed or destroyed while its parent stayed ("Terminate")
    ParentGone,  // its parent went (the preview's dialog closed; the shell ended)
    NoWindow,    // the window could not be made
};

// Returns when the host window has been closed or destroyed, or its parent
// is gone (or the window could not be made); a wallpaper's window is
// destroyed then, and its desktop repainted. The host draws the rosettes of `rosettes` (the caller's:
// they go when the host ends, the counter goes on) in the mode of its
// settings. It follows its parent's size and, for a wallpaper, the
// monitors, as the desk changes; `applicationWindow` (if any) tells it of
// such changes at once, and of the display, energy saving and the session.
// A wallpaper pauses while nobody can see it (see drawing_pauses.h) and goes
// on from the same step. `toldPauses` (if given) keeps the reasons that the
// system told of (PauseReason) beyond the host's run: a session stays locked
// while the shell restarts.
// A wallpaper with `rotation` changes to its next preset as often as the rotation says.
HostEnd RunHostWindow(HWND parentWindow, StepRunner& rosettes, HostUse use, HWND applicationWindow = nullptr,
                      unsigned* toldPauses = nullptr, class PresetRotation* rotation = nullptr);

}  // namespace vireska
