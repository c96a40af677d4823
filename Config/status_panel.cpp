/*
 * Finds the screen saver file once in Attach, then shows Windows' current saver state in a label
 * and offers the choose button; Choose returns an empty string on success, or else an error text.
 */
#include "status_panel.h"

#include "resource.h"
#include "screen_saver_status.h"

namespace vireska {

void StatusPanel::Attach(HWND dialog, const std::string& programFile) {
    Dialog = dialog;
    const size_t slash = programFile.find_last_of("\\/");
    const std::string beside = programFile.substr(0, slash == std::string::npos ? 0 : slash + 1) + "vireska.scr";
    // For a program at dir\config.exe this tries dir\vireska.scr; when that file is absent, the
    // program file itself is used.
    Saver = GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES ? beside : programFile;
}

void StatusPanel::Refresh() {
    const WindowsSaverSettings windows = ReadWindowsSaverSettings();
    SetDlgItemTextA(Dialog, IDC_LABEL25, StatusLine(windows).c_str());
    const bool pageShown = IsWindowVisible(GetDlgItem(Dialog, IDC_LABEL25)) != FALSE;
    ShowWindow(GetDlgItem(Dialog, IDC_BTNCHOOSE), pageShown && MayChooseVireska(windows) ? SW_SHOW : SW_HIDE);
}

std::string StatusPanel::Choose() const {
    if (OpenScreenSaverSettingsWith(Saver)) return {};
    return "Windows' screen saver settings could not be opened (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace vireska
