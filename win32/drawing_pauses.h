// When the drawing pauses: nobody sees a rosette while the display is off,
// while the session is locked or nobody is connected to it, or (the
// wallpaper) while every monitor it draws on is hidden by other programs'
// windows; and while the system saves energy, a wallpaper should not spend a
// laptop's battery. While any reason holds the drawing thread waits; when the
// last one ends it goes on from the same step.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "saver_thread.h"
#include "system_library.h"

namespace vireska {

enum PauseReason : unsigned {
    kPauseCovered = 1,           // every monitor drawn on is hidden by other programs' windows
    kPauseDisplayOff = 2,        // the display is off (dimmed still shows)
    kPauseSessionLocked = 4,     // the session is locked
    kPauseNobodyConnected = 8,   // the session is disconnected: another session has the console, or a remote one went
    kPauseBatterySaver = 16,     // battery saver is on
    kPauseEnergySaver = 32,      // energy saver (Windows 11 24H2 on) saves energy
};

// The drawing thread of a role, and the reasons for which it waits. The
// full-screen saver follows the display alone; the wallpaper also energy
// saving, the session and other programs' windows; a preview, which is seen
// only with the window it lives in, none.
class PausableDrawing {
public:
    enum class Role { FullScreen, Wallpaper, Preview };

    // `told` keeps the reasons that the system told of: the caller's, they
    // may outlive this object (a session stays locked while the shell
    // restarts).
    PausableDrawing(Role role, unsigned& told);
    // Stops, as Stop does.
    ~PausableDrawing();
    PausableDrawing(const PausableDrawing&) = delete;
    PausableDrawing& operator=(const PausableDrawing&) = delete;

    // The system tells `window` of the reasons that the role follows, for
    // as long as this object lives (once). It reports each power setting's
    // state when it is registered for; the session's, which it does not
    // report, is asked for here: what the system does not answer stays as
    // `told` has it.
    void Listen(HWND window);
    // Starts a drawing thread for each look of `runner` that has a canvas
    // (see TSaverThread::Create), each at its look's pace: where a reason
    // holds already, they ask for not one step until the last one goes.
    void Start(StepRunner& runner);
    // After the runner's rosettes were laid out anew (the desk changed): a
    // look that a layout gave a canvas starts drawing, whenever that is, and
    // one that lost its canvas stops. The others go on as they are.
    void Follow(StepRunner& runner);
    // The threads of the looks that pace without the fine delay run at
    // `priority`, also those of a later Start.
    void SetPriorityWithoutFineDelay(int priority);
    // The thread is asked to stop (see TSaverThread::Terminate) and the
    // system's notifications end.
    void Stop();
    // A notification of the system (WM_POWERBROADCAST with a display or
    // energy-saving setting, WM_WTSSESSION_CHANGE): true when it was one,
    // with the reasons brought up to date and the thread paused or resumed.
    bool Take(UINT msg, WPARAM wp, LPARAM lp);
    // Whether other programs' windows now hide every monitor drawn on.
    void SetCovered(bool covered);
    // Whether the drawing waits.
    bool Paused() const;

private:
    void Apply();

    HWND Window = nullptr;
    Role Use;
    unsigned& Told;
    bool Covered = false;
    // One for each look of the runner the drawing was started with; none
    // for a look without a canvas.
    std::vector<std::shared_ptr<TSaverThread>> Threads;
    bool Started = false;
    std::optional<int> UnbusyPriority;  // of the threads without the fine delay
    std::vector<void*> Settings;          // HPOWERNOTIFY
    std::optional<SystemLibrary> Sessions;  // wtsapi32, while the session's changes are told
};

// What hides the desktop: whether windows of other processes hide every
// monitor of a list; and, for as long as this object lives, the message
// WM_OTHER_WINDOWS_CHANGED posted to the thread that made it whenever other
// programs' windows come to the front, move, are minimized, restored, shown
// or hidden (many in a burst).
class CoveringWindows {
public:
    CoveringWindows();
    ~CoveringWindows();
    CoveringWindows(const CoveringWindows&) = delete;
    CoveringWindows& operator=(const CoveringWindows&) = delete;

    // Whether every monitor of `monitors` (screen rectangles) is hidden by
    // windows of other processes that are maximized on it or cover it whole.
    // The desktop's own windows and the taskbar do not count, nor does
    // `ownDesktop` (the top-level window the caller lives in), nor windows
    // that are minimized, hidden, click-through or cloaked.
    bool HideAll(const std::vector<RECT>& monitors, HWND ownDesktop) const;

private:
    std::vector<HWINEVENTHOOK> Hooks;
    SystemLibrary Dwm{"dwmapi.dll"};  // whether a window is cloaked
};

}  // namespace vireska
