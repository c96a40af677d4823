#include "config_dialog.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "application_window.h"
#include "dialog_actions.h"
#include "dialog_scale.h"
#include "notebook.h"
#include "open_settings_file.h"
#include "picture_buttons.h"
#include "presets.h"
#include "resource.h"
#include "settings_file.h"
#include "spin_field.h"

namespace vireska {

namespace {

struct Hint { int id; const char* text; };
constexpr Hint kHints[] = {
    {IDC_BUTTON1, "really COOL !"},
    {IDC_BUTTON2, "exits the animated wallpaper, see your desktop icons again"},
    {IDOK, "exit, save changes"},
    {IDCANCEL, "exit, do nothing"},
    {IDC_SPINEDIT1, "0 = fast, >10000 = slow"},
    {IDC_SPINEDIT10, "set some hundreds steps back to recreate the last viewed pattern"},
    {IDC_BITBTN1, "see the preview fullscreen"},
    {IDC_CHECKBOX1, "continues where Vireska last exited"},
    {IDC_BUTTON4, "reads ini-file and updates displayed value"},
    {IDC_BTNDELETE, "Delete current Preset from List"},
    {IDC_BTNSAVE, "Overwrites current Preset !"},
    {IDC_BTNRESTORE, "Restore Factory Presets 1 - 37"},
    {IDC_EDIT1, "Enter a new name for a new preset"},
    {IDC_BTNADD, "Add new Preset to List"},
    {IDC_BUTTON3, "Check for updates and other software"},
    {IDC_COMBOBOX4, "where the rosette goes on a desk of several monitors"},
};

// The entries of "Monitors:", in the order of the setting's values 0, 1, 2.
constexpr const char* kMonitorModes[] = {"primary only", "every monitor", "across all"};

constexpr const char* kMailAddresses[] = {"vireska@example.org", "author@example.org", "support@example.org"};
constexpr const char* kWebPage = "https://www.example.org/vireska/";

struct Dialog {
    HWND Hwnd = nullptr;
    HWND Caller = nullptr;
    HWND Tooltip = nullptr;
    HBRUSH Strip = nullptr;
    DialogScale Scale;
    std::string ProgramFile;
    std::string IniPath;  // computed by the last load; every handler uses it
    PresetList Presets;
    Notebook Pages;
    SpinField Spins[kSpinFields];  // SpinEdit1 to SpinEdit10
};
Dialog TheDialog;

HWND Item(int id) { return GetDlgItem(TheDialog.Hwnd, id); }
// SpinEdit<k>, which edits the key kSpinFieldSettings[k - 1].
SpinField& Spin(int k) { return TheDialog.Spins[k - 1]; }

// The top-level error handler: the message with a full stop, the stop icon,
// the application title; the handler that raised it has stopped.
void ShowError(const std::string& message) {
    MessageBoxA(TheDialog.Hwnd, (message + ".").c_str(), ApplicationTitle(TheDialog.ProgramFile).c_str(),
                MB_OK | MB_ICONSTOP);
}

void UpdateDelayEnabled() { Spin(1).Enable(Spin(8).Value() == 0); }

void UpdateContinueEnabled() {
    const bool on = IsDlgButtonChecked(TheDialog.Hwnd, IDC_CHECKBOX1) == BST_CHECKED;
    Spin(10).Enable(on);
    EnableWindow(Item(IDC_BUTTON4), on);
}

SettingValues ValuesOfControls() {
    SettingValues v;
    const LRESULT sel = SendDlgItemMessageA(TheDialog.Hwnd, IDC_COMBOBOX1, CB_GETCURSEL, 0, 0);
    v[kBoxIndex] = sel == CB_ERR ? -1 : static_cast<int32_t>(sel);
    for (int k = 1; k <= kSpinFields; ++k) v[kSpinFieldSettings[k - 1]] = Spin(k).Value();
    v[kContinue] = IsDlgButtonChecked(TheDialog.Hwnd, IDC_CHECKBOX1) == BST_CHECKED ? 1 : 0;
    const LRESULT monitors = SendDlgItemMessageA(TheDialog.Hwnd, IDC_COMBOBOX4, CB_GETCURSEL, 0, 0);
    v[kMonitors] = monitors == CB_ERR ? kSettingKeys[kMonitors].Default : static_cast<int32_t>(monitors);
    return v;
}

PresetValues PresetFields() {
    PresetValues values{};
    for (int k = 1; k <= kPresetFields; ++k) values[static_cast<size_t>(k - 1)] = Spin(k).Value();
    return values;
}

// Confirming takes each field as the focus leaving it would: limited to its
// range, so what is stored is what the field shows and what the next load
// accepts, however the confirmation came (Enter, a click, a key).
void CommitFields() {
    for (SpinField& field : TheDialog.Spins) field.Commit();
}

// Errors are shown once the settings file is free again.
bool WriteSettings() {
    CommitFields();
    std::optional<std::string> error;
    {
        OpenSettingsFile file(TheDialog.IniPath, OpenSettingsFile::Use::Write);
        error = WriteIniSet(file.Service(), file.Path(), ValuesOfControls());
    }
    if (error) ShowError(*error);
    return !error;
}

void FillPresetBox() {
    SendDlgItemMessageA(TheDialog.Hwnd, IDC_COMBOBOX1, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : TheDialog.Presets.Entries())
        SendDlgItemMessageA(TheDialog.Hwnd, IDC_COMBOBOX1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    const auto sel = TheDialog.Presets.Selected();
    SendDlgItemMessageA(TheDialog.Hwnd, IDC_COMBOBOX1, CB_SETCURSEL, sel ? *sel : -1, 0);
}

// The file's part of the load: the fields as the dialog's rules take the
// stored values, the check box, the factory presets of a file not yet brought
// to this version, the preset list. Returns the error of writing the presets.
std::optional<std::string> LoadFromFile(Profile& profile, const std::string& path) {
    Dialog& d = TheDialog;
    const SettingValues v = ApplyLoadRules(ReadSettingValues(profile, path), SettingsReader::Dialog);
    std::optional<std::string> error;
    if (ReadInteger(profile, path, kRegistrationSection, kVersionKey, kVersionDefault) < kVersionNumber)
        error = PrepareNewIni(profile, path);
    for (int k = 1; k <= kSpinFields; ++k) Spin(k).Set(v[kSpinFieldSettings[k - 1]]);
    UpdateDelayEnabled();
    CheckDlgButton(d.Hwnd, IDC_CHECKBOX1, v[kContinue] == 1 ? BST_CHECKED : BST_UNCHECKED);
    UpdateContinueEnabled();
    SendDlgItemMessageA(d.Hwnd, IDC_COMBOBOX4, CB_SETCURSEL, static_cast<WPARAM>(v[kMonitors]), 0);
    d.Presets.Load(profile, path);
    d.Presets.Select(v[kBoxIndex]);
    FillPresetBox();
    return error;
}

// Loads every control from the settings file.
void FormActivate() {
    Dialog& d = TheDialog;
    d.IniPath = SettingsPath(WindowsDirectory(), d.ProgramFile, ".ini");
    std::optional<std::string> error;
    {
        OpenSettingsFile file(d.IniPath, OpenSettingsFile::Use::Write);
        error = LoadFromFile(file.Service(), file.Path());
    }
    if (error) ShowError(*error);
    SendDlgItemMessageA(d.Hwnd, IDC_COMBOBOX2, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(d.Hwnd, IDC_COMBOBOX3, CB_SETCURSEL, 0, 0);
    d.Pages.Show(0);
    BringWindowToTop(d.Hwnd);
    SetForegroundWindow(d.Hwnd);
    // Made when the dialog was; only a caller that somebody enabled since is
    // disabled again. (Disabling asks the caller to cancel its modes first,
    // and the messages that others send meanwhile can close the dialog.)
    if (d.Caller && IsWindow(d.Hwnd) && IsWindowEnabled(d.Caller)) EnableWindow(d.Caller, FALSE);
}

void CloseDialog() {
    if (TheDialog.Caller) {
        EnableWindow(TheDialog.Caller, TRUE);
        SetForegroundWindow(TheDialog.Caller);
    }
    DestroyWindow(TheDialog.Hwnd);
}

void PickPreset() {
    const LRESULT sel = SendDlgItemMessageA(TheDialog.Hwnd, IDC_COMBOBOX1, CB_GETCURSEL, 0, 0);
    TheDialog.Presets.Select(sel == CB_ERR ? std::nullopt : std::optional<int>(static_cast<int>(sel)));
    if (sel == CB_ERR) return;
    const PresetPick pick = ParsePresetRecord(TheDialog.Presets.Record(static_cast<int>(sel)));
    for (const auto& [k, value] : pick.Fields) Spin(k).Set(value);
    UpdateDelayEnabled();
    if (pick.Error) ShowError(*pick.Error);
}

void PresetResult(const std::optional<std::string>& error) {
    FillPresetBox();
    if (error) ShowError(*error);
}

void OpenLink(const char* key, const std::string& target) {
    const LinkCommand link = BuildLinkCommand(key, target);
    if (link.Error) {
        ShowError(*link.Error);
        return;
    }
    WinExec(link.CommandLine.c_str(), SW_SHOW);
}

std::string SelectedText(int id) {
    const LRESULT sel = SendDlgItemMessageA(TheDialog.Hwnd, id, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR) return std::string();
    const LRESULT length = SendDlgItemMessageA(TheDialog.Hwnd, id, CB_GETLBTEXTLEN, sel, 0);
    if (length == CB_ERR) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessageA(TheDialog.Hwnd, id, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The buttons' handlers.

void OnOk() {
    if (WriteSettings()) CloseDialog();
}

void OnTest() {
    if (WriteSettings()) StartExecutableCopy(TheDialog.ProgramFile, "/s");
}

void OnDesktop() {
    if (!WriteSettings()) return;
    TerminateWallpaper();
    StartExecutableCopy(TheDialog.ProgramFile, "-r");
    CloseDialog();
}

// "update": the resume position that a saver run stored since the load.
void OnUpdate() {
    int32_t stored;
    {
        OpenSettingsFile file(TheDialog.IniPath, OpenSettingsFile::Use::Read);
        stored = ReadInteger(file.Service(), file.Path(), kSettingsSection, kSettingKeys[kContinueAt].Name,
                             kSettingKeys[kContinueAt].Default);
    }
    Spin(10).Set(stored);
}

// Runs a preset operation with the settings file open; its error, if any,
// is shown once the file is free again.
template <typename Operation>
void ChangePresets(Operation operation) {
    std::optional<std::string> error;
    {
        OpenSettingsFile file(TheDialog.IniPath, OpenSettingsFile::Use::Write);
        error = operation(file.Service(), file.Path());
    }
    PresetResult(error);
}

std::string NameFieldText() {
    const int length = GetWindowTextLengthA(Item(IDC_EDIT1));
    std::string name(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    GetDlgItemTextA(TheDialog.Hwnd, IDC_EDIT1, name.data(), static_cast<int>(name.size()));
    name.resize(name.size() - 1);
    return name;
}

void OnAddPreset() {
    Dialog& d = TheDialog;
    const std::string name = NameFieldText();
    if (name.empty()) return;
    SetDlgItemTextA(d.Hwnd, IDC_EDIT1, "");
    CommitFields();
    ChangePresets([&](Profile& p, const std::string& path) { return d.Presets.Add(p, path, name, PresetFields()); });
}

void OnSavePreset() {
    Dialog& d = TheDialog;
    CommitFields();
    ChangePresets([&](Profile& p, const std::string& path) { return d.Presets.Save(p, path, PresetFields()); });
}

void OnDeletePreset() {
    Dialog& d = TheDialog;
    ChangePresets([&](Profile& p, const std::string& path) { return d.Presets.Delete(p, path); });
}

void OnRestorePresets() {
    Dialog& d = TheDialog;
    std::optional<std::string> error;
    {
        OpenSettingsFile file(d.IniPath, OpenSettingsFile::Use::Write);
        error = PrepareNewIni(file.Service(), file.Path());
    }
    if (error) {
        ShowError(*error);
        return;
    }
    d.Presets.Clear();
    FormActivate();
}

// A comma would end the name in the preset's record: one that reaches the
// name field (pasted, dropped, set by another program; typing it is refused)
// is taken out at once, and "Add" is there exactly while a name is.
void OnNameChanged() {
    const std::string name = NameFieldText();
    if (name.find(',') != std::string::npos) {
        DWORD caret = 0;
        SendDlgItemMessageA(TheDialog.Hwnd, IDC_EDIT1, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        const auto before = std::count(name.begin(), name.begin() + std::min<size_t>(caret, name.size()), ',');
        std::string kept = name;
        kept.erase(std::remove(kept.begin(), kept.end(), ','), kept.end());
        SetDlgItemTextA(TheDialog.Hwnd, IDC_EDIT1, kept.c_str());  // comes back here without the commas
        const LPARAM at = static_cast<LPARAM>(caret - before);
        SendDlgItemMessageA(TheDialog.Hwnd, IDC_EDIT1, EM_SETSEL, static_cast<WPARAM>(at), at);
        return;
    }
    EnableWindow(Item(IDC_BTNADD), !name.empty());
}

void OnCommand(int id, int code) {
    switch (id) {
    case IDOK: OnOk(); break;
    case IDCANCEL: CloseDialog(); break;
    case IDC_HELPBTN: TheDialog.Pages.ShowHelp(); break;
    case IDC_BITBTN1: OnTest(); break;
    case IDC_BUTTON1: OnDesktop(); break;
    case IDC_BUTTON2: TerminateWallpaper(); break;
    case IDC_BUTTON4: OnUpdate(); break;
    case IDC_BTNADD: OnAddPreset(); break;
    case IDC_BTNSAVE: OnSavePreset(); break;
    case IDC_BTNDELETE: OnDeletePreset(); break;
    case IDC_BTNRESTORE: OnRestorePresets(); break;
    case IDC_BTNEMAIL: OpenLink("mailto\\shell\\open\\command", "mailto:" + SelectedText(IDC_COMBOBOX2)); break;
    case IDC_BUTTON3: OpenLink("HtmlDefBrowser\\shell\\open\\command", SelectedText(IDC_COMBOBOX3)); break;
    case IDC_CHECKBOX1:
        if (code == BN_CLICKED) UpdateContinueEnabled();
        break;
    case IDC_COMBOBOX1:
        if (code == CBN_SELCHANGE) PickPreset();
        break;
    case IDC_EDIT1:
        if (code == EN_CHANGE) OnNameChanged();
        break;
    case IDC_SPINEDIT1 + 7:  // msDelay: a pause turns the fine delay off
        if (code == EN_CHANGE) UpdateDelayEnabled();
        break;
    default:
        break;
    }
}

// Typing a comma into the preset name is refused with a beep.
LRESULT CALLBACK NameFieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_CHAR && wp == ',') {
        MessageBeep(MB_OK);
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// The preset list's rows are 16 pixels high at 96 dpi.
void SetPresetRowHeight(int dpi) {
    COMBOBOXINFO box{};
    box.cbSize = sizeof box;
    if (GetComboBoxInfo(Item(IDC_COMBOBOX1), &box)) SendMessageA(box.hwndList, LB_SETITEMHEIGHT, 0, MulDiv(16, dpi, 96));
}

constexpr int kPictureButtons[] = {IDOK, IDCANCEL, IDC_HELPBTN, IDC_BITBTN1};

// The dialog moved to a monitor of another scale: laid out, written and
// pictured as it would have been opened there.
void ChangeDpi(int dpi, const RECT& suggested) {
    Dialog& d = TheDialog;
    d.Scale.Change(dpi, suggested);
    SetPresetRowHeight(dpi);
    for (int id : kPictureButtons) SetPictureButtonDpi(Item(id), dpi);
}

// Paints the notebook beneath a page control into the control's DC, so that
// a control with a transparent background shows the page as the notebook
// draws it, in any visual style.
void PaintNotebookBeneath(HWND control, HDC dc) {
    POINT origin{0, 0};
    MapWindowPoints(Item(IDC_NOTEBOOK), control, &origin, 1);
    POINT before;
    OffsetViewportOrgEx(dc, origin.x, origin.y, &before);
    SendMessageA(Item(IDC_NOTEBOOK), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    SetViewportOrgEx(dc, before.x, before.y, nullptr);
}

// What InitControls put on the fields comes off with the dialog.
void RemoveSubclasses() {
    for (SpinField& field : TheDialog.Spins) field.Detach();
    RemoveWindowSubclass(Item(IDC_EDIT1), NameFieldProc, 1);
}

void InitControls(HWND hwnd) {
    Dialog& d = TheDialog;
    d.Hwnd = hwnd;
    d.Strip = CreateSolidBrush(8422144);
    // The notebook lies under the page's controls, so its painting never covers them.
    SetWindowPos(Item(IDC_NOTEBOOK), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    d.Pages.Attach(hwnd, Item(IDC_NOTEBOOK));
    for (int k = 1; k <= kSpinFields; ++k)
        Spin(k).Attach(Item(IDC_SPINEDIT1 + k - 1), Item(IDC_UPDOWN1 + k - 1), kSpinFieldSettings[k - 1]);
    SendDlgItemMessageA(hwnd, IDC_EDIT1, EM_LIMITTEXT, 32, 0);
    d.Scale.Attach(hwnd, WindowDpi(hwnd));
    SetPresetRowHeight(d.Scale.Dpi());
    SetWindowSubclass(Item(IDC_EDIT1), NameFieldProc, 1, 0);
    MakePictureButton(Item(IDOK), IDB_OK, PictureLayout::Centred, true);
    MakePictureButton(Item(IDCANCEL), IDB_CANCEL, PictureLayout::Centred, false);
    MakePictureButton(Item(IDC_HELPBTN), IDB_HELP, PictureLayout::Centred, false);
    MakePictureButton(Item(IDC_BITBTN1), IDB_TEST, PictureLayout::AtMargin, false);
    // Character cells 11 pixels high on the strip's controls, "update" and the web page;
    // 12 on the tabs; the mail addresses in Courier 13 (pixels at 96 dpi).
    for (int id : {IDC_LABEL15, IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON4, IDC_COMBOBOX3}) d.Scale.Use(Item(id), FontRole::Small);
    d.Scale.Use(Item(IDC_NOTEBOOK), FontRole::Tabs);
    d.Scale.Use(Item(IDC_COMBOBOX2), FontRole::Courier);
    for (const char* address : kMailAddresses)
        SendDlgItemMessageA(hwnd, IDC_COMBOBOX2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(address));
    SendDlgItemMessageA(hwnd, IDC_COMBOBOX3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kWebPage));
    for (const char* mode : kMonitorModes)
        SendDlgItemMessageA(hwnd, IDC_COMBOBOX4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));

    d.Tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    for (const Hint& h : kHints) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(Item(h.id));
        ti.lpszText = const_cast<char*>(h.text);
        SendMessageA(d.Tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        InitControls(hwnd);
        // The notebook comes first in the tab order; it lies under every other
        // control, so the focus starts there explicitly.
        SetFocus(Item(IDC_NOTEBOOK));
        return FALSE;
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr->idFrom == IDC_NOTEBOOK && hdr->code == TCN_SELCHANGE) TheDialog.Pages.Show(TabCtrl_GetCurSel(hdr->hwndFrom));
        for (SpinField& field : TheDialog.Spins)
            if (field.Notify(hwnd, *hdr)) return TRUE;
        return FALSE;
    }
    case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (DrawPictureButton(*di)) return TRUE;
        if (di->CtlID != IDC_SHAPE1) return FALSE;
        FillRect(di->hDC, &di->rcItem, TheDialog.Strip);
        FrameRect(di->hDC, &di->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lp) == Item(IDC_LABEL15)) {
            SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(TheDialog.Strip);
        }
        if (const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
            (id >= IDC_LABEL1 && id <= IDC_LABEL20) || id == IDC_CHECKBOX1) {
            // The page's labels and the check box show the page beneath them.
            PaintNotebookBeneath(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp));
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
        }
        return FALSE;
    case 0x02E0:  // WM_DPICHANGED: moved to a monitor of another scale
        ChangeDpi(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return TRUE;
    case WM_CLOSE:
        CloseDialog();
        return TRUE;
    case WM_DESTROY:
        RemoveSubclasses();
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void RunSettingsDialog(HWND applicationWindow, HWND callerWindow) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    Dialog& d = TheDialog;
    d.Caller = callerWindow;
    d.ProgramFile = ProgramFilePath();
    StartRememberedWallpaper(d.ProgramFile);
    // Owned either way, so the dialog has no taskbar button of its own.
    HWND hwnd = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS),
                                   callerWindow ? callerWindow : applicationWindow, DialogProc, 0);
    if (!hwnd) return;
    SetMainForm(applicationWindow, hwnd);
    if (d.Caller) EnableWindow(d.Caller, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    FormActivate();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if ((msg.hwnd == hwnd || IsChild(hwnd, msg.hwnd)) && d.Pages.Key(msg)) continue;
        if (!IsDialogMessageA(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // A close that came while the dialog was disabling the caller (it waits
    // for the caller's answer, and answers others meanwhile) found the caller
    // not yet disabled: the caller gets its input back in any case.
    if (d.Caller && !IsWindowEnabled(d.Caller)) EnableWindow(d.Caller, TRUE);
    d.Scale.Detach();
    if (d.Strip) DeleteObject(d.Strip);
    d.Strip = nullptr;
}

}  // namespace vireska
