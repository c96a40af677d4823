/*
 * Binds the rotation page's two drop-down lists, its check box and its ticked preset list to the
 * settings keys and to the stored set of ticked names. Attach fills the controls once. Load and
 * ShowPresets rebuild the list through Fill, which records each row's name in Names. Take and
 * Ticked read the page back, and WriteSet stores the set only when it differs. Notify keeps rows
 * that share a name ticked alike, and ignores the changes Fill makes itself by way of the Filling
 * flag.
 */
#include "rotation_panel.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "resource.h"
#include "rotation.h"

namespace vireska {

namespace {

// The entries of "Rotation:" and "Order:", in the order of the keys' values 0, 1, ...
constexpr const char* kRotationModes[] = {"off", "a new preset at each start", "a new preset every few minutes"};
constexpr const char* kRotationOrders[] = {"in the list's order", "shuffled"};
// The asserts tie each list's entry count to its key's Max, so an entry's index is the key's
// value: Load selects by value and Choice reads the index back as the value.
static_assert(std::size(kRotationModes) == kSettingKeys[kRotation].Max + 1, "an entry for each value of Rotation");
static_assert(std::size(kRotationOrders) == kSettingKeys[kRotationOrder].Max + 1, "an entry for each value of RotationOrder");

// List-view check boxes use state image 1 for unticked and 2 for ticked; a state image of 0 means
// the row shows no box.
constexpr UINT kTicked = INDEXTOSTATEIMAGEMASK(2), kUnticked = INDEXTOSTATEIMAGEMASK(1);

void SetTick(HWND list, int row, bool ticked) {
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = ticked ? kTicked : kUnticked;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool IsTicked(HWND list, int row) {
    // Only the state-image bits are compared, so a row's selection or focus bits don't change the
    // answer.
    return (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == kTicked;
}

// The drop-down list's choice as the key's value; its default when none is chosen.
int32_t Choice(HWND box, SettingId key) {
    const LRESULT sel = SendMessageA(box, CB_GETCURSEL, 0, 0);
    // With nothing selected, CB_GETCURSEL gives CB_ERR; the key's default stands in, so Take never
    // stores -1.
    return sel == CB_ERR ? kSettingKeys[key].Default : static_cast<int32_t>(sel);
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void RotationPanel::Attach(HWND dialog) {
    Dialog = dialog;
    for (const char* mode : kRotationModes)
        SendDlgItemMessageA(dialog, IDC_COMBOBOX5, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
    for (const char* order : kRotationOrders)
        SendDlgItemMessageA(dialog, IDC_COMBOBOX6, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(order));
    // The one column starts with no width; Fill ends with FitColumn, which widens it to the list.
    HWND list = Item(IDC_LISTVIEW1);
    const LPARAM style = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(style), style);
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
}

void RotationPanel::Load(const SettingValues& v, const std::vector<std::string>& ticked,
                         const std::vector<std::string>& names) {
    SendDlgItemMessageA(Dialog, IDC_COMBOBOX5, CB_SETCURSEL, static_cast<WPARAM>(v[kRotation]), 0);
    SendDlgItemMessageA(Dialog, IDC_COMBOBOX6, CB_SETCURSEL, static_cast<WPARAM>(v[kRotationOrder]), 0);
    CheckDlgButton(Dialog, IDC_CHECKBOX2, v[kMonitorPresets] == 1 ? BST_CHECKED : BST_UNCHECKED);
    Fill(names, ticked);
}

// Passing the current ticks keeps each name that is still in the list ticked; names that left it
// get no row and drop out of the set.
void RotationPanel::ShowPresets(const std::vector<std::string>& names) { Fill(names, Ticked()); }

void RotationPanel::Fill(const std::vector<std::string>& names, const std::vector<std::string>& ticked) {
    HWND list = Item(IDC_LISTVIEW1);
    // Inserting rows and setting their ticks sends LVN_ITEMCHANGED; Filling makes Notify ignore
    // those, so a new row's tick isn't copied to other rows of its name.
    Filling = true;
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    Names = names;
    for (size_t i = 0; i < names.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(names[i].c_str());
        const LRESULT row = SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // A name found in `ticked` ticks every row of that name, and any other row is set
        // unticked.
        if (row >= 0) SetTick(list, static_cast<int>(row), Holds(ticked, names[i]));
    }
    Filling = false;
    FitColumn();
}

void RotationPanel::Take(SettingValues& v) const {
    v[kRotation] = Choice(Item(IDC_COMBOBOX5), kRotation);
    v[kRotationOrder] = Choice(Item(IDC_COMBOBOX6), kRotationOrder);
    v[kMonitorPresets] = IsDlgButtonChecked(Dialog, IDC_CHECKBOX2) == BST_CHECKED ? 1 : 0;
}

bool RotationPanel::Timed() const {
    return Choice(Item(IDC_COMBOBOX5), kRotation) == static_cast<int32_t>(RotationMode::Timed);
}

void RotationPanel::EnableMonitorPresets(bool on) { EnableWindow(Item(IDC_CHECKBOX2), on); }

std::vector<std::string> RotationPanel::Ticked() const {
    std::vector<std::string> ticked;
    HWND list = Item(IDC_LISTVIEW1);
    for (size_t i = 0; i < Names.size(); ++i)
        // An empty name would end the stored list; a name that repeats is stored once.
        if (IsTicked(list, static_cast<int>(i)) && !Names[i].empty() && !Holds(ticked, Names[i]))
            ticked.push_back(Names[i]);
    return ticked;
}

std::optional<std::string> RotationPanel::WriteSet(Profile& p, const std::string& path) const {
    RotationRecord record = ReadRotationRecord(p, path);
    std::vector<std::string> ticked = Ticked();
    // An unchanged set writes nothing and leaves the file as it was.
    if (ticked == record.Ticked) return std::nullopt;
    record.Ticked = std::move(ticked);
    // Only the ticked names change; the rest of the record goes back as it was read.
    if (!WriteRotationRecord(p, path, record)) return WriteErrorMessage(path);
    return std::nullopt;
}

void RotationPanel::Notify(const NMHDR& header) {
    if (header.idFrom != IDC_LISTVIEW1 || header.code != LVN_ITEMCHANGED || Filling) return;
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    const UINT tick = change.uNewState & LVIS_STATEIMAGEMASK;
    // It counts only when the state-image bits changed to a nonzero image, so selection-only
    // changes are skipped.
    const bool tickChanged = (change.uChanged & LVIF_STATE) && tick && tick != (change.uOldState & LVIS_STATEIMAGEMASK);
    if (!tickChanged || change.iItem < 0 || static_cast<size_t>(change.iItem) >= Names.size()) return;
    const std::string& name = Names[static_cast<size_t>(change.iItem)];
    // Each SetTick here sends another LVN_ITEMCHANGED back into Notify; the IsTicked check leaves
    // a matching row alone, so the re-entry ends once every row of the name agrees.
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name && IsTicked(header.hwndFrom, static_cast<int>(i)) != (tick == kTicked))
            SetTick(header.hwndFrom, static_cast<int>(i), tick == kTicked);
}

void RotationPanel::FitColumn() {
    // LVSCW_AUTOSIZE_USEHEADER on the last column stretches it over the rest of the list's width.
    SendDlgItemMessageA(Dialog, IDC_LISTVIEW1, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
}

}  // namespace vireska
