#include "dialog_scale.h"

namespace vireska {

namespace {

struct FontDesign {
    FontRole Role;
    int Pixels;  // at 96 dpi; 0: given in points
    int Points;
    const char* Face;
    const char* ScalableFace;  // where the face has no such size
};
constexpr FontDesign kFonts[] = {
    {FontRole::Dialog, 0, 8, "MS Sans Serif", "Tahoma"},
    {FontRole::Small, 11, 0, "MS Sans Serif", "Tahoma"},
    {FontRole::Tabs, 12, 0, "MS Sans Serif", "Tahoma"},
    {FontRole::Courier, 13, 0, "Courier", "Courier New"},
};

// A font whose character cells are `pixels` high at 96 dpi (or of `points`),
// at `dpi`. Where the face has no such size (the bitmap fonts "MS Sans Serif"
// and "Courier" start at 13 pixels), a scalable face of the same kind takes
// its place.
HFONT CreateDesignFont(const FontDesign& f, int dpi) {
    // Cell height for pixels, character height (negative) for points, as dialog templates have it.
    const int height = f.Pixels ? MulDiv(f.Pixels, dpi, 96) : -MulDiv(f.Points, dpi, 72);
    auto create = [&](const char* name) {
        return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name);
    };
    HFONT font = create(f.Face);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    const bool fits = f.Pixels ? metrics.tmHeight == height : metrics.tmHeight - metrics.tmInternalLeading == -height;
    if (fits) return font;
    DeleteObject(font);
    return create(f.ScalableFace);
}

}  // namespace

int WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (const UINT dpi = getDpi ? getDpi(window) : 0) return static_cast<int>(dpi);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

void DialogScale::Attach(HWND dialog, int dpi) {
    Dialog = dialog;
    Opened = Current = dpi;
    TemplateFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        // A drop-down list's height is that of its list dropped down; the
        // field's own follows its font.
        char cls[16] = {};
        GetClassNameA(child, cls, sizeof cls);
        RECT dropped{};
        if (lstrcmpiA(cls, "ComboBox") == 0 && SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)))
            r.bottom = dropped.bottom;
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        Places.emplace_back(child, r);
        if (reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)) == TemplateFont)
            Roles.emplace_back(child, FontRole::Dialog);
    }
}

void DialogScale::Detach() {
    for (auto& [role, font] : Fonts) DeleteObject(font);
    Fonts.clear();
    Places.clear();
    Roles.clear();
    Dialog = nullptr;
}

HFONT DialogScale::FontFor(FontRole role) {
    if (role == FontRole::Dialog && Current == Opened) return TemplateFont;
    for (auto& [r, font] : Fonts)
        if (r == role) return font;
    for (const FontDesign& f : kFonts)
        if (f.Role == role) Fonts.emplace_back(role, CreateDesignFont(f, Current));
    return Fonts.back().second;
}

void DialogScale::Use(HWND control, FontRole role) {
    for (auto& [c, r] : Roles)
        if (c == control) {
            r = role;
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(role)), FALSE);
            return;
        }
    Roles.emplace_back(control, role);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(role)), FALSE);
}

void DialogScale::SetFonts() {
    for (auto& [control, role] : Roles) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(role)), FALSE);
}

void DialogScale::Change(int dpi, const RECT& suggested) {
    if (!Dialog || dpi <= 0) return;
    std::vector<std::pair<FontRole, HFONT>> old;
    old.swap(Fonts);
    Current = dpi;
    SetFonts();
    for (auto& [role, font] : old) DeleteObject(font);
    SetWindowPos(Dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Each control where it was at opening, scaled from there.
    for (const auto& [child, r] : Places)
        SetWindowPos(child, nullptr, MulDiv(r.left, dpi, Opened), MulDiv(r.top, dpi, Opened),
                     MulDiv(r.right, dpi, Opened) - MulDiv(r.left, dpi, Opened),
                     MulDiv(r.bottom, dpi, Opened) - MulDiv(r.top, dpi, Opened), SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Dialog, nullptr, TRUE);
}

}  // namespace vireska
