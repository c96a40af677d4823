// The dialog's page of the rotation of presets: when a new preset comes
// ("Rotation:"), in which order ("Order:"), whether each monitor shows a
// preset of its own, and the set of presets that take turns: the preset
// list's names in its order, each with a tick (none ticked: all of them).
// The minutes between two presets are one of the form's spin fields.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "profile.h"
#include "settings_file.h"

namespace vireska {

class RotationPanel {
public:
    // Takes over the page's controls in `dialog`: the drop-down lists'
    // entries, the list's ticks and its one column.
    void Attach(HWND dialog);

    // The stored keys and the stored set, over the preset list's `names`.
    void Load(const SettingValues& v, const std::vector<std::string>& ticked, const std::vector<std::string>& names);
    // The preset list changed (Add, Delete): its names now; a preset keeps
    // its tick by its name, one that went drops out of the set.
    void ShowPresets(const std::vector<std::string>& names);
    // The values of the keys that the page's choices show.
    void Take(SettingValues& v) const;
    // Whether a new preset comes every few minutes, so that the minutes count.
    bool Timed() const;
    // The check box counts only while every monitor shows a rosette of its own.
    void EnableMonitorPresets(bool on);

    // The ticked names in the list's order, each once.
    std::vector<std::string> Ticked() const;
    // Writes the set where it differs from the stored one (a file whose set
    // nobody touched stays as it was); the error of writing.
    std::optional<std::string> WriteSet(Profile& p, const std::string& path) const;

    // A notification of the dialog's: a tick given or taken in the list goes
    // to every preset of that name, as the set knows presets by their names.
    void Notify(const NMHDR& header);
    // The list's column as wide as the list, after a change of size.
    void FitColumn();

private:
    HWND Item(int id) const { return GetDlgItem(Dialog, id); }
    void Fill(const std::vector<std::string>& names, const std::vector<std::string>& ticked);

    HWND Dialog = nullptr;
    std::vector<std::string> Names;  // row i's preset name
    bool Filling = false;
};

}  // namespace vireska
