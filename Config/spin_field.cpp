/*
 * Turns an edit control and an up-down control into one integer field for a settings key. Attach
 * subclasses both windows with `this` as their reference data, so the static EditProc and
 * ArrowProc reach the object; the destructor calls Detach to undo that. Mouse clicks on the arrows
 * step the value through Step and a repeat timer, keyboard steps arrive as UDN_DELTAPOS through
 * Notify, and leaving the field calls Commit. Each of these writes through Set, which limits the
 * value to the key's range.
 */
#include "spin_field.h"

#include <windowsx.h>

#include <string>

namespace vireska {

namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400, kRepeatMs = 100;

bool Typeable(char c) {
    char separator[4] = {'.', 0};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
    // Only the separator's first character is compared.
    return c == '+' || c == '-' || (c >= '0' && c <= '9') || c == separator[0];
}

}  // namespace

void SpinField::Attach(HWND edit, HWND arrows, SettingId key) {
    EditWindow = edit;
    ArrowWindow = arrows;
    Key = key;
    SendMessageA(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageA(arrows, UDM_SETRANGE32, 0, 0x7FFFFFFF);  // the field itself keeps the value
    SetWindowSubclass(edit, EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(arrows, ArrowProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    // The arrows sit on the field's right edge and overlap it.
    SetWindowPos(arrows, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void SpinField::Detach() {
    if (EditWindow) RemoveWindowSubclass(EditWindow, EditProc, kSubclassId);
    if (ArrowWindow) RemoveWindowSubclass(ArrowWindow, ArrowProc, kSubclassId);
    EditWindow = ArrowWindow = nullptr;
}

int32_t SpinField::Value() const {
    char text[64] = {};
    GetWindowTextA(EditWindow, text, sizeof text);
    const std::string s = text;
    const bool digitsOnly = !s.empty() && s.find_first_not_of("+-0123456789") == std::string::npos;
    const auto v = digitsOnly ? ParseIniInteger(s) : std::nullopt;
    // Text holding anything but signs and digits, such as the typeable decimal separator, reads as
    // the key's Min, and so does text that ParseIniInteger rejects.
    return v.value_or(kSettingKeys[Key].Min);
}

void SpinField::Set(int32_t value) { SetWindowTextA(EditWindow, std::to_string(LimitedToRange(Key, value)).c_str()); }

void SpinField::Step(int direction) {
    // Computed in 64 bits and clamped to int32: at INT32_MAX with step 1, next is 2147483648,
    // which clamps to INT32_MAX before Set limits it to the range.
    const int64_t next = static_cast<int64_t>(Value()) + static_cast<int64_t>(direction) * kSettingKeys[Key].Step;
    Set(static_cast<int32_t>(next < INT32_MIN ? INT32_MIN : next > INT32_MAX ? INT32_MAX : next));
}

void SpinField::Commit() {
    char text[64] = {};
    GetWindowTextA(EditWindow, text, sizeof text);
    const int32_t value = LimitedToRange(Key, Value());
    // Text that already reads as the limited value stays as typed; empty text gets the key's Min
    // written in.
    if (std::to_string(value) != text) Set(value);
}

void SpinField::Enable(bool on) {
    EnableWindow(EditWindow, on);
    EnableWindow(ArrowWindow, on);
}

bool SpinField::Notify(HWND dialog, const NMHDR& header) {
    if (header.hwndFrom != ArrowWindow || header.code != UDN_DELTAPOS) return false;
    Step(reinterpret_cast<const NMUPDOWN&>(header).iDelta > 0 ? 1 : -1);
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);  // the field keeps the value, not the arrows
    return true;
}

LRESULT CALLBACK SpinField::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* field = reinterpret_cast<SpinField*>(self);
    // Characters below space, such as Backspace and Ctrl combinations, pass through; a refused one
    // never reaches the edit control.
    if (msg == WM_CHAR && wp >= ' ' && !Typeable(static_cast<char>(wp))) {
        MessageBeep(MB_OK);
        return 0;
    }
    const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
    // Commit runs after the edit control has handled losing focus.
    if (msg == WM_KILLFOCUS) field->Commit();
    return result;
}

LRESULT CALLBACK SpinField::ArrowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* field = reinterpret_cast<SpinField*>(self);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // A click in the upper half steps up and one in the lower half steps down; a double click
        // steps like a second click.
        field->HeldDirection = GET_Y_LPARAM(lp) < (rc.bottom - rc.top) / 2 ? 1 : -1;
        SetFocus(field->EditWindow);
        // Capture keeps WM_LBUTTONUP coming to the arrows even when the mouse is released outside
        // them.
        SetCapture(hwnd);
        field->Step(field->HeldDirection);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wp != kRepeatTimer) break;
        field->Step(field->HeldDirection);
        // The first repeat waits 400 ms; each tick resets the timer to 100 ms.
        SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // Losing capture also stops the repeat; the mouse messages handled here never reach the
        // up-down's own procedure.
        KillTimer(hwnd, kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        return 0;
    default:
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace vireska
