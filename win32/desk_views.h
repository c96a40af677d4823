// What the windows of a desk show, made from the desk's plan (desk.h): for
// each rosette and each window that shows it, a device context of the
// window whose origin is the rosette's (0, 0) and whose clipping is the part
// of the window that shows it, with a canvas on it, on which the step
// runner draws the rosette. The full-screen saver (a window on every
// monitor) and the wallpaper (one window over the desktop) follow the desk
// with it.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "desk.h"
#include "gdi_canvas.h"
#include "pattern.h"

namespace vireska {

class DeskViews {
public:
    // A window of the desk: where its client area lies on the virtual
    // screen, and whether it lost its picture since the desk was last
    // followed (it was made or moved). A window of 0 could not be made:
    // nothing is shown on it.
    struct Window {
        HWND Handle = nullptr;
        Rect Place;
        bool Lost = false;
    };
    // One window's view of a rosette.
    struct View {
        HWND Window = nullptr;
        WindowView Plan;  // its origin, the parts that show the rosette, its area of the rosette
        RECT Bounds{};    // the rectangle that bounds the parts, in the window's coordinates
        HDC Dc = nullptr;
        std::unique_ptr<GdiCanvas> Canvas;
    };

    DeskViews() = default;
    // The device contexts go with the views: the runner must have forgotten
    // them first (Clear).
    ~DeskViews();
    DeskViews(const DeskViews&) = delete;
    DeskViews& operator=(const DeskViews&) = delete;

    // Follows the desk: the rosettes of `mode` for `monitors` (none for a
    // preview) on `windows`, as PlanDesk plans them, become the runner's. A
    // view that stays (its window, origin and parts) keeps its device
    // context, and its rosette goes on as it is unless its window was lost;
    // every other rosette starts anew (cleared, its ring empty, going on from
    // the runner's counter).
    void Follow(const DeskMonitors& monitors, const std::vector<Window>& windows, MonitorMode mode, StepRunner& runner);
    // The views on `window` go, and the rosettes they showed, before the
    // window does.
    void Forget(HWND window, StepRunner& runner);
    // Every view goes, and the runner's rosettes with them.
    void Clear(StepRunner& runner);

    const std::vector<View>& Views() const { return Shown; }
    // The view on `window`, or nullptr (a window of the full-screen saver
    // shows one rosette at most).
    const View* On(HWND window) const;
    // What the rosettes are drawn on, as the plan says (DeskPlan::Drawn).
    const std::vector<Rect>& Drawn() const { return DrawnOn; }

private:
    std::vector<View> Shown;
    std::vector<Rect> DrawnOn;
};

}  // namespace vireska
