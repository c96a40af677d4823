/*
 * Turns the desk's plan into device contexts: each planned view is a window's DC clipped to the
 * parts that show its rosette, offset so that the rosette's (0, 0) lies at the view's origin, with
 * a GdiCanvas on it. Follow releases the held views that the new plan drops, after the runner
 * forgets their canvases, moves matching views over as they are, makes the rest, and hands the
 * runner one layout per rosette. Forget and Clear likewise have the runner drop canvases before
 * their DCs go.
 */
#include "desk_views.h"

#include <algorithm>

#include "desk_monitors.h"

namespace vireska {

namespace {

// A view matches only while it still has a canvas, so one already released or moved into the new
// list is never matched again.
bool SameView(const DeskViews::View& v, HWND window, const WindowView& plan) {
    return v.Canvas && v.Window == window && v.Plan.OriginX == plan.OriginX && v.Plan.OriginY == plan.OriginY &&
           v.Plan.Shown == plan.Shown && v.Plan.Area == plan.Area;
}

// The canvas goes before the DC it draws on is given back.
void Release(DeskViews::View& v) {
    v.Canvas.reset();
    ReleaseDC(v.Window, v.Dc);
}

// A device context of `window` for the view `plan`: the rosette's (0, 0) at
// the view's origin, drawn only where the window shows the rosette.
DeskViews::View MakeView(HWND window, const WindowView& plan) {
    DeskViews::View v;
    v.Window = window;
    v.Plan = plan;
    v.Dc = GetDC(window);
    RECT client{};
    GetClientRect(window, &client);
    // A single part that is the whole client area needs no clipping, so any clip region is
    // removed.
    if (plan.Shown.size() == 1 && plan.Shown.front() == ToRect(client)) {
        SelectClipRgn(v.Dc, nullptr);
    } else {
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        for (const Rect& s : plan.Shown) {
            HRGN part = CreateRectRgn(s.Left, s.Top, s.Right, s.Bottom);
            CombineRgn(clip, clip, part, RGN_OR);
            DeleteObject(part);
        }
        SelectClipRgn(v.Dc, clip);
        // The DC keeps its own copy of the selected region, so the one built here can be deleted.
        DeleteObject(clip);
    }
    SetViewportOrgEx(v.Dc, plan.OriginX, plan.OriginY, nullptr);
    v.Bounds = ToRECT(BoundingRect(plan.Shown));
    v.Canvas = std::make_unique<GdiCanvas>(v.Dc);
    return v;
}

}  // namespace

DeskViews::~DeskViews() {
    for (View& v : Shown) Release(v);
}

void DeskViews::Follow(const DeskMonitors& monitors, const std::vector<Window>& windows, MonitorMode mode,
                       StepRunner& runner) {
    std::vector<Rect> places;
    for (const Window& w : windows) places.push_back(w.Place);
    const DeskPlan plan = PlanDesk(monitors, places, mode);
    const auto handle = [&](const WindowView& v) { return windows[static_cast<size_t>(v.Window)].Handle; };
    const auto wanted = [&](const View& old) {
        for (const PlannedRosette& r : plan.Rosettes)
            for (const WindowView& v : r.Views)
                if (SameView(old, handle(v), v)) return true;
        return false;
    };
    // The views that go go first: no step may draw on a device context that
    // goes, and a window's own device context is given to one canvas at a time.
    for (View& old : Shown)
        if (!wanted(old)) {
            runner.Forget(old.Canvas.get());
            Release(old);
        }
    std::vector<View> views;
    std::vector<StepRunner::Layout> rosettes;
    std::vector<Canvas*> lost;
    for (const PlannedRosette& r : plan.Rosettes) {
        StepRunner::Layout rosette{r.Width, r.Height, {}};
        for (const WindowView& v : r.Views) {
            HWND window = handle(v);
            // A window that could not be made has handle 0 and gets no view.
            if (!window) continue;
            const auto kept = std::find_if(Shown.begin(), Shown.end(), [&](const View& old) { return SameView(old, window, v); });
            // A kept view is moved out of Shown with its DC and canvas.
            views.push_back(kept != Shown.end() ? std::move(*kept) : MakeView(window, v));
            Canvas* canvas = views.back().Canvas.get();
            rosette.Views.push_back({canvas, v.Area});
            if (windows[static_cast<size_t>(v.Window)].Lost) lost.push_back(canvas);
        }
        // A rosette none of whose windows exist is left out of the layout.
        if (!rosette.Views.empty()) rosettes.push_back(std::move(rosette));
    }
    Shown = std::move(views);
    DrawnOn = plan.Drawn;
    runner.LayOut(std::move(rosettes), lost);
}

void DeskViews::Forget(HWND window, StepRunner& runner) {
    for (View& v : Shown)
        if (v.Window == window) {
            runner.Forget(v.Canvas.get());
            Release(v);
        }
    Shown.erase(std::remove_if(Shown.begin(), Shown.end(), [&](const View& v) { return v.Window == window; }),
                Shown.end());
}

void DeskViews::Clear(StepRunner& runner) {
    // The runner drops its rosettes before the device contexts that their canvases draw on are
    // released.
    runner.ClearRosettes();
    for (View& v : Shown) Release(v);
    Shown.clear();
    DrawnOn.clear();
}

const DeskViews::View* DeskViews::On(HWND window) const {
    for (const View& v : Shown)
        if (v.Window == window) return &v;
    return nullptr;
}

}  // namespace vireska
