// Where the rosette goes on a desk of several monitors: the setting
// "Monitors" picks one rosette on the primary monitor, one on every monitor,
// or one across all of them, of which each monitor shows its part.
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

}  // namespace vireska
