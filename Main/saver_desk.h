// The full-screen saver on the desk: the saver window on the primary monitor
// and a window of the saver's process on every other monitor (borderless,
// topmost just below the saver window, owned by the application window, never
// activated, without a pointer), which takes the saver's input: a key, a
// button or pointer movement over any monitor counts as over the saver window
// itself. The setting "Monitors" decides which windows show a rosette or their
// part of one (the saver window always does); the others are black.
#pragma once
#include <windows.h>

#include <vector>

#include "desk_views.h"
#include "pattern.h"

namespace vireska {

class SaverDesk {
public:
    SaverDesk() = default;
    // The windows on the other monitors go.
    ~SaverDesk();
    SaverDesk(const SaverDesk&) = delete;
    SaverDesk& operator=(const SaverDesk&) = delete;

    // Follows the desk: places the saver window `saver` on the primary
    // monitor of `monitors` and a window on each other monitor (windows there
    // are already move, only missing ones are made and only left-over ones
    // go), and puts the rosettes of `runner` (in the mode of its settings)
    // onto them: a rosette whose window had to be made or moved, or whose
    // monitor changed, starts anew (cleared, its ring empty, going on from
    // the same counter); the others go on as they are. The runner is the
    // caller's and is drawn on until ForgetRosettes.
    void Follow(HWND saver, const DeskMonitors& monitors, StepRunner& runner);
    // The drawing has stopped: the rosettes are forgotten, every window shows black.
    void ForgetRosettes();
    // Window `window` of the desk was asked to repaint `clip` (client
    // coordinates): the rosette it shows clears that area at its next step,
    // when it is less than 470 pixels high; a taller area is left as it is.
    void Repainted(HWND window, const RECT& clip);
    // Whether `window` shows a rosette (and so must never be erased by the system).
    bool ShowsRosette(HWND window) const;
    // The windows on the other monitors go.
    void RemoveMonitorWindows();
    // The saver window, which takes the input over every monitor (0 once the desk is gone).
    HWND SaverWindow() const { return Saver; }

private:
    std::vector<DeskViews::Window> PlaceOtherWindows(const std::vector<Rect>& others);

    HWND Saver = nullptr;
    std::vector<HWND> Others;  // in the order of the other monitors
    StepRunner* Runner = nullptr;  // while the drawing goes on
    DeskViews Views;
};

}  // namespace vireska
