#include "saver_window.h"

#include <memory>

#include "application_window.h"
#include "desk_monitors.h"
#include "drawing_pauses.h"
#include "gdi_canvas.h"
#include "password.h"
#include "saver_desk.h"
#include "saver_thread.h"
#include "window_names.h"

namespace vireska {

namespace {

struct SaverForm {
    PatternSettings* Settings = nullptr;
    StorePosition Store;
    std::unique_ptr<GdiCanvas> Canvas;
    std::shared_ptr<TSaverThread> Thread;
    PointerCounter Pointer;
    POINT LastPointer{};  // where the pointer was last seen, on the screen
    bool SystemTaken = false;  // the screen-saver flag set and the pointer hidden
    // The drawing waits while the display is off.
    std::unique_ptr<PauseNotifications> Notifications;
    unsigned Pauses = 0;
    bool Verifying = false;  // the password is being asked for
    bool RawKeys = false;    // keys come as raw input too (see HearEveryKey)
    bool Stopped = false;    // the drawing has stopped for good: the saver closes
    bool AskedEarly = false;  // asked to close before the drawing began
};

// Posted to the saver window when it was asked to close while it was being
// shown: the request is taken up once the window stands.
constexpr UINT WM_CLOSE_REQUEST = WM_APP + 30;

// The process has one saver window, and this is its state.
SaverForm TheForm;

void ScreenSaverRunning(bool running) {
    UINT previous = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

int32_t SecondOfDay() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return (t.wHour * 60 + t.wMinute) * 60 + t.wSecond;
}

// While the window exists the system knows a saver runs, and the pointer is hidden.
void TakeSystem(SaverForm& form) {
    ScreenSaverRunning(true);
    ShowCursor(FALSE);
    form.SystemTaken = true;
}

void GiveSystemBack(SaverForm& form) {
    if (!form.SystemTaken) return;
    form.SystemTaken = false;
    ScreenSaverRunning(false);
    ShowCursor(TRUE);
}

// Every key the keyboard sends while the saver runs reaches the saver window
// as raw input too, whichever window has the keyboard focus: a window of
// another program that came to the front, the one that had it when the saver
// started and kept it until the saver window was active, the application
// window. The system sends it to the application window (which hands it on
// to the saver window) from before the saver window is made, so that no key
// from its first moment on goes unheard. (A key that comes both ways asks
// once: the first closes the saver. The Windows 95 family, whose password
// dialog takes the keys while it asks, has no raw input.)
bool HearEveryKey(HWND target, bool hear) {
    RAWINPUTDEVICE keyboard{0x01, 0x06, hear ? DWORD{RIDEV_INPUTSINK} : DWORD{RIDEV_REMOVE}, hear ? target : nullptr};
    return RegisterRawInputDevices(&keyboard, 1, sizeof keyboard) != FALSE;
}

// Stops the drawing and gives the system its state back.
void StopDrawing(HWND hwnd, SaverForm& form) {
    form.Stopped = true;
    if (form.RawKeys) HearEveryKey(hwnd, false);
    form.RawKeys = false;
    form.Notifications.reset();
    if (form.Thread) {
        ForgetRosettes();
        form.Thread->Terminate();
        form.Thread.reset();
    }
    GiveSystemBack(form);
}

// The screen goes back to the user first; storing the position may then
// wait for another process of the program to finish with the settings file.
void CloseSaver(HWND hwnd, SaverForm& form) {
    const int32_t position = form.Settings->StepCounter;
    StopDrawing(hwnd, form);
    RemoveMonitorWindows();
    ShowWindow(hwnd, SW_HIDE);
    if (form.Store) form.Store(position);
    DestroyWindow(hwnd);
}

void CloseRequest(HWND hwnd, SaverForm& form) {
    if (form.Stopped || form.Verifying) return;  // already closing, or asking
    if (!form.Thread) {
        // A key while the window is being shown (on a desk of several
        // monitors, while its windows there are being placed).
        form.AskedEarly = true;
        return;
    }
    form.Verifying = true;
    const bool mayClose = VerifyPassword(hwnd);
    form.Verifying = false;
    if (mayClose) CloseSaver(hwnd, form);
}

// Whether raw input `lp` is a key going down.
bool KeyGoesDown(LPARAM lp) {
    RAWINPUT input;
    UINT size = sizeof input;
    return GetRawInputData(reinterpret_cast<HRAWINPUT>(lp), RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) !=
               static_cast<UINT>(-1) &&
           input.header.dwType == RIM_TYPEKEYBOARD && !(input.data.keyboard.Flags & RI_KEY_BREAK);
}

// The saver window on the primary monitor, a window on every other one, and
// the rosettes that the setting asks for on them.
void PlaceOnDesk(HWND hwnd, SaverForm& form, StepRunner& runner) {
    PlaceSaverDesk(hwnd, form.Canvas.get(), CurrentMonitors(), &runner, form.Settings->Monitors);
}

void FormShow(HWND hwnd, SaverForm& form) {
    if (form.Thread) return;
    form.Thread = TSaverThread::Create(*form.Settings, [&](StepRunner& runner) { PlaceOnDesk(hwnd, form, runner); });
    if (form.Settings->FineDelay == 0) form.Thread->SetPriority(THREAD_PRIORITY_HIGHEST);
    form.Notifications = std::make_unique<PauseNotifications>(hwnd, false, form.Pauses);
    if (form.AskedEarly) PostMessageA(hwnd, WM_CLOSE_REQUEST, 0, 0);
}

// The display went off or came back: nobody sees the saver meanwhile, and it
// goes on from the same step. (It never asks to keep the display on.)
void DisplayState(SaverForm& form) {
    if (!form.Thread) return;
    if (form.Pauses & kPauseDisplayOff)
        form.Thread->Pause();
    else
        form.Thread->Resume();
}

// A pointer move counts only where the pointer really moved: the system
// reports one to a window shown, moved or placed under a still pointer.
bool PointerMoved(HWND hwnd, SaverForm& form, LPARAM lp) {
    POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ClientToScreen(hwnd, &at);
    if (at.x == form.LastPointer.x && at.y == form.LastPointer.y) return false;
    form.LastPointer = at;
    return true;
}

LRESULT CALLBACK SaverWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    SaverForm* form = &TheForm;
    switch (msg) {
    case WM_CREATE:
        TakeSystem(*form);
        form->Canvas = std::make_unique<GdiCanvas>(GetDC(hwnd));
        GetCursorPos(&form->LastPointer);
        return 0;
    case WM_CLOSE_REQUEST:
        CloseRequest(hwnd, *form);
        return 0;
    case WM_SHOWWINDOW:
        if (wp) FormShow(hwnd, *form);
        break;
    case WM_ERASEBKGND:
        return 0;  // never paint over the drawing
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        Repainted(hwnd, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_POWERBROADCAST:
        if (UpdatePauses(msg, wp, lp, form->Pauses)) {
            DisplayState(*form);
            return TRUE;
        }
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // Log-off, restart, shut-down: the saver ends as on a key, and its
        // position is kept for the next run.
        if (wp && form->Thread) CloseSaver(hwnd, *form);
        return 0;
    case WM_SETCURSOR:
        SetCursor(nullptr);  // no pointer over the saver
        return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Any key, Alt and F10 included; nothing gets its usual effect.
        CloseRequest(hwnd, *form);
        return 0;
    case WM_INPUT:
        if (KeyGoesDown(lp)) CloseRequest(hwnd, *form);
        break;  // the default handling frees the input
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        CloseRequest(hwnd, *form);
        return 0;
    case WM_MOUSEMOVE:
        if (PointerMoved(hwnd, *form, lp) && form->Pointer.Event(SecondOfDay())) CloseRequest(hwnd, *form);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        if (form->Pointer.Event(SecondOfDay())) CloseRequest(hwnd, *form);
        return 0;
    case WM_CLOSE:
        // Closed from outside: stop, but store nothing.
        StopDrawing(hwnd, *form);
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        StopDrawing(hwnd, *form);
        RemoveMonitorWindows();
        form->Canvas.reset();
        PostQuitMessage(0);
        return 0;
    default:
        // Monitors came or went, or changed their resolution, scale or work
        // area: the windows and the rosettes follow, from the same counter.
        if (!IsDeskChange(msg, wp)) break;
        if (form->Thread) PlaceOnDesk(hwnd, *form, form->Thread->Rosettes());
        // The windows cover the monitors, whatever size a new scale suggests.
        if (msg == 0x02E0 /* WM_DPICHANGED */) return 0;
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

bool PointerCounter::Event(int32_t second) {
    if (second != MoveSecond) MoveCount = 0;
    MoveSecond = second;
    ++MoveCount;
    return MoveCount > 3;
}

HWND CreateSaverWindow(HWND owner, PatternSettings& settings, StorePosition store) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = SaverWindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kSaverClass;
    RegisterClassA(&wc);

    TheForm.Settings = &settings;
    TheForm.Store = std::move(store);
    TheForm.RawKeys = owner && !IsWindows95Family() && HearEveryKey(owner, true);
    return CreateWindowExA(WS_EX_TOPMOST, kSaverClass, kSaverTitle, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN), owner, nullptr, instance, nullptr);
}

}  // namespace vireska
