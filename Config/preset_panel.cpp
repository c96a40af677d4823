/*
 * Connects the dialog's preset drop-down list, name field and buttons to a PresetList, which holds
 * the records and writes them through Profile. After each change, Show rebuilds the box from
 * Presets.Entries and sets its selection from Presets.Selected, so the box mirrors the list.
 * Attach must run before the other calls, because they find the controls through the stored dialog
 * handle. Attach limits the name to 32 characters and subclasses the field; Detach removes that
 * subclass.
 */
#include "preset_panel.h"

#include <commctrl.h>

#include <algorithm>

#include "resource.h"

namespace vireska {

void PresetPanel::Attach(HWND dialog) {
    Dialog = dialog;
    SendDlgItemMessageA(dialog, IDC_EDIT1, EM_LIMITTEXT, 32, 0);
    SetWindowSubclass(Item(IDC_EDIT1), NameFieldProc, 1, 0);
}

void PresetPanel::Detach() {
    if (Dialog) RemoveWindowSubclass(Item(IDC_EDIT1), NameFieldProc, 1);
}

void PresetPanel::Load(Profile& p, const std::string& path, int32_t selected) {
    Presets.Load(p, path);
    // The selection is given to the list before Show, so the rebuilt box shows it.
    Presets.Select(selected);
    Show();
}

int32_t PresetPanel::Selection() const {
    const LRESULT sel = SendDlgItemMessageA(Dialog, IDC_COMBOBOX1, CB_GETCURSEL, 0, 0);
    // CB_ERR, which means nothing is selected, becomes -1.
    return sel == CB_ERR ? -1 : static_cast<int32_t>(sel);
}

void PresetPanel::Show() {
    SendDlgItemMessageA(Dialog, IDC_COMBOBOX1, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : Presets.Entries())
        SendDlgItemMessageA(Dialog, IDC_COMBOBOX1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    const auto sel = Presets.Selected();
    SendDlgItemMessageA(Dialog, IDC_COMBOBOX1, CB_SETCURSEL, sel ? *sel : -1, 0);
}

std::optional<PresetPick> PresetPanel::Pick() {
    const int32_t sel = Selection();
    // The list's selection is set from the box before the record is read, and it is cleared when
    // nothing is selected.
    Presets.Select(sel < 0 ? std::nullopt : std::optional<int>(sel));
    if (sel < 0) return std::nullopt;
    return ParsePresetRecord(Presets.Record(sel));
}

std::optional<std::string> PresetPanel::Add(Profile& p, const std::string& path, const PresetValues& fields) {
    const std::string name = NameText();
    // An empty name returns here without writing the file.
    if (name.empty()) return std::nullopt;
    // The field is emptied before the write, so it is left empty even when Presets.Add returns an
    // error.
    SetDlgItemTextA(Dialog, IDC_EDIT1, "");
    const auto error = Presets.Add(p, path, name, fields);
    Show();
    return error;
}

std::optional<std::string> PresetPanel::Save(Profile& p, const std::string& path, const PresetValues& fields) {
    const auto error = Presets.Save(p, path, fields);
    Show();
    return error;
}

std::optional<std::string> PresetPanel::Delete(Profile& p, const std::string& path) {
    const auto error = Presets.Delete(p, path);
    Show();
    return error;
}

std::optional<std::string> PresetPanel::Restore(Profile& p, const std::string& path) {
    const auto error = PrepareNewIni(p, path);
    // The list is cleared only after a successful write. It is not shown again here; the next Load
    // reads it.
    if (!error) Presets.Clear();
    return error;
}

std::string PresetPanel::NameText() const {
    const int length = GetWindowTextLengthA(Item(IDC_EDIT1));
    // The buffer is one character longer for the terminating null that GetDlgItemTextA writes, and
    // that character is trimmed off afterwards. A length of 0 yields an empty string.
    std::string name(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    GetDlgItemTextA(Dialog, IDC_EDIT1, name.data(), static_cast<int>(name.size()));
    name.resize(name.size() - 1);
    return name;
}

void PresetPanel::NameChanged() {
    const std::string name = NameText();
    if (name.find(',') != std::string::npos) {
        DWORD caret = 0;
        SendDlgItemMessageA(Dialog, IDC_EDIT1, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        // EM_GETSEL writes the selection start into caret. The commas before it are counted so the
        // caret can step back by that many once they are removed. For example, in "ab,c" with the
        // caret at 3, before is 1, the text becomes "abc" and the caret goes to 2.
        const auto before = std::count(name.begin(), name.begin() + std::min<size_t>(caret, name.size()), ',');
        std::string kept = name;
        kept.erase(std::remove(kept.begin(), kept.end(), ','), kept.end());
        SetDlgItemTextA(Dialog, IDC_EDIT1, kept.c_str());  // comes back here without the commas
        const LPARAM at = static_cast<LPARAM>(caret - before);
        SendDlgItemMessageA(Dialog, IDC_EDIT1, EM_SETSEL, static_cast<WPARAM>(at), at);
        // The Add button is left to the second pass, which sees the text without commas.
        return;
    }
    EnableWindow(Item(IDC_BTNADD), !name.empty());
}

void PresetPanel::SetDpi(int dpi) {
    COMBOBOXINFO box{};
    box.cbSize = sizeof box;
    // The row height is set on the box's drop-down list. At 144 dpi, MulDiv(16, 144, 96) gives 24
    // pixels.
    if (GetComboBoxInfo(Item(IDC_COMBOBOX1), &box)) SendMessageA(box.hwndList, LB_SETITEMHEIGHT, 0, MulDiv(16, dpi, 96));
}

// Typing a comma into the name is refused with a beep.
LRESULT CALLBACK PresetPanel::NameFieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    // Returning without calling DefSubclassProc keeps the typed comma out of the field.
    if (msg == WM_CHAR && wp == ',') {
        MessageBeep(MB_OK);
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace vireska
