// The dialog's line that says what Windows will do: whether it starts
// Vireska, after how long, or why not; and "Choose Vireska" where the user
// can change that.
#pragma once
#include <windows.h>

#include <string>

namespace vireska {

class StatusPanel {
public:
    // `programFile`: the running program's file, beside which the installed vireska.scr lies.
    void Attach(HWND dialog, const std::string& programFile);
    // Reads Windows' settings again and says them; the button shows only
    // where it can help, and only while the line's page shows.
    void Refresh();
    // Opens Windows' screen saver settings with Vireska chosen; the error where that fails.
    std::string Choose() const;

private:
    HWND Dialog = nullptr;
    std::string Saver;  // the installed vireska.scr
};

}  // namespace vireska
