#include "saver_desk.h"

#include "desk_monitors.h"

namespace vireska {

namespace {

constexpr char kMonitorWindowClass[] = "VireskaMonitorWindow";
// Repaint areas this high or higher are not cleared.
constexpr int32_t kRepaintLimit = 470;

SaverDesk* DeskOf(HWND monitorWindow) {
    return reinterpret_cast<SaverDesk*>(GetWindowLongPtrA(monitorWindow, GWLP_USERDATA));
}

// Input over a monitor window is the saver window's: the saver's own rules
// decide, with the pointer where it is over the saver window. Closed from
// outside, the saver closes.
void HandOnToSaver(HWND hwnd, HWND saver, UINT msg, WPARAM wp, LPARAM lp) {
    if (!saver) return;
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        MapWindowPoints(hwnd, saver, &at, 1);
        lp = MAKELPARAM(at.x, at.y);
    }
    SendMessageA(saver, msg, wp, lp);
}

LRESULT CALLBACK MonitorWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    SaverDesk* desk = DeskOf(hwnd);
    if (!desk) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CLOSE:
        HandOnToSaver(hwnd, desk->SaverWindow(), msg, wp, lp);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;  // the keyboard stays with the saver window
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    case WM_ERASEBKGND:
        if (desk->ShowsRosette(hwnd)) return 0;  // never paint over the drawing
        break;
    case WM_PAINT:
        if (desk->ShowsRosette(hwnd)) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            desk->Repainted(hwnd, ps.rcPaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

SaverDesk::~SaverDesk() { RemoveMonitorWindows(); }

// Windows on `others`, made, moved or destroyed as needed; those that were
// made or had to move have lost their pictures.
std::vector<DeskViews::Window> SaverDesk::PlaceOtherWindows(const std::vector<Rect>& others) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = MonitorWindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kMonitorWindowClass;
    RegisterClassA(&wc);  // fails harmlessly when the windows are made again

    while (Others.size() > others.size()) {
        // No step may draw on a window that goes.
        if (Runner) Views.Forget(Others.back(), *Runner);
        DestroyWindow(Others.back());
        Others.pop_back();
    }
    std::vector<DeskViews::Window> placed;
    for (size_t i = 0; i < others.size(); ++i) {
        const Rect& r = others[i];
        bool lost = false;
        if (i == Others.size()) {
            HWND w = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMonitorWindowClass, "",
                                     WS_POPUP, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top,
                                     GetWindow(Saver, GW_OWNER), nullptr, instance, nullptr);
            if (!w) break;
            SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            Others.push_back(w);
            lost = true;
        }
        RECT now{};
        GetWindowRect(Others[i], &now);
        lost |= ToRect(now) != r;
        SetWindowPos(Others[i], Saver, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        placed.push_back({Others[i], r, lost});
    }
    return placed;
}

void SaverDesk::Follow(HWND saver, const DeskMonitors& monitors, StepRunner& runner) {
    // A runner of an earlier drawing draws no more.
    if (Runner && Runner != &runner) ForgetRosettes();
    Saver = saver;
    Runner = &runner;
    // A window that was made or had to move has lost its picture: its
    // rosettes start anew; the others go on as they are.
    const Rect& primary = monitors.Rects[static_cast<size_t>(monitors.Primary)];
    RECT now{};
    GetWindowRect(saver, &now);
    const bool saverLost = ToRect(now) != primary;
    if (saverLost)
        SetWindowPos(saver, nullptr, primary.Left, primary.Top, primary.Right - primary.Left,
                     primary.Bottom - primary.Top, SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<Rect> others;
    for (size_t i = 0; i < monitors.Rects.size(); ++i)
        if (static_cast<int>(i) != monitors.Primary) others.push_back(monitors.Rects[i]);
    const std::vector<DeskViews::Window> placed = PlaceOtherWindows(others);
    // Monitor i's window: the saver window on the primary, the others in
    // their order (0 for one that could not be made).
    std::vector<DeskViews::Window> windows;
    for (size_t i = 0, other = 0; i < monitors.Rects.size(); ++i) {
        if (static_cast<int>(i) == monitors.Primary)
            windows.push_back({saver, primary, saverLost});
        else
            windows.push_back(other < placed.size() ? placed[other++] : DeskViews::Window{nullptr, monitors.Rects[i], false});
    }
    Views.Follow(monitors, windows, runner.Settings().Monitors, runner);
    // A window that shows no rosette is black.
    for (HWND w : Others)
        if (!Views.On(w)) InvalidateRect(w, nullptr, TRUE);
}

void SaverDesk::ForgetRosettes() {
    if (Runner) Views.Clear(*Runner);
    Runner = nullptr;
}

bool SaverDesk::ShowsRosette(HWND window) const { return Runner && Views.On(window); }

void SaverDesk::Repainted(HWND window, const RECT& clip) {
    const DeskViews::View* v = Views.On(window);
    if (!v || !Runner || clip.bottom - clip.top >= kRepaintLimit) return;
    // The window's (0, 0) is the rosette's (-origin).
    const int32_t dx = v->Plan.OriginX, dy = v->Plan.OriginY;
    Runner->SetRepaintRect(v->Canvas.get(), Rect{clip.left - dx, clip.top - dy, clip.right - dx, clip.bottom - dy});
}

void SaverDesk::RemoveMonitorWindows() {
    ForgetRosettes();
    while (!Others.empty()) {
        DestroyWindow(Others.back());
        Others.pop_back();
    }
    Saver = nullptr;
}

}  // namespace vireska
