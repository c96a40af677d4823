// The users' choice of screen saver ("SCRNSAVE.EXE" under "Control Panel\Desktop").
#pragma once
#include <windows.h>

#include "text.h"

namespace vireska {

// Sets the screen saver to none, as choosing "(None)" in the screen saver
// settings does, for every user whose choice names vireska.scr
// (NamesVireska: in any folder and case, quoted or not): in each user's
// settings that Windows has loaded (HKEY_USERS, the signed-in users' and the
// system's own), whoever runs the removal. A user who is not signed in has
// no settings loaded; their choice stays. False, the problem noted, where a
// choice could not be read or changed.
bool ForgetScreenSaverChoices(Problems& problems);

}  // namespace vireska
