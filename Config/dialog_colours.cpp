#include "dialog_colours.h"

namespace vireska {

namespace {

// The strip's own colours: a teal band (8422144) with a black outline and white text.
constexpr COLORREF kStrip = RGB(0, 131, 128), kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

}  // namespace

DialogColours ChooseDialogColours(bool highContrast, const SystemColours& system) {
    if (!highContrast) {
        // The buttons' face and captions have always been the system's.
        return {kStrip, kBlack, kWhite, system.ButtonFace, system.ButtonText, system.GrayText, kBlack, kBlack, false};
    }
    // The strip as a window's text on its background, the buttons as buttons;
    // the focus stands out in the selection's colour.
    return {system.Window, system.WindowText, system.WindowText, system.ButtonFace, system.ButtonText,
            system.GrayText, system.ButtonText, system.Highlight, true};
}

SystemColours CurrentSystemColours() {
    return {GetSysColor(COLOR_WINDOW),  GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE),
            GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_GRAYTEXT),   GetSysColor(COLOR_HIGHLIGHT)};
}

bool HighContrastOn() {
    HIGHCONTRASTA hc{};
    hc.cbSize = sizeof(hc);
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace vireska
