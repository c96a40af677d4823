// When the drawing pauses: nobody sees a rosette while the display is off,
// while the session is locked or nobody is connected to it, or (the
// wallpaper) while every monitor it draws on is hidden by other programs'
// windows; and while the system saves energy, a wallpaper should not spend a
// laptop's battery. While any reason holds the drawing thread waits; when the
// last one ends it goes on from the same step.
#pragma once
#include <windows.h>

#include <vector>

namespace vireska {

enum PauseReason : unsigned {
    kPauseCovered = 1,           // every monitor drawn on is hidden by other programs' windows
    kPauseDisplayOff = 2,        // the display is off (dimmed still shows)
    kPauseSessionLocked = 4,     // the session is locked
    kPauseNobodyConnected = 8,   // the session is disconnected: another session has the console, or a remote one went
    kPauseBatterySaver = 16,     // battery saver is on
    kPauseEnergySaver = 32,      // energy saver (Windows 11 24H2 on) saves energy
};

// What the system's notification `msg` says of the reasons; true when it was
// one (WM_POWERBROADCAST with a display or energy-saving setting,
// WM_WTSSESSION_CHANGE), with `reasons` brought up to date.
bool UpdatePauses(UINT msg, WPARAM wp, LPARAM lp, unsigned& reasons);

// The system tells `window` of the display's state, and for a wallpaper also
// of energy saving and of the session, for as long as this object lives.
// The system reports each power setting's state when it is registered for;
// the session's, which it does not report, is asked for here and written to
// `reasons` where the system answers (else what `reasons` holds stays).
class PauseNotifications {
public:
    PauseNotifications(HWND window, bool wallpaper, unsigned& reasons);
    ~PauseNotifications();
    PauseNotifications(const PauseNotifications&) = delete;
    PauseNotifications& operator=(const PauseNotifications&) = delete;

private:
    HWND Window = nullptr;
    std::vector<void*> Settings;  // HPOWERNOTIFY
    HMODULE Sessions = nullptr;    // wtsapi32, loaded from the system directory
};

// Whether every monitor of `monitors` (screen rectangles) is hidden by
// windows of other processes that are maximized on it or cover it whole. The
// desktop's own windows and the taskbar do not count, nor does `ownDesktop`
// (the top-level window the caller lives in).
bool HiddenByOthers(const std::vector<RECT>& monitors, HWND ownDesktop);

}  // namespace vireska
