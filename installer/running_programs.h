// The running programs of the installed release: the animated wallpaper and
// the full-screen saver of every interactive session, and any process of
// the installed files that has no window yet (one that hangs while it
// starts). An update ends them and starts each session's wallpaper again
// afterwards as the user it ran as; a removal ends them, so that their
// files go at once. The installer may run as that user (elevated), as
// another administrator, or as SYSTEM from a deployment tool, in another
// session than theirs.
#pragma once
#include <windows.h>

#include "places.h"
#include "text.h"

namespace vireska {

// A wallpaper to start again: its session, the user it ran as (the user's
// SID as text, and a primary token of that user as the user's desktop has
// it), or no token where none could be had or none passed the check.
struct EndedWallpaper {
    DWORD Session = 0;
    HANDLE User = nullptr;
    wchar_t* Sid = nullptr;
};

struct EndedPrograms {
    static constexpr int kMost = 32;
    EndedWallpaper Wallpapers[kMost];  // one a session
    int WallpaperCount = 0;
};

// With `rememberWallpapers` (an update), remembers each running wallpaper
// in its user's settings (see wallpaper_restart.h); then ends the wallpapers (as "Terminate" does) and
// full-screen savers (which store nothing when closed from outside) of this
// session by their windows and those of other sessions by their processes,
// waits until they have ended, and then ends the processes of the installed
// files in this session that still have no window. What could not be ended
// is noted. The wallpapers to start again (for an update) are those that
// ran and those that an earlier, interrupted update remembered.
EndedPrograms EndRunningPrograms(const Places& places, bool rememberWallpapers, Problems& notEnded);

// Starts the installed wallpaper ("vireska.exe -r") again in each session
// where one ran, as its user with the token the user's desktop has
// (DesktopTokenOf), and never with the installer's own rights: without such
// a token it stays off, remembered for that user's next settings dialog. A
// wallpaper that runs again is forgotten. How many stay off.
int StartWallpapersAgain(const EndedPrograms& ended, const Places& places);

// The tokens go.
void ForgetUsers(EndedPrograms& ended);

// Forgets the wallpapers that updates ended, for every user (the removal).
void ForgetEndedWallpapers();

}  // namespace vireska
