// What the installer says, and the exit codes by which it says it without a
// message box (/S). The exit codes are the system's own numbers where one
// fits, which deployment tools know; both READMEs list them.
#pragma once
#include <windows.h>

#include "vireska_version.h"

namespace vireska {

// The release as the texts name it: its major and minor number.
#define VIRESKA_RELEASE_NAMED VIRESKA_STRINGIZE(VIRESKA_VERSION_MAJOR) "." VIRESKA_STRINGIZE(VIRESKA_VERSION_MINOR)
#define VIRESKA_STRINGIZE(x) VIRESKA_STRINGIZE_TEXT(x)
#define VIRESKA_STRINGIZE_TEXT(x) #x

// The question, as every release asked it, and its caption.
inline constexpr wchar_t kQuestion[] =
    L"This will install Vireska Screen Saver " VIRESKA_RELEASE_NAMED L" with Murmura(TM) technology. Continue ?";
inline constexpr wchar_t kCaption[] = L"Hi - Orvanta is presenting you Vireska";
inline constexpr wchar_t kUse64BitPackage[] =
    L"This is the 32-bit package of Vireska Screen Saver " VIRESKA_RELEASE_NAMED L", and this Windows is 64-bit: its display settings "
    L"list only 64-bit screen savers. Please install the 64-bit package (vireska-" VIRESKA_VERSION
    L"-win64.zip) instead.";

// The caption of every other message box.
inline constexpr wchar_t kTitle[] = L"Vireska Screen Saver";
// The switches; the usage text names the exit codes of kExitCodes after them.
inline constexpr wchar_t kUsage[] =
    L"installer.exe\tinstall, asking first\r\n"
    L"installer.exe /S\tinstall without asking\r\n"
    L"installer.exe /uninstall\tremove, asking first\r\n"
    L"installer.exe /uninstall /S\tremove without asking\r\n"
    L"installer.exe /?\tshow this\r\n\r\n"
    L"Switches may start with / or -, in any case. /S shows no message at all.\r\n\r\n";
inline constexpr wchar_t kRemoveQuestion[] =
    L"This will remove Vireska Screen Saver from this computer; your settings stay. Continue ?";
inline constexpr wchar_t kNeedsAdministrator[] = L"Please start installer.exe with \"Run as administrator\".";
inline constexpr wchar_t kNoSystemFolders[] = L"Vireska Screen Saver could not find the system's folders.";
inline constexpr wchar_t kNotInstalled[] = L"Vireska Screen Saver could not be installed:";
inline constexpr wchar_t kChangedSinceStart[] =
    L"installer.exe is not the program that was started: its file was changed or replaced since. Nothing has been "
    L"installed. Please download the release again and start its installer.exe.";
inline constexpr wchar_t kWallpaperNotStarted[] =
    L"Vireska Screen Saver has been installed.\r\n\r\nThe animated wallpaper ran and was ended for the update, and "
    L"it could not be started again as the user it ran as. To start it again, open Vireska's settings and press "
    L"\"on Desktop\".";

inline constexpr wchar_t kOrganisationChooses[] =
    L"Vireska Screen Saver has been installed.\r\n\r\nYour organisation decides which screen saver Windows starts, "
    L"so Windows' screen saver settings were not opened. Ask your administrator if you would like Vireska.";

inline constexpr wchar_t kChooseItYourself[] =
    L"Vireska Screen Saver has been installed. To use it, choose \"Vireska\" in Windows' screen saver settings "
    L"(Settings, Personalization, Lock screen, Screen saver).";

// The exit codes.
enum ExitCode : UINT {
    kDone = ERROR_SUCCESS,
    kNotAdministrator = 740,                             // ERROR_ELEVATION_REQUIRED (not in the toolchain's headers)
    kRegistryFailed = ERROR_CANTWRITE,                   // 1013: the entry or a user's screen saver setting
    kDeclined = ERROR_INSTALL_USEREXIT,                  // 1602: No or Cancel
    kFileFailed = ERROR_INSTALL_FAILURE,                 // 1603: a file not installed or not removed
    kWrongWindows = ERROR_INSTALL_PLATFORM_UNSUPPORTED,  // 1633: the 32-bit installer on 64-bit Windows
    kUnknownSwitch = ERROR_INVALID_COMMAND_LINE,         // 1639
    kDoneAtRestart = ERROR_SUCCESS_REBOOT_REQUIRED,      // 3010: removed when Windows restarts
};

// Every exit code, and how the usage text names it. Both READMEs list the
// same codes (a test holds them against this table).
struct ExitCodeName {
    ExitCode Code;
    const wchar_t* Name;
};
inline constexpr ExitCodeName kExitCodes[] = {
    {kDone, L"done"},
    {kNotAdministrator, L"not an administrator"},
    {kRegistryFailed, L"registry not written"},
    {kDeclined, L"declined"},
    {kFileFailed, L"a file not installed or removed"},
    {kWrongWindows, L"32-bit package on 64-bit Windows"},
    {kUnknownSwitch, L"unknown switch"},
    {kDoneAtRestart, L"done when Windows restarts"},
};

// A message box, unless the caller asked for none.
inline void Tell(bool silent, const wchar_t* text, UINT icon, const wchar_t* caption = kTitle) {
    if (!silent && text) MessageBoxW(nullptr, text, caption, MB_OK | icon);
}

}  // namespace vireska
