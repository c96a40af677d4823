/*
 * Each monitor the system enumerates appends its rectangle to the DeskMonitors passed through
 * LPARAM; the primary's index is taken before the push, so it matches its position.
 */
#include "desk_monitors.h"

namespace vireska {

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM desk) {
    auto* d = reinterpret_cast<DeskMonitors*>(desk);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    if (info.dwFlags & MONITORINFOF_PRIMARY) d->Primary = static_cast<int>(d->Rects.size());
    d->Rects.push_back(ToRect(info.rcMonitor));
    return TRUE;
}

}  // namespace

DeskMonitors CurrentMonitors() {
    DeskMonitors desk;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&desk));
    // With no monitor reported, the desk is one primary monitor of the primary screen's size at
    // (0, 0).
    if (desk.Rects.empty()) {
        desk.Rects.push_back(Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
        desk.Primary = 0;
    }
    return desk;
}

}  // namespace vireska
