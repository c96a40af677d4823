// The dialog at a resolution: its fonts, and its controls' places and sizes.
// Opened, the dialog is laid out for the resolution of its monitor; moved to
// a monitor of another scale (WM_DPICHANGED), it is laid out anew for that
// one, from its places at opening, so that moved back it is as it was.
#pragma once
#include <windows.h>

#include <utility>
#include <vector>

namespace vireska {

// The dialog's text sizes: character cells so many pixels high at 96 dpi.
enum class FontRole {
    Dialog,   // the dialog's own font, "MS Sans Serif" of 8 points
    Small,    // 11 pixels: the strip's controls, "update", the web page
    Tabs,     // 12 pixels: the notebook's tabs
    Courier,  // 13 pixels of "Courier": the mail addresses
};

class DialogScale {
public:
    DialogScale() = default;
    DialogScale(const DialogScale&) = delete;
    DialogScale& operator=(const DialogScale&) = delete;
    ~DialogScale() { Detach(); }

    // Takes the dialog as the dialog manager made it at `dpi`: every
    // control's place, and which of them show the dialog's own font.
    void Attach(HWND dialog, int dpi);
    // Frees the fonts (after the dialog has gone).
    void Detach();

    int Dpi() const { return Current; }
    // A control that shows the text size `role` (other than the dialog's own).
    void Use(HWND control, FontRole role);
    // Lays the dialog out for `dpi`, its window at `suggested` (as
    // WM_DPICHANGED proposes it).
    void Change(int dpi, const RECT& suggested);

private:
    HFONT FontFor(FontRole role);
    void SetFonts();

    HWND Dialog = nullptr;
    int Opened = 96, Current = 96;
    std::vector<std::pair<HWND, RECT>> Places;  // at opening, in the dialog's client coordinates
    std::vector<std::pair<HWND, FontRole>> Roles;
    std::vector<std::pair<FontRole, HFONT>> Fonts;  // at Current
    HFONT TemplateFont = nullptr;  // the dialog manager's, at opening: not ours to free
};

// The resolution of `window`'s monitor as the window knows it: with
// per-monitor awareness (Windows 10 1607 on) its own, else the screen's.
int WindowDpi(HWND window);

}  // namespace vireska
