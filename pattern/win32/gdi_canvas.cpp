/*
 * Draws the rosette's operations on a device context by holding back each line and drawing the
 * held lines in one PolyPolyline call when the pen changes, a rectangle or fill comes, the step
 * ends, the canvas goes, or 1000 lines are held. Colour pens are made on demand and deleted at the
 * next BeginStep. The black pen and the pen and brush found selected at construction stay until
 * the destructor.
 */
#include "gdi_canvas.h"

namespace vireska {

namespace {
// The most lines one call draws (Windows 9x took at most a few thousand points per call).
constexpr size_t kMostLines = 1000;
}  // namespace

GdiCanvas::GdiCanvas(HDC dc) : Dc(dc) {
    // Rectangle draws with the black stock brush selected here, so its inside is filled black; the
    // previous objects are kept so the destructor can select them back.
    Black = CreatePen(PS_SOLID, 1, 0);
    OldPen = SelectObject(Dc, Black);
    OldBrush = SelectObject(Dc, GetStockObject(BLACK_BRUSH));
    SetROP2(Dc, R2_COPYPEN);
}

GdiCanvas::~GdiCanvas() {
    // Held lines are drawn before the old pen is selected again, and pens are deleted only once
    // they are no longer selected.
    DrawLines();
    SelectObject(Dc, OldBrush);
    SelectObject(Dc, OldPen);
    for (const ColourPen& p : Pens) DeleteObject(p.Pen);
    DeleteObject(Black);
}

void GdiCanvas::BeginStep(int32_t) {
    DrawLines();
    // The last step's colours go; the black pen stays selected meanwhile.
    if (PenColor != 0) {
        // The black pen is selected first, so that none of the colour pens deleted below is still
        // selected.
        SelectObject(Dc, Black);
        PenColor = 0;
    }
    for (const ColourPen& p : Pens) DeleteObject(p.Pen);
    Pens.clear();
}

void GdiCanvas::SetPen(ColorRef color) {
    if (color == PenColor) return;
    // Colour 0 uses the kept black pen, and a colour already used in this step reuses its pen, so
    // each colour gets at most one pen per step.
    HPEN pen = color == 0 ? Black : nullptr;
    for (const ColourPen& p : Pens)
        if (p.Colour == color) pen = p.Pen;
    if (!pen) {
        pen = CreatePen(PS_SOLID, 1, color);
        // If CreatePen fails, the current pen and PenColor stay as they were.
        if (!pen) return;
        Pens.push_back(ColourPen{color, pen});
    }
    // Lines held so far are drawn first, so they keep the pen they were drawn with.
    DrawLines();
    SelectObject(Dc, pen);
    PenColor = color;
}

void GdiCanvas::LineTo(int32_t x, int32_t y) {
    // Each line is its own two-point polyline: three lines give six Points and Counts {2, 2, 2}.
    Points.push_back(At);
    Points.push_back(POINT{x, y});
    Counts.push_back(2);
    At = POINT{x, y};
    if (Counts.size() >= kMostLines) DrawLines();
}

void GdiCanvas::DrawLines() {
    if (Counts.empty()) return;
    PolyPolyline(Dc, Points.data(), Counts.data(), static_cast<DWORD>(Counts.size()));
    Points.clear();
    Counts.clear();
}

void GdiCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    DrawLines();
    ::Rectangle(Dc, left, top, right, bottom);
}

void GdiCanvas::FillBlack(const Rect& r) {
    DrawLines();
    const RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    FillRect(Dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace vireska
