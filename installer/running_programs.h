// The running programs of the installed release: the animated wallpaper and
// the full-screen saver of every interactive session. An update ends them
// and starts each session's wallpaper again afterwards as the user it ran
// as; a removal ends them, so that their files go at once. The installer may
// run as that user (elevated), as another administrator, or as SYSTEM from a
// deployment tool, in another session than theirs.
#pragma once
#include <windows.h>

#include "places.h"

namespace vireska {

// A wallpaper that ran: its session and the user it ran as (a primary
// token), or no user where its token could not be had.
struct EndedWallpaper {
    DWORD Session = 0;
    HANDLE User = nullptr;
};

struct EndedPrograms {
    static constexpr int kMost = 32;
    EndedWallpaper Wallpapers[kMost];  // one a session
    int WallpaperCount = 0;
};

// Ends the wallpapers (as "Terminate" does) and full-screen savers (which
// store nothing when closed from outside) of this session by their windows,
// and those of the installed release in other sessions by their processes,
// and waits until their processes have ended.
EndedPrograms EndRunningPrograms(const Places& places);

// Starts the installed wallpaper ("vireska.exe -r") again in each session
// where one ran, as its user, and never with the installer's own rights:
// without that user's token it stays off. How many stay off.
int StartWallpapersAgain(const EndedPrograms& ended, const Places& places);

// The tokens go.
void ForgetUsers(EndedPrograms& ended);

}  // namespace vireska
