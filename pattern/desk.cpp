#include "desk.h"

#include <algorithm>

#include "numeric.h"

namespace vireska {

MonitorMode MonitorModeOf(int32_t value) {
    return value >= 0 && value <= 2 ? static_cast<MonitorMode>(value) : MonitorMode::EveryMonitor;
}

Rect BoundingRect(const std::vector<Rect>& monitors) {
    if (monitors.empty()) return Rect{};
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
            across.Views.push_back(MonitorView{i, Sub32(m.Left, all.Left), Sub32(m.Top, all.Top)});
        }
        rosettes.push_back(across);
        break;
    }
    }
    return rosettes;
}

}  // namespace vireska
