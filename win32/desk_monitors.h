// The desk as the system reports it: its monitors, each a rectangle on the
// virtual screen, and which of them is the primary one; and the platform's
// rectangles as the plan of the desk has them.
#pragma once
#include <windows.h>

#include "desk.h"

namespace vireska {

// The monitors there are now; with none reported, the primary screen.
DeskMonitors CurrentMonitors();

inline RECT ToRECT(const Rect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
inline Rect ToRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace vireska
