// The rosette's canvas on a Windows device context: 1-pixel solid pens,
// Rectangle and FillRect with the black stock brush. The lines of a step are
// drawn in runs: every line of one pen in a single PolyPolyline when the pen
// changes, a rectangle comes or the step ends (the same pixels as MoveToEx and
// LineTo each, at a fraction of the calls). The black pen is kept; a colour's
// pen lives as long as the step that uses it.
#pragma once
#include <windows.h>

#include <vector>

#include "canvas.h"

namespace vireska {

class GdiCanvas : public Canvas {
public:
    explicit GdiCanvas(HDC dc);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void BeginStep(int32_t n) override;
    void EndStep() override { DrawLines(); }
    void SetPen(ColorRef color) override;
    void MoveTo(int32_t x, int32_t y) override { At = POINT{x, y}; }
    void LineTo(int32_t x, int32_t y) override;
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void FillBlack(const Rect& r) override;

private:
    // Draws the lines held back, with the pen they were drawn with.
    void DrawLines();

    struct ColourPen {
        ColorRef Colour;
        HPEN Pen;
    };
    HDC Dc;
    HPEN Black = nullptr;
    std::vector<ColourPen> Pens;  // the colours of this step
    ColorRef PenColor = 0;
    POINT At{};  // where the next line starts
    std::vector<POINT> Points;  // two for each line held back
    std::vector<DWORD> Counts;  // 2 for each line
    HGDIOBJ OldPen = nullptr, OldBrush = nullptr;
};

}  // namespace vireska
