// What the dialog's buttons do outside the dialog: start instances of the
// program, stop the wallpaper, open the mail and web links.
#pragma once
#include <windows.h>

#include <string>

namespace vireska {

// The running program's path with its extension replaced by ".exe".
std::string ExecutableCopyPath(const std::string& programFile);
// Copies the program to its executable copy unless that exists, then starts
// the copy with `argument`.
void StartExecutableCopy(const std::string& programFile, const char* argument);
// Sends WM_CLOSE to every wallpaper host window of the program in the
// desktop: behind the icons or in the icon list.
void TerminateWallpaper();
// A wallpaper that an update of the program ended and could not start again
// (see wallpaper_restart.h) starts again, unless one runs already; either
// way it is forgotten.
void StartRememberedWallpaper(const std::string& programFile);

// Opens a link ("mailto:..." or "https://...") the way every program does:
// with the program the user chose for such addresses (ShellExecuteEx). A
// dialog with more than a standard user's rights hands the address to the
// signed-in user's desktop shell instead, which opens it as that user;
// false where that cannot be done (nothing has been opened then).
bool OpenLink(HWND owner, const std::string& address);

}  // namespace vireska
