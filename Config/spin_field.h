// A spin field: an integer edit field with a pair of arrows at its right edge
// (an up-down control whose buddy it is), for one key of the settings file,
// whose range and step it takes from the key table.
// - The arrows, and the Up and Down keys in the field, add or subtract the
//   step; an arrow held down steps at once, again after 400 ms, then every
//   100 ms until it is released.
// - Every value set (by the program, by the arrows, and when the focus
//   leaves the field after typing) is limited to the range; a key whose
//   limits are equal has none.
// - Reading gives the text as typed, as a 32-bit integer, or the lower limit
//   when it is none (empty, or a lone sign).
// - Only "+", "-", the digits and the decimal separator can be typed; any
//   other character is refused with a beep.
// - The field and its arrows are enabled and disabled together.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "settings_file.h"

namespace vireska {

class SpinField {
public:
    SpinField() = default;
    SpinField(const SpinField&) = delete;
    SpinField& operator=(const SpinField&) = delete;
    ~SpinField() { Detach(); }

    // Takes over the edit field and its arrows, as the dialog's resource made them.
    void Attach(HWND edit, HWND arrows, SettingId key);
    // Gives them back as they were (before they are destroyed).
    void Detach();

    int32_t Value() const;
    void Set(int32_t value);
    // One step up (+1) or down (-1).
    void Step(int direction);
    // What the focus leaving the field does: the value limited to the range.
    // Confirming the dialog does it for every field, however it came.
    void Commit();
    void Enable(bool on);
    // The arrows' notification to the dialog, for the Up and Down keys; true
    // (and the dialog's result set) when it was this field's.
    bool Notify(HWND dialog, const NMHDR& header);

private:
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self);
    static LRESULT CALLBACK ArrowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self);

    HWND EditWindow = nullptr, ArrowWindow = nullptr;
    SettingId Key = kDelay;
    int HeldDirection = 0;  // while an arrow is held: +1 or -1
};

}  // namespace vireska
