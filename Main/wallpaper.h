// The animated wallpaper behind the desktop's icons, for as long as a shell
// keeps a desktop: when the shell restarts, it goes behind the next shell's
// icons and on from the same step.
#pragma once
#include <windows.h>

#include "pattern.h"

namespace vireska {

// Runs the wallpaper on the desktop there is now, and again on each desktop
// of a shell that starts after the last one's desktop went, until it is
// closed ("Terminate"), or no desktop comes within a minute. Each desktop
// shows the rosettes of `rosettes` anew, from its counter where the last
// desktop left it. What the system told of the session (locked, nobody
// connected) and of the display and energy saving holds on across the
// restarts. `applicationWindow` receives the system's notifications and
// hands them on.
// With `rotation`, the wallpaper changes to the rotation's next preset as
// often as it says.
void RunWallpaper(HWND applicationWindow, StepRunner& rosettes, class PresetRotation* rotation = nullptr);

}  // namespace vireska
