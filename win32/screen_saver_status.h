// What Windows will do about screen savers for the signed-in user: whether
// it starts one, which, after how long, whether the sign-in screen follows,
// and which of these the organisation's policies decide; and the line the
// settings dialog says it in.
#pragma once
#include <string>

namespace vireska {

struct WindowsSaverSettings {
    bool Active = false;  // a screen saver starts at all
    bool ActiveByPolicy = false;
    unsigned TimeoutSeconds = 0;  // after this long without input
    bool TimeoutByPolicy = false;
    std::string Saver;  // the chosen program's path as stored; empty: none
    bool SaverByPolicy = false;
    bool Secure = false;  // Windows shows the sign-in screen when the saver ends
};

// Windows' own settings (SystemParametersInfo; the choice under
// "Control Panel\Desktop") and the policies over them, as they are now.
WindowsSaverSettings ReadWindowsSaverSettings();

// Whether Windows starts Vireska: screen savers are on and the choice names
// vireska.scr (NamesVireska, as the uninstaller decides).
bool StartsVireska(const WindowsSaverSettings& s);
// The dialog's status line.
std::string StatusLine(const WindowsSaverSettings& s);
// Whether the user can make Windows start Vireska: it does not, and no policy decides.
bool MayChooseVireska(const WindowsSaverSettings& s);

// Opens Windows' screen saver settings with `saver` (the installed
// vireska.scr) chosen; false when they could not be started.
bool OpenScreenSaverSettingsWith(const std::string& saver);

}  // namespace vireska
