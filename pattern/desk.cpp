/*
 * Turns a desk's monitor rectangles and the "Monitors" mode into rosettes, then tells each window
 * which parts of which rosettes it shows. LayOutRosettes fixes each rosette's size and where each
 * monitor's top-left lies on it. PlanDesk first keeps only the monitors some window overlaps, lays
 * those out, and converts each monitor-window overlap into window and rosette coordinates. Where
 * no window reaches the primary monitor, it falls back to one rosette per window.
 */
#include "desk.h"

#include <algorithm>

#include "numeric.h"
#include "pattern.h"

namespace vireska {

MonitorMode MonitorModeOf(int32_t value) {
    // Any value outside 0 to 2 takes the mode that kMissingFileInput gives.
    return static_cast<MonitorMode>(value >= 0 && value <= 2 ? value : kMissingFileInput.Monitors);
}

Rect BoundingRect(const std::vector<Rect>& monitors) {
    if (monitors.empty()) return Rect{};
    // Starting from the first monitor rather than Rect{} keeps (0, 0) out of the bounds: a lone
    // monitor at (1920, 0, 3840, 1080) gives exactly that, not (0, 0, 3840, 1080).
    Rect all = monitors.front();
    for (const Rect& m : monitors) {
        all.Left = std::min(all.Left, m.Left), all.Top = std::min(all.Top, m.Top);
        all.Right = std::max(all.Right, m.Right), all.Bottom = std::max(all.Bottom, m.Bottom);
    }
    return all;
}

std::vector<DeskRosette> LayOutRosettes(const std::vector<Rect>& monitors, int primary, MonitorMode mode) {
    std::vector<DeskRosette> rosettes;
    const int count = static_cast<int>(monitors.size());
    auto own = [&](int i) {
        const Rect& m = monitors[static_cast<size_t>(i)];
        rosettes.push_back(DeskRosette{Sub32(m.Right, m.Left), Sub32(m.Bottom, m.Top), {MonitorView{i, 0, 0}}});
    };
    if (count == 0) return rosettes;
    switch (mode) {
    case MonitorMode::PrimaryOnly:
        // A primary index outside the list falls back to monitor 0.
        own(primary >= 0 && primary < count ? primary : 0);
        break;
    case MonitorMode::EveryMonitor:
        for (int i = 0; i < count; ++i) own(i);
        break;
    case MonitorMode::AcrossAll: {
        const Rect all = BoundingRect(monitors);
        DeskRosette across{Sub32(all.Right, all.Left), Sub32(all.Bottom, all.Top), {}};
        for (int i = 0; i < count; ++i) {
            const Rect& m = monitors[static_cast<size_t>(i)];
            // Example: monitors (-1920, 0, 0, 1080) and (0, 0, 2560, 1440) bound (-1920, 0, 2560,
            // 1440), a 4480x1440 rosette; the second monitor's view starts at (1920, 0).
            across.Views.push_back(MonitorView{i, Sub32(m.Left, all.Left), Sub32(m.Top, all.Top)});
        }
        rosettes.push_back(across);
        break;
    }
    }
    return rosettes;
}

namespace {

Rect Intersection(const Rect& a, const Rect& b) {
    const Rect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
    // A non-overlap always comes back as all zeros, so callers need test only IsEmpty.
    return r.IsEmpty() ? Rect{} : r;
}

// `r` moved by (-dx, -dy).
Rect Moved(const Rect& r, int32_t dx, int32_t dy) {
    return Rect{Sub32(r.Left, dx), Sub32(r.Top, dy), Sub32(r.Right, dx), Sub32(r.Bottom, dy)};
}

// Each window a rosette of its own size.
DeskPlan OneRosetteEach(const std::vector<Rect>& windows) {
    DeskPlan plan;
    for (size_t i = 0; i < windows.size(); ++i) {
        const Rect& w = windows[i];
        const Rect whole{0, 0, Sub32(w.Right, w.Left), Sub32(w.Bottom, w.Top)};
        plan.Rosettes.push_back({whole.Right, whole.Bottom, {WindowView{static_cast<int>(i), 0, 0, {whole}, whole}}});
        plan.Drawn.push_back(w);
    }
    return plan;
}

// The view of `rosette` on window `window`, made where there is none yet.
WindowView& ViewOn(PlannedRosette& rosette, int window, int32_t originX, int32_t originY) {
    for (WindowView& v : rosette.Views)
        if (v.Window == window) return v;
    rosette.Views.push_back(WindowView{window, originX, originY, {}, Rect{}});
    return rosette.Views.back();
}

}  // namespace

DeskPlan PlanDesk(const DeskMonitors& monitors, const std::vector<Rect>& windows, MonitorMode mode) {
    const auto reached = [&](const Rect& m) {
        return std::any_of(windows.begin(), windows.end(), [&](const Rect& w) { return !Intersection(m, w).IsEmpty(); });
    };
    // The monitors that a window reaches, and the primary one among them.
    std::vector<Rect> shown;
    int primary = -1;
    for (size_t i = 0; i < monitors.Rects.size(); ++i) {
        if (!reached(monitors.Rects[i])) continue;
        // The primary is re-indexed into `shown`, the list LayOutRosettes gets; an unreached
        // primary leaves -1.
        if (static_cast<int>(i) == monitors.Primary) primary = static_cast<int>(shown.size());
        shown.push_back(monitors.Rects[i]);
    }
    if (primary < 0) return OneRosetteEach(windows);

    DeskPlan plan;
    for (const DeskRosette& r : LayOutRosettes(shown, primary, mode)) {
        PlannedRosette rosette{r.Width, r.Height, {}};
        for (const MonitorView& v : r.Views) {
            const Rect& m = shown[static_cast<size_t>(v.Monitor)];
            plan.Drawn.push_back(m);
            // The rosette's (0, 0) on the virtual screen.
            const int32_t x0 = Sub32(m.Left, v.Left), y0 = Sub32(m.Top, v.Top);
            for (size_t i = 0; i < windows.size(); ++i) {
                const Rect& w = windows[i];
                const Rect part = Intersection(m, w);
                if (part.IsEmpty()) continue;
                // A window spanning two monitors of one rosette reuses its view, so Shown gathers
                // one part per monitor.
                WindowView& view = ViewOn(rosette, static_cast<int>(i), Sub32(x0, w.Left), Sub32(y0, w.Top));
                view.Shown.push_back(Moved(part, w.Left, w.Top));
            }
        }
        for (WindowView& view : rosette.Views)
            view.Area = Moved(BoundingRect(view.Shown), view.OriginX, view.OriginY);
        plan.Rosettes.push_back(std::move(rosette));
    }
    return plan;
}

}  // namespace vireska
