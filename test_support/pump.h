// Waiting in the Windows tests and benches: a thread that owns windows keeps
// serving its messages while it waits (its windows answer, the drawing
// thread's step requests are served), and a wait ends on the effect it waits
// for, with a bound after which the effect counts as missing.
#pragma once
#include <windows.h>

namespace vireska::test {

// Serves the messages waiting for this thread.
inline void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Serves this thread's messages for `ms` (0: those waiting now). Only for a
// bound on something that must not happen, or a time that a rule names.
inline void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        PumpMessages();
        if (ms) Sleep(5);
    } while (GetTickCount() - start < ms);
}

// Looks at `ready` until it holds or `ms` pass, serving this thread's
// messages between looks; whether it held.
template <typename Ready>
bool WaitUntil(Ready ready, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (ready()) return true;
        if (GetTickCount() - start >= ms) return false;
        PumpFor(20);
    }
}

}  // namespace vireska::test
