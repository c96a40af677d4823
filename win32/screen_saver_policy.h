// Where an organisation's policies decide the screen saver of the signed-in
// user: values under this key override the user's own ("Control Panel\Desktop").
// Platform calls only, no runtime: the installer asks too.
#pragma once
#include <windows.h>

namespace vireska {

constexpr wchar_t kSaverPolicyKey[] = L"Software\\Policies\\Microsoft\\Windows\\Control Panel\\Desktop";
constexpr wchar_t kUserDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kSaverActiveValue[] = L"ScreenSaveActive";
constexpr wchar_t kSaverTimeoutValue[] = L"ScreenSaveTimeOut";
constexpr wchar_t kSaverChoiceValue[] = L"SCRNSAVE.EXE";
constexpr wchar_t kSaverSecureValue[] = L"ScreenSaverIsSecure";

// Whether a policy of the signed-in user names the screen saver or turns
// screen savers off: then the user cannot choose one.
bool PolicyChoosesScreenSaver();

}  // namespace vireska
