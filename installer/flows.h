// What the installer does: install (or update) and remove.
#pragma once
#include <windows.h>

#include "own_image.h"
#include "places.h"

namespace vireska {

// Installs the carried saver into the system directory as vireska.scr and
// vireska.exe and `installer` (the installer's own program file) as the kept
// copy, all of them or, on any failure, none; enters the program in Apps &
// Features; ends the running wallpaper and saver first and starts the
// wallpaper again afterwards. The exit code.
UINT Install(bool silent, const Places& places, Bytes installer);

// Ends the running wallpaper and saver, removes the installed files, the
// entry and the kept copy, and every user's choice of this screen saver;
// the settings stay. The exit code.
UINT Uninstall(bool silent, const Places& places);

}  // namespace vireska
