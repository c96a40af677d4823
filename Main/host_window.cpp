#include "host_window.h"

#include <memory>

#include "desktop_windows.h"
#include "gdi_canvas.h"
#include "saver_thread.h"
#include "window_names.h"

namespace vireska {

namespace {


// The drawing thread and the host area, for the window procedure.
std::shared_ptr<TSaverThread> HostThread;
Rect HostRect;
// The part of the host that the rosette is drawn on, in the host's client
// coordinates; the whole host, except for a wallpaper over several monitors.
RECT DrawnPart;
bool DrawnPartIsAll = true;

// The parent can go without the host hearing of it: when the process that
// owns the parent ends, the host (or what is left of it) may stay behind,
// drawing for nobody. A look twice a second, by a timer of the thread (a
// timer of the window would go with the window), ends the role then.
constexpr UINT kParentCheckMs = 500;

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE:
    case WM_DESTROY:
        // WM_CLOSE and the WM_DESTROY that follows both post a quit; the loop ends at the first.
        PostMessageA(hwnd, WM_QUIT, 0, 0);
        break;
    case WM_PAINT:
        // Every repaint clears the whole drawing area at the next step.
        if (HostThread) HostThread->SetRepaintRect(HostRect);
        if (!DrawnPartIsAll) {
            // What lies beyond the drawing area is black at once.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            ExcludeClipRect(dc, DrawnPart.left, DrawnPart.top, DrawnPart.right, DrawnPart.bottom);
            FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The primary monitor's part of the host, in its client coordinates: the
// desktop spans every monitor, and the rosette belongs in the middle of the
// one with the taskbar. With one monitor, or when the host does not reach
// the primary monitor, that is the whole host.
RECT PrimaryPart(HWND host) {
    RECT client{};
    GetClientRect(host, &client);
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    if (!GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary)) return client;
    RECT part = primary.rcMonitor;
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&part), 2);
    RECT inside{};
    return IntersectRect(&inside, &part, &client) ? inside : client;
}

// The desktop shows its own wallpaper and icons again where the rosette was.
void RepaintDesktop(HWND parentWindow) {
    const UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
    if (IsWindow(parentWindow)) RedrawWindow(parentWindow, nullptr, nullptr, all);
    // Behind the icons, the icons themselves were drawn over the rosette.
    HWND icons = DesktopIconList();
    if (icons && icons != parentWindow) RedrawWindow(icons, nullptr, nullptr, all);
}

}  // namespace

void RunHostWindow(HWND parentWindow, PatternSettings& settings, HostUse use) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kHostClass;  // no cursor, no background brush: nothing erases the drawing
    RegisterClassA(&wc);

    RECT parent{};
    GetWindowRect(parentWindow, &parent);
    HostRect = Rect{0, 0, parent.right - parent.left, parent.bottom - parent.top};

    HWND host = CreateWindowExA(0, kHostClass, kHostTitle, WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, HostRect.Right,
                                HostRect.Bottom, parentWindow, nullptr, instance, nullptr);
    if (!host) return;

    HDC dc = GetDC(host);
    GetClientRect(host, &DrawnPart);
    if (use == HostUse::Wallpaper) DrawnPart = PrimaryPart(host);
    DrawnPartIsAll = DrawnPart.left == 0 && DrawnPart.top == 0 && DrawnPart.right == HostRect.Right &&
                     DrawnPart.bottom == HostRect.Bottom;
    if (!DrawnPartIsAll) {
        // The steps draw at (0, 0) of an area of the primary monitor's size.
        SetViewportOrgEx(dc, DrawnPart.left, DrawnPart.top, nullptr);
        HostRect = Rect{0, 0, DrawnPart.right - DrawnPart.left, DrawnPart.bottom - DrawnPart.top};
        IntersectClipRect(dc, 0, 0, HostRect.Right, HostRect.Bottom);
    }
    auto canvas = std::make_unique<GdiCanvas>(dc);
    HostThread = TSaverThread::Create(settings, canvas.get(), HostRect);

    const UINT_PTR parentCheck = SetTimer(nullptr, 0, kParentCheckMs, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == parentCheck) {
            if (!IsWindow(parentWindow) || !IsWindow(host)) break;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    KillTimer(nullptr, parentCheck);

    // No step runs after the loop: the thread is told to stop, and a step it
    // still asks for draws nothing, so the canvas can go now.
    HostThread->Terminate();
    HostThread.reset();
    canvas.reset();
    if (use == HostUse::Wallpaper) {
        if (IsWindow(host)) DestroyWindow(host);
        RepaintDesktop(parentWindow);
    }
}

}  // namespace vireska
