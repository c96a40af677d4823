// The desk as the system reports it: its monitors, each a rectangle on the
// virtual screen, and which of them is the primary one.
#pragma once
#include <windows.h>

#include <vector>

#include "canvas.h"

namespace vireska {

struct DeskMonitors {
    std::vector<Rect> Rects;  // in the system's order
    int Primary = 0;
    friend bool operator==(const DeskMonitors& a, const DeskMonitors& b) {
        return a.Primary == b.Primary && a.Rects == b.Rects;
    }
    friend bool operator!=(const DeskMonitors& a, const DeskMonitors& b) { return !(a == b); }
};

// The monitors there are now; with none reported, the primary screen.
DeskMonitors CurrentMonitors();

inline RECT ToRECT(const Rect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
inline Rect ToRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace vireska
