// The colours of the parts of the dialog that the program draws itself (the
// strip across the top, the picture buttons). They have colours of their own;
// with high contrast on they take the system's, like every other control, so
// that a scheme chosen for reading reaches them too.
#pragma once
#include <windows.h>

namespace vireska {

// The system colours (GetSysColor) that the drawn parts may take.
struct SystemColours {
    COLORREF Window, WindowText, ButtonFace, ButtonText, GrayText, Highlight;
};

// What the drawn parts paint with.
struct DialogColours {
    COLORREF StripFill, StripOutline, StripText;
    COLORREF ButtonFace, ButtonText, DisabledText;
    COLORREF DefaultFrame;  // round the default button
    COLORREF FocusFrame;    // round the button with the focus
    // The pictures as their shape in the caption's colour, or in their own colours.
    bool PicturesAsShape;
};

DialogColours ChooseDialogColours(bool highContrast, const SystemColours& system);

// The system's colours and high-contrast setting as they are now.
SystemColours CurrentSystemColours();
bool HighContrastOn();
inline DialogColours CurrentDialogColours() { return ChooseDialogColours(HighContrastOn(), CurrentSystemColours()); }

}  // namespace vireska
