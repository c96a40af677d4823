#include "config_dialog.h"

#include <commctrl.h>
#include <windowsx.h>

#include <iterator>
#include <string>

#include "application_window.h"
#include "dialog_actions.h"
#include "dialog_colours.h"
#include "dialog_scale.h"
#include "notebook.h"
#include "open_settings_file.h"
#include "picture_buttons.h"
#include "preset_panel.h"
#include "resource.h"
#include "rotation.h"
#include "rotation_panel.h"
#include "settings_file.h"
#include "spin_field.h"
#include "status_panel.h"
#include "title_bar.h"
#include "window_messages.h"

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
    {IDC_COMBOBOX5, "a new preset at each start of Vireska, or every few minutes"},
    {IDC_SPINEDIT11, "minutes until the next preset"},
    {IDC_COMBOBOX6, "the presets in the list's order, or shuffled: each once before any comes again"},
    {IDC_CHECKBOX2, "each monitor shows the next preset of the rotation (with Monitors: every monitor)"},
    {IDC_LISTVIEW1, "tick the presets that take turns; none ticked: all of them"},
    {IDC_BTNCHOOSE, "opens Windows' screen saver settings with Vireska chosen"},
};

// The edit control and the arrows of each spin field, SpinEdit1 first: the
// ten of page "&Settings", then the rotation's minutes on page "&Rotation".
struct SpinControls { int Edit, Arrows; };
constexpr SpinControls kSpinControls[] = {
    {IDC_SPINEDIT1, IDC_UPDOWN1}, {IDC_SPINEDIT1 + 1, IDC_UPDOWN1 + 1}, {IDC_SPINEDIT1 + 2, IDC_UPDOWN1 + 2},
    {IDC_SPINEDIT1 + 3, IDC_UPDOWN1 + 3}, {IDC_SPINEDIT1 + 4, IDC_UPDOWN1 + 4}, {IDC_SPINEDIT1 + 5, IDC_UPDOWN1 + 5},
    {IDC_SPINEDIT1 + 6, IDC_UPDOWN1 + 6}, {IDC_SPINEDIT1 + 7, IDC_UPDOWN1 + 7}, {IDC_SPINEDIT1 + 8, IDC_UPDOWN1 + 8},
    {IDC_SPINEDIT10, IDC_UPDOWN1 + 9}, {IDC_SPINEDIT11, IDC_UPDOWN11},
};
static_assert(std::size(kSpinControls) == kSpinFields, "every spin field has its controls");

// The entries of "Monitors:", in the order of the setting's values 0, 1, 2.
constexpr const char* kMonitorModes[] = {"primary only", "every monitor", "across all"};

constexpr const char* kMailAddresses[] = {"vireska@example.org", "author@example.org", "support@example.org"};
constexpr const char* kWebPage = "https://www.example.org/vireska/";

// The dialog's state, reached through its window.
struct Dialog {
    HWND Hwnd = nullptr;
    HWND Caller = nullptr;
    HWND Tooltip = nullptr;
    DialogColours Colours{};  // of the strip and the picture buttons
    HBRUSH Strip = nullptr;   // the strip's fill, for its label too
    DialogScale Scale;
    std::string ProgramFile;
    std::string IniPath;  // computed by the last load; every handler uses it
    PresetPanel Presets;
    RotationPanel Rotation;
    StatusPanel Status;
    SettingValues Loaded;  // the values of the last load, for the keys that no control shows
    Notebook Pages;
    SpinField Spins[kSpinFields];  // SpinEdit1 to SpinEdit<kSpinFields>

    HWND Item(int id) const { return GetDlgItem(Hwnd, id); }
    // The spin field that edits `key`.
    SpinField& Field(SettingId key) { return Spins[kSettingKeys[key].SpinEdit - 1]; }
};

Dialog& DialogOf(HWND hwnd) { return *reinterpret_cast<Dialog*>(GetWindowLongPtrA(hwnd, DWLP_USER)); }

// The controls of the field "SpinEdit<k>" that edits `key`.
constexpr const SpinControls& SpinControlsOf(SettingId key) { return kSpinControls[kSettingKeys[key].SpinEdit - 1]; }

// The top-level error handler: the message with a full stop, the stop icon,
// the application title; the handler that raised it has stopped.
void ShowError(const Dialog& d, const std::string& message) {
    MessageBoxA(d.Hwnd, (message + ".").c_str(), ApplicationTitle(d.ProgramFile).c_str(), MB_OK | MB_ICONSTOP);
}

void UpdateDelayEnabled(Dialog& d) { d.Field(kDelay).Enable(d.Field(kMsDelay).Value() == 0); }

// The minutes count only for a rotation every few minutes, a preset of each
// monitor's own only while every monitor shows a rosette of its own.
void UpdateRotationEnabled(Dialog& d) {
    d.Field(kRotationMinutes).Enable(d.Rotation.Timed());
    const LRESULT monitors = SendDlgItemMessageA(d.Hwnd, IDC_COMBOBOX4, CB_GETCURSEL, 0, 0);
    d.Rotation.EnableMonitorPresets(monitors == static_cast<LRESULT>(MonitorMode::EveryMonitor));
}

void UpdateContinueEnabled(Dialog& d) {
    const bool on = IsDlgButtonChecked(d.Hwnd, IDC_CHECKBOX1) == BST_CHECKED;
    d.Field(kContinueAt).Enable(on);
    EnableWindow(d.Item(IDC_BUTTON4), on);
}

SettingValues ValuesOfControls(Dialog& d) {
    SettingValues v = d.Loaded;
    v[kBoxIndex] = d.Presets.Selection();
    for (SettingId key : kSpinFieldSettings) v[key] = d.Field(key).Value();
    v[kContinue] = IsDlgButtonChecked(d.Hwnd, IDC_CHECKBOX1) == BST_CHECKED ? 1 : 0;
    const LRESULT monitors = SendDlgItemMessageA(d.Hwnd, IDC_COMBOBOX4, CB_GETCURSEL, 0, 0);
    v[kMonitors] = monitors == CB_ERR ? kSettingKeys[kMonitors].Default : static_cast<int32_t>(monitors);
    d.Rotation.Take(v);
    return v;
}

// Confirming takes each field as the focus leaving it would: limited to its
// range, so what is stored is what the field shows and what the next load
// accepts, however the confirmation came (Enter, a click, a key).
void CommitFields(Dialog& d) {
    for (SpinField& field : d.Spins) field.Commit();
}

// The fields of a preset record, as confirmed.
PresetValues CommittedPresetFields(Dialog& d) {
    CommitFields(d);
    PresetValues values{};
    for (size_t k = 0; k < values.size(); ++k) values[k] = d.Field(kPresetFieldSettings[k]).Value();
    return values;
}

// How long the dialog waits for another process of the program to finish
// with the settings file before it tells the user.
constexpr DWORD kBusyFileWaitMs = 1000;

// Runs `routine` with the settings file held by this dialog; the dialog never
// writes it without. While another process of the program holds it, the
// user is told within a second and may try again, or cancel: then nothing
// is written, and the dialog keeps what it shows. Whether it ran.
template <typename Routine>
bool WithSettingsFile(const Dialog& d, Routine routine) {
    for (;;) {
        {
            OpenSettingsFile file(d.IniPath, OpenSettingsFile::Use::Write, kBusyFileWaitMs);
            if (file.Held()) {
                routine(file.Service(), file.Path());
                return true;
            }
        }
        if (MessageBoxA(d.Hwnd, "Another Vireska program is writing the settings. Try again?",
                        ApplicationTitle(d.ProgramFile).c_str(), MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
            return false;
    }
}

// The keys, then the rotation's set, with the file held for both. Errors
// are shown once the settings file is free again.
bool WriteSettings(Dialog& d) {
    CommitFields(d);
    std::optional<std::string> error;
    if (!WithSettingsFile(d, [&](Profile& p, const std::string& path) {
            error = WriteIniSet(p, path, ValuesOfControls(d));
            if (!error) error = d.Rotation.WriteSet(p, path);
        }))
        return false;
    if (error) ShowError(d, *error);
    return !error;
}

// The file's part of the load: the fields as the dialog's rules take the
// stored values, the check box, the factory presets of a file not yet brought
// to this version (`mayWrite`), the preset list, the rotation's choices and
// set. Returns the error of writing the presets.
std::optional<std::string> LoadFromFile(Dialog& d, Profile& profile, const std::string& path, bool mayWrite) {
    const SettingValues v = d.Loaded = ApplyLoadRules(ReadSettingValues(profile, path), SettingsReader::Dialog);
    std::optional<std::string> error;
    if (mayWrite && ReadInteger(profile, path, kRegistrationSection, kVersionKey, kVersionDefault) < kVersionNumber)
        error = PrepareNewIni(profile, path);
    for (SettingId key : kSpinFieldSettings) d.Field(key).Set(v[key]);
    UpdateDelayEnabled(d);
    CheckDlgButton(d.Hwnd, IDC_CHECKBOX1, v[kContinue] == 1 ? BST_CHECKED : BST_UNCHECKED);
    UpdateContinueEnabled(d);
    SendDlgItemMessageA(d.Hwnd, IDC_COMBOBOX4, CB_SETCURSEL, static_cast<WPARAM>(v[kMonitors]), 0);
    d.Presets.Load(profile, path, v[kBoxIndex]);
    d.Rotation.Load(v, ReadRotationRecord(profile, path).Ticked, d.Presets.Names());
    UpdateRotationEnabled(d);
    return error;
}

// Loads every control from the settings file.
void FormActivate(Dialog& d) {
    d.IniPath = SettingsPath(WindowsDirectory(), d.ProgramFile, ".ini");
    std::optional<std::string> error;
    if (!WithSettingsFile(d, [&](Profile& p, const std::string& path) { error = LoadFromFile(d, p, path, true); })) {
        // Shown as a reader finds it; a file not yet brought to this version gets its presets at a later load.
        OpenSettingsFile file(d.IniPath, OpenSettingsFile::Use::Read);
        LoadFromFile(d, file.Service(), file.Path(), false);
    }
    if (error) ShowError(d, *error);
    SendDlgItemMessageA(d.Hwnd, IDC_COMBOBOX2, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(d.Hwnd, IDC_COMBOBOX3, CB_SETCURSEL, 0, 0);
    d.Pages.Show(0);
    d.Status.Refresh();
    BringWindowToTop(d.Hwnd);
    SetForegroundWindow(d.Hwnd);
    // Made when the dialog was; only a caller that somebody enabled since is
    // disabled again. (Disabling asks the caller to cancel its modes first,
    // and the messages that others send meanwhile can close the dialog.)
    if (d.Caller && IsWindow(d.Hwnd) && IsWindowEnabled(d.Caller)) EnableWindow(d.Caller, FALSE);
}

void CloseDialog(Dialog& d) {
    if (d.Caller) {
        EnableWindow(d.Caller, TRUE);
        SetForegroundWindow(d.Caller);
    }
    DestroyWindow(d.Hwnd);
}

void PickPreset(Dialog& d) {
    const std::optional<PresetPick> pick = d.Presets.Pick();
    if (!pick) return;
    for (const auto& [k, value] : pick->Fields) d.Field(kPresetFieldSettings[static_cast<size_t>(k - 1)]).Set(value);
    UpdateDelayEnabled(d);
    if (pick->Error) ShowError(d, *pick->Error);
}

void OpenAddress(const Dialog& d, const std::string& address) {
    if (!OpenLink(d.Hwnd, address))
        MessageBoxA(d.Hwnd,
                    ("Vireska runs with administrator rights and cannot open this link as you. Open it yourself: " +
                     address)
                        .c_str(),
                    ApplicationTitle(d.ProgramFile).c_str(), MB_OK | MB_ICONINFORMATION);
}

std::string SelectedText(const Dialog& d, int id) {
    const LRESULT sel = SendDlgItemMessageA(d.Hwnd, id, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR) return std::string();
    const LRESULT length = SendDlgItemMessageA(d.Hwnd, id, CB_GETLBTEXTLEN, sel, 0);
    if (length == CB_ERR) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessageA(d.Hwnd, id, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The buttons' handlers.

void OnOk(Dialog& d) {
    if (WriteSettings(d)) CloseDialog(d);
}

void OnTest(Dialog& d) {
    if (WriteSettings(d)) StartExecutableCopy(d.ProgramFile, "/s");
}

void OnDesktop(Dialog& d) {
    if (!WriteSettings(d)) return;
    TerminateWallpaper();
    StartExecutableCopy(d.ProgramFile, "-r");
    CloseDialog(d);
}

// "update": the resume position that a saver run stored since the load.
void OnUpdate(Dialog& d) {
    int32_t stored;
    {
        OpenSettingsFile file(d.IniPath, OpenSettingsFile::Use::Read);
        stored = ReadInteger(file.Service(), file.Path(), kSettingsSection, kSettingKeys[kContinueAt].Name,
                             kSettingKeys[kContinueAt].Default);
    }
    d.Field(kContinueAt).Set(stored);
}

// Runs a preset operation with the settings file open; the rotation's list
// then shows the preset list's names, and the error, if any, is shown once
// the file is free again. Returns whether it succeeded.
template <typename Operation>
bool ChangePresets(Dialog& d, Operation operation) {
    std::optional<std::string> error;
    if (!WithSettingsFile(d, [&](Profile& p, const std::string& path) { error = operation(p, path); })) return false;
    d.Rotation.ShowPresets(d.Presets.Names());
    if (error) ShowError(d, *error);
    return !error;
}

void OnAddPreset(Dialog& d) {
    if (!d.Presets.HasName()) return;
    const PresetValues fields = CommittedPresetFields(d);
    ChangePresets(d, [&](Profile& p, const std::string& path) { return d.Presets.Add(p, path, fields); });
}

void OnSavePreset(Dialog& d) {
    const PresetValues fields = CommittedPresetFields(d);
    ChangePresets(d, [&](Profile& p, const std::string& path) { return d.Presets.Save(p, path, fields); });
}

void OnRestorePresets(Dialog& d) {
    if (ChangePresets(d, [&](Profile& p, const std::string& path) { return d.Presets.Restore(p, path); }))
        FormActivate(d);
}

// A command that follows a change of a control's contents.
void OnChange(Dialog& d, int id, int code) {
    if (id == IDC_CHECKBOX1 && code == BN_CLICKED) UpdateContinueEnabled(d);
    if (id == IDC_COMBOBOX1 && code == CBN_SELCHANGE) PickPreset(d);
    if (id == IDC_EDIT1 && code == EN_CHANGE) d.Presets.NameChanged();
    if (id == SpinControlsOf(kMsDelay).Edit && code == EN_CHANGE) UpdateDelayEnabled(d);  // a pause turns the fine delay off
    if ((id == IDC_COMBOBOX4 || id == IDC_COMBOBOX5) && code == CBN_SELCHANGE) UpdateRotationEnabled(d);
}

void OnCommand(Dialog& d, int id, int code) {
    switch (id) {
    case IDOK: OnOk(d); break;
    case IDCANCEL: CloseDialog(d); break;
    case IDC_HELPBTN: d.Pages.ShowHelp(); break;
    case IDC_BITBTN1: OnTest(d); break;
    case IDC_BUTTON1: OnDesktop(d); break;
    case IDC_BUTTON2: TerminateWallpaper(); break;
    case IDC_BUTTON4: OnUpdate(d); break;
    case IDC_BTNADD: OnAddPreset(d); break;
    case IDC_BTNSAVE: OnSavePreset(d); break;
    case IDC_BTNDELETE: ChangePresets(d, [&](Profile& p, const std::string& path) { return d.Presets.Delete(p, path); }); break;
    case IDC_BTNRESTORE: OnRestorePresets(d); break;
    case IDC_BTNEMAIL: OpenAddress(d, "mailto:" + SelectedText(d, IDC_COMBOBOX2)); break;
    case IDC_BUTTON3: OpenAddress(d, SelectedText(d, IDC_COMBOBOX3)); break;
    case IDC_BTNCHOOSE:
        if (const std::string error = d.Status.Choose(); !error.empty()) ShowError(d, error);
        break;
    default: OnChange(d, id, code); break;
    }
}

constexpr int kPictureButtons[] = {IDOK, IDCANCEL, IDC_HELPBTN, IDC_BITBTN1};

// The dialog moved to a monitor of another scale: laid out, written and
// pictured as it would have been opened there.
void ChangeDpi(Dialog& d, int dpi, const RECT& suggested) {
    d.Scale.Change(dpi, suggested);
    d.Presets.SetDpi(dpi);
    d.Rotation.FitColumn();
    for (int id : kPictureButtons) SetPictureButtonDpi(d.Item(id), dpi);
}

// Paints the notebook beneath a page control into the control's DC, so that
// a control with a transparent background shows the page as the notebook
// draws it, in any visual style.
void PaintNotebookBeneath(const Dialog& d, HWND control, HDC dc) {
    POINT origin{0, 0};
    MapWindowPoints(d.Item(IDC_NOTEBOOK), control, &origin, 1);
    POINT before;
    OffsetViewportOrgEx(dc, origin.x, origin.y, &before);
    SendMessageA(d.Item(IDC_NOTEBOOK), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    SetViewportOrgEx(dc, before.x, before.y, nullptr);
}

// What InitControls put on the fields comes off with the dialog.
void RemoveSubclasses(Dialog& d) {
    for (SpinField& field : d.Spins) field.Detach();
    d.Presets.Detach();
}

// The drawn parts' colours as the system's colours and high contrast are now.
void TakeColours(Dialog& d) {
    d.Colours = CurrentDialogColours();
    if (d.Strip) DeleteObject(d.Strip);
    d.Strip = CreateSolidBrush(d.Colours.StripFill);
}

// The system's colours or high contrast changed: the common controls take
// the new colours when told, the drawn parts are drawn anew in theirs.
void ColoursChanged(Dialog& d) {
    TakeColours(d);
    for (HWND child = GetWindow(d.Hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0);
    RedrawWindow(d.Hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void SettingChanged(Dialog& d, WPARAM what, LPARAM area) {
    d.Status.Refresh();  // what Windows does about screen savers may have changed
    if (what == SPI_SETHIGHCONTRAST) ColoursChanged(d);
    if (IsAppsModeChange(area) && SetDarkTitleBar(d.Hwnd, AppsUseDarkMode()))
        RedrawWindow(d.Hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void AddHints(Dialog& d) {
    d.Tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, d.Hwnd, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    for (const Hint& h : kHints) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = d.Hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(d.Item(h.id));
        ti.lpszText = const_cast<char*>(h.text);
        SendMessageA(d.Tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void InitControls(Dialog& d, HWND hwnd) {
    d.Hwnd = hwnd;
    SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&d));
    TakeColours(d);
    SetDarkTitleBar(hwnd, AppsUseDarkMode());
    // The notebook lies under the page's controls, so its painting never covers them.
    SetWindowPos(d.Item(IDC_NOTEBOOK), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    d.Pages.Attach(hwnd, d.Item(IDC_NOTEBOOK));
    for (SettingId key : kSpinFieldSettings)
        d.Field(key).Attach(d.Item(SpinControlsOf(key).Edit), d.Item(SpinControlsOf(key).Arrows), key);
    d.Scale.Attach(hwnd, WindowDpi(hwnd));
    d.Presets.Attach(hwnd);
    d.Rotation.Attach(hwnd);
    d.Status.Attach(hwnd, d.ProgramFile);
    d.Presets.SetDpi(d.Scale.Dpi());
    MakePictureButton(d.Item(IDOK), IDB_OK, PictureLayout::Centred, true);
    MakePictureButton(d.Item(IDCANCEL), IDB_CANCEL, PictureLayout::Centred, false);
    MakePictureButton(d.Item(IDC_HELPBTN), IDB_HELP, PictureLayout::Centred, false);
    MakePictureButton(d.Item(IDC_BITBTN1), IDB_TEST, PictureLayout::AtMargin, false);
    // Character cells 11 pixels high on the strip's controls, "update" and the web page;
    // 12 on the tabs; the mail addresses in Courier 13 (pixels at 96 dpi).
    for (int id : {IDC_LABEL15, IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON4, IDC_COMBOBOX3}) d.Scale.Use(d.Item(id), FontRole::Small);
    d.Scale.Use(d.Item(IDC_NOTEBOOK), FontRole::Tabs);
    d.Scale.Use(d.Item(IDC_COMBOBOX2), FontRole::Courier);
    for (const char* address : kMailAddresses)
        SendDlgItemMessageA(hwnd, IDC_COMBOBOX2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(address));
    SendDlgItemMessageA(hwnd, IDC_COMBOBOX3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kWebPage));
    for (const char* mode : kMonitorModes)
        SendDlgItemMessageA(hwnd, IDC_COMBOBOX4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
    AddHints(d);
}

// The strip's label in the strip's colours; the page's labels and the check
// box over the page beneath them. Returns the brush, or 0 for the default.
INT_PTR ColourStatic(const Dialog& d, HWND control, HDC dc) {
    if (control == d.Item(IDC_LABEL15)) {
        SetTextColor(dc, d.Colours.StripText);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(d.Strip);
    }
    if (const int id = GetDlgCtrlID(control);
        (id >= IDC_LABEL1 && id <= IDC_LABEL20) || (id >= IDC_LABEL21 && id <= IDC_LABEL24) || id == IDC_CHECKBOX1 ||
        id == IDC_CHECKBOX2 || id == IDC_LABEL25) {
        PaintNotebookBeneath(d, control, dc);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    }
    return FALSE;
}

bool DrawItem(const Dialog& d, const DRAWITEMSTRUCT& di) {
    if (DrawPictureButton(di, d.Colours)) return true;
    if (di.CtlID != IDC_SHAPE1) return false;
    FillRect(di.hDC, &di.rcItem, d.Strip);
    SetDCBrushColor(di.hDC, d.Colours.StripOutline);
    FrameRect(di.hDC, &di.rcItem, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    return true;
}

bool Notify(Dialog& d, const NMHDR& hdr) {
    if (hdr.idFrom == IDC_NOTEBOOK && hdr.code == TCN_SELCHANGE) {
        d.Pages.Show(TabCtrl_GetCurSel(hdr.hwndFrom));
        d.Status.Refresh();
    }
    d.Rotation.Notify(hdr);
    for (SpinField& field : d.Spins)
        if (field.Notify(d.Hwnd, hdr)) return true;
    return false;
}

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        InitControls(*reinterpret_cast<Dialog*>(lp), hwnd);
        // The notebook comes first in the tab order; it lies under every other
        // control, so the focus starts there explicitly.
        SetFocus(GetDlgItem(hwnd, IDC_NOTEBOOK));
        return FALSE;
    }
    if (!GetWindowLongPtrA(hwnd, DWLP_USER)) return FALSE;  // before WM_INITDIALOG
    Dialog& d = DialogOf(hwnd);
    switch (msg) {
    case WM_COMMAND:
        OnCommand(d, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_NOTIFY:
        return Notify(d, *reinterpret_cast<const NMHDR*>(lp));
    case WM_DRAWITEM:
        return DrawItem(d, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    case WM_CTLCOLORSTATIC:
        return ColourStatic(d, reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp));
    case WM_ACTIVATE:  // Windows' settings may have changed meanwhile
        if (LOWORD(wp) != WA_INACTIVE) d.Status.Refresh();
        return FALSE;
    case WM_SYSCOLORCHANGE:
        ColoursChanged(d);
        return FALSE;
    case WM_SETTINGCHANGE:
        SettingChanged(d, wp, lp);
        return FALSE;
    case WM_DPICHANGED:  // moved to a monitor of another scale
        ChangeDpi(d, HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return TRUE;
    case WM_CLOSE:
        CloseDialog(d);
        return TRUE;
    case WM_DESTROY:
        RemoveSubclasses(d);
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void RunSettingsDialog(HWND applicationWindow, HWND callerWindow) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    Dialog d;
    d.Caller = callerWindow;
    d.ProgramFile = ProgramFilePath();
    StartRememberedWallpaper(d.ProgramFile);
    // Owned either way, so the dialog has no taskbar button of its own.
    HWND hwnd = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS),
                                   callerWindow ? callerWindow : applicationWindow, DialogProc,
                                   reinterpret_cast<LPARAM>(&d));
    if (!hwnd) return;
    SetMainForm(applicationWindow, hwnd);
    if (d.Caller) EnableWindow(d.Caller, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    FormActivate(d);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if ((msg.hwnd == hwnd || IsChild(hwnd, msg.hwnd)) && d.Pages.Key(msg)) {
            d.Status.Refresh();  // the page changed: its button as the line says
            continue;
        }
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
}

}  // namespace vireska
