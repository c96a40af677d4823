#include "saver_window.h"

#include "application_window.h"
#include "desk_monitors.h"
#include "drawing_pauses.h"
#include "password.h"
#include "preset_rotation.h"
#include "saver_desk.h"
#include "window_messages.h"
#include "window_names.h"

namespace vireska {

// The saver window's state; the window reaches it through GWLP_USERDATA.
struct SaverForm {
    SaverForm(std::vector<PatternSettings> looks, StorePosition store, PresetRotation* rotation)
        : Runner(std::move(looks)), Store(std::move(store)), Rotation(rotation) {}

    StepRunner Runner;  // the drawing's state; its looks' counters are the resume positions
    StorePosition Store;
    PresetRotation* Rotation;  // the presets' rotation, if any
    SaverDesk Desk;
    // The drawing thread, which waits while the display is off; there from
    // the moment the drawing began until it stops.
    std::unique_ptr<PausableDrawing> Drawing;
    unsigned Told = 0;  // what the system told of the display
    PointerCounter Pointer;
    POINT LastPointer{};  // where the pointer was last seen, on the screen
    bool SystemTaken = false;  // the screen-saver flag set and the pointer hidden
    bool Verifying = false;  // the password is being asked for
    bool RawKeys = false;    // keys come as raw input too (see HearEveryKey)
    bool Stopped = false;    // the drawing has stopped for good: the saver closes
    bool AskedEarly = false;  // asked to close before the drawing began
};

namespace {

SaverForm* FormOf(HWND hwnd) { return reinterpret_cast<SaverForm*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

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
    if (form.Drawing) {
        form.Desk.ForgetRosettes();
        form.Drawing.reset();
    }
    GiveSystemBack(form);
}

// The screen goes back to the user first; storing the position may then
// wait for another process of the program to finish with the settings file.
void CloseSaver(HWND hwnd, SaverForm& form) {
    const std::vector<int32_t> positions = form.Runner.Counters();
    StopDrawing(hwnd, form);
    form.Desk.RemoveMonitorWindows();
    ShowWindow(hwnd, SW_HIDE);
    if (form.Store) form.Store(positions);
    DestroyWindow(hwnd);
}

void CloseRequest(HWND hwnd, SaverForm& form) {
    if (form.Stopped || form.Verifying) return;  // already closing, or asking
    if (!form.Drawing) {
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
// the rosettes that the setting asks for on them; then the drawing thread,
// which the display's state pauses.
void FormShow(HWND hwnd, SaverForm& form) {
    if (form.Drawing) return;
    auto drawing = std::make_unique<PausableDrawing>(PausableDrawing::Role::FullScreen, form.Told);
    form.Desk.Follow(hwnd, CurrentMonitors(), form.Runner);
    drawing->Start(form.Runner);
    drawing->SetPriorityWithoutFineDelay(THREAD_PRIORITY_HIGHEST);
    form.Drawing = std::move(drawing);
    form.Drawing->Listen(hwnd);
    if (form.Rotation && form.Rotation->ChangeMs()) SetTimer(hwnd, kPresetChangeTimer, form.Rotation->ChangeMs(), nullptr);
    if (form.AskedEarly) PostMessageA(hwnd, WM_CLOSE_REQUEST, 0, 0);
}

// Between two steps the rotation's next preset takes over: each area is
// cleared and the preset starts where it was left.
void ChangePreset(SaverForm& form) {
    if (form.Drawing && !form.Stopped && form.Rotation) form.Rotation->ChangeTo(form.Runner, *form.Drawing);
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

// Keys, buttons and pointer movement; whether `msg` was one that is answered
// here, with its result in `result`.
bool TakeInput(HWND hwnd, SaverForm& form, UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
    result = 0;
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Any key, Alt and F10 included; nothing gets its usual effect.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        CloseRequest(hwnd, form);
        return true;
    case WM_INPUT:
        if (KeyGoesDown(lp)) CloseRequest(hwnd, form);
        return false;  // the default handling frees the input
    case WM_MOUSEMOVE:
        if (PointerMoved(hwnd, form, lp) && form.Pointer.Event(SecondOfDay())) CloseRequest(hwnd, form);
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        if (form.Pointer.Event(SecondOfDay())) CloseRequest(hwnd, form);
        return true;
    default:
        return false;
    }
}

// Monitors came or went, or changed their resolution, scale or work area:
// the windows and the rosettes follow, from the same counter.
LRESULT FollowDesk(HWND hwnd, SaverForm& form, UINT msg, WPARAM wp, LPARAM lp) {
    if (form.Drawing) {
        form.Desk.Follow(hwnd, CurrentMonitors(), form.Runner);
        form.Drawing->Follow(form.Runner);  // a look whose monitor came draws, one whose went stops
    }
    // The windows cover the monitors, whatever size a new scale suggests.
    if (msg == WM_DPICHANGED) return 0;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The window's life: made, closed (by the user, from outside, by the end of
// the session) and destroyed; whether `msg` was one of these answered here,
// with its result in `result`.
bool TakeLife(HWND hwnd, SaverForm& form, UINT msg, WPARAM wp, LRESULT& result) {
    result = 0;
    switch (msg) {
    case WM_CREATE:
        TakeSystem(form);
        GetCursorPos(&form.LastPointer);
        return true;
    case WM_CLOSE_REQUEST:
        CloseRequest(hwnd, form);
        return true;
    case WM_QUERYENDSESSION:
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        // Log-off, restart, shut-down: the saver ends as on a key, and its
        // position is kept for the next run.
        if (wp && form.Drawing) CloseSaver(hwnd, form);
        return true;
    case WM_CLOSE:
        // Closed from outside: stop, but store nothing.
        StopDrawing(hwnd, form);
        DestroyWindow(hwnd);
        return true;
    case WM_DESTROY:
        StopDrawing(hwnd, form);
        form.Desk.RemoveMonitorWindows();
        PostQuitMessage(0);
        return true;
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        return false;
    default:
        return false;
    }
}

LRESULT CALLBACK SaverWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTA*>(lp)->lpCreateParams));
    SaverForm* form = FormOf(hwnd);
    if (!form) return DefWindowProcA(hwnd, msg, wp, lp);
    LRESULT result = 0;
    if (TakeInput(hwnd, *form, msg, wp, lp, result) || TakeLife(hwnd, *form, msg, wp, result)) return result;
    if (IsDeskChange(msg, wp)) return FollowDesk(hwnd, *form, msg, wp, lp);
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wp) FormShow(hwnd, *form);
        break;
    case WM_ERASEBKGND:
        return 0;  // never paint over the drawing
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        form->Desk.Repainted(hwnd, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_POWERBROADCAST:
        // The display went off or came back: nobody sees the saver
        // meanwhile, and it goes on from the same step. (It never asks to
        // keep the display on.)
        if (form->Drawing && form->Drawing->Take(msg, wp, lp)) return TRUE;
        break;
    case WM_SETCURSOR:
        SetCursor(nullptr);  // no pointer over the saver
        return TRUE;
    case WM_TIMER:
        if (wp == kPresetChangeTimer) ChangePreset(*form);
        return 0;
    default:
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

FullScreenSaver::FullScreenSaver(std::vector<PatternSettings> looks, StorePosition store, PresetRotation* rotation)
    : Form(std::make_unique<SaverForm>(std::move(looks), std::move(store), rotation)) {}

FullScreenSaver::~FullScreenSaver() {
    if (Window && IsWindow(Window) && FormOf(Window) == Form.get()) DestroyWindow(Window);
}

HWND FullScreenSaver::Create(HWND owner) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = SaverWindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kSaverClass;
    RegisterClassA(&wc);

    Form->RawKeys = owner && !IsWindows95Family() && HearEveryKey(owner, true);
    Window = CreateWindowExA(WS_EX_TOPMOST, kSaverClass, kSaverTitle, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), owner, nullptr, instance, Form.get());
    return Window;
}

}  // namespace vireska
