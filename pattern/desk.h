// Where the rosette goes on a desk of several monitors: the setting
// "Monitors" picks one rosette on the primary monitor, one on every monitor,
// or one across all of them, of which each monitor shows its part; and the
// plan of a desk, which says what each of the windows that cover it shows.
#pragma once
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace vireska {

enum class MonitorMode : int32_t {
    PrimaryOnly = 0,   // the rosette on the primary monitor, every other monitor black
    EveryMonitor = 1,  // each monitor its own rosette, at its own size, centred on it
    AcrossAll = 2,     // one rosette of the size of the rectangle that bounds all monitors
};
// What the settings file's value stands for: 0, 1 and 2; anything else is 1.
MonitorMode MonitorModeOf(int32_t value);

// The monitors of a desk, each a rectangle on the virtual screen, and which
// of them is the primary one.
struct DeskMonitors {
    std::vector<Rect> Rects;  // in the system's order
    int Primary = 0;
    friend bool operator==(const DeskMonitors& a, const DeskMonitors& b) {
        return a.Primary == b.Primary && a.Rects == b.Rects;
    }
    friend bool operator!=(const DeskMonitors& a, const DeskMonitors& b) { return !(a == b); }
};

// One monitor that shows a rosette: the monitor's index, and where on the
// rosette that monitor's top-left pixel lies. The monitor shows the part of
// the rosette from there, of the monitor's size.
struct MonitorView {
    int Monitor = 0;
    int32_t Left = 0, Top = 0;
};

// A rosette of its own size and the monitors that show it.
struct DeskRosette {
    int32_t Width = 0, Height = 0;
    std::vector<MonitorView> Views;
};

// The rosettes for the monitors `monitors` (their rectangles on the desk;
// `primary` is the index of the primary one) in `mode`. With one monitor,
// every mode gives one rosette of that monitor's size.
std::vector<DeskRosette> LayOutRosettes(const std::vector<Rect>& monitors, int primary, MonitorMode mode);

// The rectangle that bounds all of `monitors`.
Rect BoundingRect(const std::vector<Rect>& monitors);

// What one window shows of a rosette, in the window's coordinates (its
// client area's top-left pixel is 0, 0).
struct WindowView {
    int Window = 0;                    // the window's index in the windows planned for
    int32_t OriginX = 0, OriginY = 0;  // where the rosette's (0, 0) lies
    std::vector<Rect> Shown;           // the parts of the window that show the rosette: its monitors there
    Rect Area;  // what the window shows of the rosette, in the rosette's coordinates: the rectangle that bounds Shown
    friend bool operator==(const WindowView& a, const WindowView& b) {
        return a.Window == b.Window && a.OriginX == b.OriginX && a.OriginY == b.OriginY && a.Shown == b.Shown &&
               a.Area == b.Area;
    }
};

// A rosette of the plan: its size and the windows that show it.
struct PlannedRosette {
    int32_t Width = 0, Height = 0;
    std::vector<WindowView> Views;
};

// What the windows of a desk show.
struct DeskPlan {
    std::vector<PlannedRosette> Rosettes;
    // On the virtual screen: each monitor that shows a rosette (all of it,
    // also where a window reaches only part of it); where the plan does
    // without the monitors, each window.
    std::vector<Rect> Drawn;
};

// The plan for windows whose client areas lie at `windows` on the virtual
// screen, on the desk of `monitors`, in `mode`. The monitors that a window
// reaches are laid out as LayOutRosettes does, and each window shows its
// part of every rosette on those monitors, in one view per rosette. Where
// no window reaches the primary monitor, or there are no monitors (a
// preview, which draws one rosette whatever the desk), each window shows a
// rosette of its own size over the whole of it.
DeskPlan PlanDesk(const DeskMonitors& monitors, const std::vector<Rect>& windows, MonitorMode mode);

}  // namespace vireska
