#include "saver_desk.h"

#include <memory>
#include <vector>

#include "gdi_canvas.h"

namespace vireska {

namespace {

constexpr char kMonitorWindowClass[] = "VireskaMonitorWindow";
// Repaint areas this high or higher are not cleared.
constexpr int32_t kRepaintLimit = 470;

// A window of the desk: the saver window or one on another monitor, and what
// it shows of a rosette: its client (0, 0) is the rosette's (Left, Top).
struct DeskWindow {
    HWND Window = nullptr;
    Canvas* Target = nullptr;
    std::unique_ptr<GdiCanvas> Own;  // the canvas of a window on another monitor
    bool Shows = false;
    int32_t Left = 0, Top = 0;
};

// The process has one saver, and this is its desk.
struct Desk {
    HWND Saver = nullptr;
    DeskWindow Primary;
    std::vector<DeskWindow> Others;  // in the order of the other monitors
    DeskMonitors Monitors;
    StepRunner* Runner = nullptr;
};
Desk TheDesk;

DeskWindow* WindowOf(HWND w) {
    if (w == TheDesk.Primary.Window) return &TheDesk.Primary;
    for (DeskWindow& d : TheDesk.Others)
        if (d.Window == w) return &d;
    return nullptr;
}

LRESULT CALLBACK MonitorWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN: {
        // The saver's own rules decide, with the pointer where it is over the saver window.
        POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (TheDesk.Saver) {
            MapWindowPoints(hwnd, TheDesk.Saver, &at, 1);
            SendMessageA(TheDesk.Saver, msg, wp, MAKELPARAM(at.x, at.y));
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CLOSE:
        // The same close request; closed from outside, the saver closes.
        if (TheDesk.Saver) SendMessageA(TheDesk.Saver, msg, wp, lp);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;  // the keyboard stays with the saver window
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    case WM_ERASEBKGND:
        if (ShowsRosette(hwnd)) return 0;  // never paint over the drawing
        break;
    case WM_PAINT:
        if (ShowsRosette(hwnd)) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            Repainted(hwnd, ps.rcPaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Windows on `others`, made, moved or destroyed as needed; the canvases of
// those that were made or had to move, whose pictures are gone, are added
// to `lost`.
void PlaceOtherWindows(HWND saver, HWND owner, const std::vector<Rect>& others, std::vector<Canvas*>& lost) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = MonitorWindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kMonitorWindowClass;
    RegisterClassA(&wc);  // fails harmlessly when the windows are made again

    std::vector<DeskWindow>& windows = TheDesk.Others;
    while (windows.size() > others.size()) {
        HWND w = windows.back().Window;
        // No step may draw on a window that goes.
        if (TheDesk.Runner) TheDesk.Runner->Forget(windows.back().Target);
        windows.pop_back();  // its canvas goes before its window
        DestroyWindow(w);
    }
    for (size_t i = 0; i < others.size(); ++i) {
        const Rect& r = others[i];
        if (i == windows.size()) {
            HWND w = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMonitorWindowClass, "",
                                     WS_POPUP, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, owner, nullptr,
                                     instance, nullptr);
            if (!w) break;
            DeskWindow d;
            d.Window = w;
            d.Own = std::make_unique<GdiCanvas>(GetDC(w));
            d.Target = d.Own.get();
            windows.push_back(std::move(d));
            lost.push_back(windows.back().Target);
        }
        RECT now{};
        GetWindowRect(windows[i].Window, &now);
        if (ToRect(now) != r) lost.push_back(windows[i].Target);
        SetWindowPos(windows[i].Window, saver, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

// Puts the rosettes of `mode` onto the windows; those of windows in `lost`
// start anew, the others go on as they are.
void LayOut(MonitorMode mode, const std::vector<Canvas*>& lost) {
    Desk& d = TheDesk;
    const std::vector<Rect>& rects = d.Monitors.Rects;
    // Monitor i's window: the saver window on the primary, the others in their order.
    std::vector<DeskWindow*> windowOf;
    for (size_t i = 0, other = 0; i < rects.size(); ++i)
        windowOf.push_back(static_cast<int>(i) == d.Monitors.Primary ? &d.Primary
                           : other < d.Others.size()                 ? &d.Others[other++]
                                                                     : nullptr);
    d.Primary.Shows = false;
    for (DeskWindow& w : d.Others) w.Shows = false;
    std::vector<StepRunner::Layout> rosettes;
    for (const DeskRosette& r : LayOutRosettes(rects, d.Monitors.Primary, mode)) {
        std::vector<StepRunner::View> views;
        for (const MonitorView& v : r.Views) {
            DeskWindow* w = windowOf[static_cast<size_t>(v.Monitor)];
            if (!w) continue;
            const Rect& m = rects[static_cast<size_t>(v.Monitor)];
            w->Shows = true;
            w->Left = v.Left, w->Top = v.Top;
            // The rosette's (Left, Top) at the window's top-left pixel.
            SetViewportOrgEx(GetDC(w->Window), -v.Left, -v.Top, nullptr);
            views.push_back({w->Target, Rect{v.Left, v.Top, v.Left + (m.Right - m.Left), v.Top + (m.Bottom - m.Top)}});
        }
        if (!views.empty()) rosettes.push_back({r.Width, r.Height, views});
    }
    d.Runner->LayOut(std::move(rosettes), lost);
    // A window that shows no rosette is black.
    for (DeskWindow& w : d.Others)
        if (!w.Shows) InvalidateRect(w.Window, nullptr, TRUE);
}

}  // namespace

void PlaceSaverDesk(HWND saver, Canvas* saverCanvas, const DeskMonitors& monitors, StepRunner* runner,
                    MonitorMode mode) {
    Desk& d = TheDesk;
    // A runner of an earlier drawing thread draws no more.
    if (d.Runner && runner != d.Runner) d.Runner->ClearRosettes();
    d.Saver = saver;
    d.Primary.Window = saver;
    d.Primary.Target = saverCanvas;
    d.Runner = runner;
    d.Monitors = monitors;
    // A window that was made or had to move has lost its picture: its
    // rosettes start anew; the others go on as they are.
    std::vector<Canvas*> lost;
    const Rect& primary = monitors.Rects[static_cast<size_t>(monitors.Primary)];
    RECT now{};
    GetWindowRect(saver, &now);
    if (ToRect(now) != primary) {
        SetWindowPos(saver, nullptr, primary.Left, primary.Top, primary.Right - primary.Left,
                     primary.Bottom - primary.Top, SWP_NOZORDER | SWP_NOACTIVATE);
        lost.push_back(saverCanvas);
    }
    std::vector<Rect> others;
    for (size_t i = 0; i < monitors.Rects.size(); ++i)
        if (static_cast<int>(i) != monitors.Primary) others.push_back(monitors.Rects[i]);
    PlaceOtherWindows(saver, GetWindow(saver, GW_OWNER), others, lost);
    if (runner) LayOut(mode, lost);
}

void ForgetRosettes() {
    Desk& d = TheDesk;
    if (d.Runner) d.Runner->ClearRosettes();
    d.Runner = nullptr;
}

bool ShowsRosette(HWND window) {
    const DeskWindow* w = WindowOf(window);
    return w && w->Shows && TheDesk.Runner;
}

void Repainted(HWND window, const RECT& clip) {
    const DeskWindow* w = WindowOf(window);
    if (!w || !w->Shows || !TheDesk.Runner || clip.bottom - clip.top >= kRepaintLimit) return;
    TheDesk.Runner->SetRepaintRect(
        w->Target, Rect{clip.left + w->Left, clip.top + w->Top, clip.right + w->Left, clip.bottom + w->Top});
}

void RemoveMonitorWindows() {
    Desk& d = TheDesk;
    ForgetRosettes();
    while (!d.Others.empty()) {
        HWND w = d.Others.back().Window;
        d.Others.pop_back();
        DestroyWindow(w);
    }
    d.Saver = nullptr;
    d.Primary = DeskWindow{};
}

}  // namespace vireska
