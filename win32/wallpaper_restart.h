// A wallpaper that the installer ended for an update, remembered in the
// settings of the user it ran for until it runs again: the installer
// remembers it before it ends anything and forgets it once the wallpaper
// runs again, so that an installer killed in between (by a deployment
// tool's time limit, a power cut) leaves it remembered. The next run of the
// installer, or that user's next settings dialog, starts it again. Platform
// calls only, as the installer links no runtime.
#pragma once
#include <windows.h>

namespace vireska {

// `user` is the root of a user's settings: HKEY_CURRENT_USER, or that
// user's key under HKEY_USERS. `session` is the session it ran in.
bool RememberWallpaper(HKEY user, DWORD session);
// Whether one is remembered, and for which session.
bool RememberedWallpaper(HKEY user, DWORD& session);
void ForgetWallpaper(HKEY user);

}  // namespace vireska
