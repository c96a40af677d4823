// The dialog's preset panel: the list of named presets (the drop-down list
// "ComboBox1"), the name field for a new one and its four buttons. It keeps
// the records of the settings file's section "Presets"; the form gives it the
// values of its fields and sets them from a picked record.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "presets.h"
#include "profile.h"

namespace vireska {

class PresetPanel {
public:
    // Takes over the panel's controls in `dialog` (the name field refuses commas).
    void Attach(HWND dialog);
    // Gives them back, before the dialog's controls are destroyed.
    void Detach();

    // The records of the file, with the record at `selected` selected.
    void Load(Profile& p, const std::string& path, int32_t selected);
    // The selection as the settings file stores it: its position, or -1.
    int32_t Selection() const;
    // The names of the list, in its order.
    const std::vector<std::string>& Names() const { return Presets.Entries(); }

    // The user picked an entry: its record's fields, or nothing when none is selected.
    std::optional<PresetPick> Pick();
    // The buttons; each returns the error of writing the file, the list shown anew.
    // Add takes the name field's text and empties it, and does nothing without a name.
    std::optional<std::string> Add(Profile& p, const std::string& path, const PresetValues& fields);
    std::optional<std::string> Save(Profile& p, const std::string& path, const PresetValues& fields);
    std::optional<std::string> Delete(Profile& p, const std::string& path);
    // The factory records written anew; the list is read again by the next Load.
    std::optional<std::string> Restore(Profile& p, const std::string& path);
    // The name field changed: a comma that reached it (pasted, dropped, set by
    // another program; typing one is refused) is taken out at once, and "Add"
    // is there exactly while a name is.
    void NameChanged();
    // Whether the add button would add: the name field holds a name.
    bool HasName() const { return !NameText().empty(); }

    // The list's rows are 16 pixels high at 96 dpi.
    void SetDpi(int dpi);

private:
    HWND Item(int id) const { return GetDlgItem(Dialog, id); }
    std::string NameText() const;
    void Show();
    static LRESULT CALLBACK NameFieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR);

    HWND Dialog = nullptr;
    PresetList Presets;
};

}  // namespace vireska
