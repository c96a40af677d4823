#include "host_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "application_window.h"
#include "desk_monitors.h"
#include "desk_views.h"
#include "desktop_windows.h"
#include "drawing_pauses.h"
#include "preset_rotation.h"
#include "window_messages.h"
#include "window_names.h"

namespace vireska {

namespace {

// A host: its window, the rosettes on it and why they wait. The window
// reaches it through GWLP_USERDATA while the host runs.
struct Host {
    Host(HWND window, HWND parent, HostUse use, StepRunner& runner, unsigned& told, PresetRotation* rotation)
        : Window(window), Parent(parent), Use(use), Runner(runner), Rotation(rotation),
          Drawing(use == HostUse::Wallpaper ? PausableDrawing::Role::Wallpaper : PausableDrawing::Role::Preview, told) {}

    HWND Window;
    HWND Parent;
    HostUse Use;
    StepRunner& Runner;
    PresetRotation* Rotation;  // a wallpaper's rotation of presets, if any
    DeskViews Views;
    PausableDrawing Drawing;
    std::unique_ptr<CoveringWindows> Covering;  // a wallpaper's
    bool ShowsAll = true;  // one view over the whole host: nothing else to paint black
    // What the views were laid out for.
    RECT ParentRect{};
    DeskMonitors Monitors;
    bool Following = false;  // laid out: changes of the desk are followed
    bool Closed = false;  // asked to close ("Terminate"), rather than gone with its parent
    bool Looping = false;  // the host's message loop runs: a close or destruction ends it
};

Host* HostOf(HWND window) { return reinterpret_cast<Host*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// A look at what hides the desktop, soon after windows changed.
constexpr UINT_PTR kCoverCheckTimer = kPresetChangeTimer + 1;
constexpr UINT kCoverCheckMs = 100;

// The parent can go without the host hearing of it: when the process that
// owns the parent ends, the host (or what is left of it) may stay behind,
// drawing for nobody. A look twice a second, by a timer of the thread (a
// timer of the window would go with the window), ends the role then, and
// notices a parent that changed its size.
constexpr UINT kParentCheckMs = 500;

// Places the host over the whole of its parent and the rosettes on it: over
// the whole of it for a preview; for a wallpaper, which spans the desktop,
// as the setting "Monitors" places them on the monitors (see PlanDesk). A
// rosette whose place in the host stays (its monitor's size and place, its
// part of the host) goes on as it is; each other one is cleared and its ring
// fills anew, going on from the same counter.
void Follow(Host& h) {
    GetWindowRect(h.Parent, &h.ParentRect);
    h.Monitors = CurrentMonitors();
    const RECT& parent = h.ParentRect;
    RECT client{};
    GetClientRect(h.Window, &client);
    if (client.right != parent.right - parent.left || client.bottom != parent.bottom - parent.top) {
        SetWindowPos(h.Window, nullptr, 0, 0, parent.right - parent.left, parent.bottom - parent.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(h.Window, &client);
    }
    RECT onScreen = client;
    MapWindowPoints(h.Window, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
    h.Views.Follow(h.Use == HostUse::Wallpaper ? h.Monitors : DeskMonitors{}, {{h.Window, ToRect(onScreen), false}},
                   h.Runner.Settings().Monitors, h.Runner);
    h.Drawing.Follow(h.Runner);  // a look whose monitor came into the host draws, one whose went stops
    h.Following = true;
    const std::vector<DeskViews::View>& views = h.Views.Views();
    h.ShowsAll = views.size() == 1 && EqualRect(&views.front().Bounds, &client) != FALSE;
    // What no rosette shows is painted black; a rosette that starts anew
    // clears its own area at its first step.
    HRGN black = CreateRectRgnIndirect(&client);
    for (const DeskViews::View& v : views)
        for (const Rect& shown : v.Plan.Shown) {
            HRGN part = CreateRectRgn(shown.Left, shown.Top, shown.Right, shown.Bottom);
            CombineRgn(black, black, part, RGN_DIFF);
            DeleteObject(part);
        }
    InvalidateRgn(h.Window, black, FALSE);
    DeleteObject(black);
}

// Whether the parent or the monitors differ from what the host was laid out for.
bool DeskChanged(const Host& h) {
    RECT parent{};
    GetWindowRect(h.Parent, &parent);
    return !EqualRect(&parent, &h.ParentRect) || (h.Use == HostUse::Wallpaper && CurrentMonitors() != h.Monitors);
}

// A wallpaper pauses while every monitor it draws on is hidden by other
// programs' windows (a preview is seen only with the window it lives in).
void CheckCovered(Host& h) {
    if (!h.Covering) return;
    std::vector<RECT> drawn;
    for (const Rect& r : h.Views.Drawn()) drawn.push_back(ToRECT(r));
    h.Drawing.SetCovered(h.Covering->HideAll(drawn, GetAncestor(h.Window, GA_ROOT)));
}

// A repaint clears, at the next step, the whole area of each rosette that
// it touches; the others keep their pictures. What no rosette covers is
// black at once.
LRESULT Paint(Host& h, WPARAM wp, LPARAM lp) {
    HRGN dirty = CreateRectRgn(0, 0, 0, 0);
    if (GetUpdateRgn(h.Window, dirty, FALSE) > NULLREGION)
        for (const DeskViews::View& v : h.Views.Views())
            if (std::any_of(v.Plan.Shown.begin(), v.Plan.Shown.end(), [&](const Rect& shown) {
                    const RECT r = ToRECT(shown);
                    return RectInRegion(dirty, &r) != FALSE;
                }))
                h.Runner.SetRepaintRect(v.Canvas.get(), v.Plan.Area);
    DeleteObject(dirty);
    if (h.ShowsAll) return DefWindowProcA(h.Window, WM_PAINT, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h.Window, &ps);
    for (const DeskViews::View& v : h.Views.Views())
        ExcludeClipRect(dc, v.Bounds.left, v.Bounds.top, v.Bounds.right, v.Bounds.bottom);
    FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(h.Window, &ps);
    return 0;
}

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Host* h = HostOf(hwnd);
    if (!h) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CLOSE:
    case WM_DESTROY:
        // The loop ends at the first of them. A quit posted after the loop
        // (the host destroyed on the way out) would end what this thread does
        // next: a wallpaper waits for the next shell.
        if (msg == WM_CLOSE) h->Closed = true;
        if (h->Looping) PostMessageA(hwnd, WM_QUIT, 0, 0);
        h->Looping = false;
        break;
    case WM_TIMER:
        if (wp == kPresetChangeTimer && h->Rotation) h->Rotation->ChangeTo(h->Runner, h->Drawing);
        if (wp != kCoverCheckTimer) break;
        KillTimer(hwnd, kCoverCheckTimer);
        CheckCovered(*h);
        return 0;
    case WM_POWERBROADCAST:
    case WM_WTSSESSION_CHANGE:
        // Handed on by the application window: display, energy saving, session.
        if (h->Use == HostUse::Wallpaper && h->Drawing.Take(msg, wp, lp)) return TRUE;
        break;
    case WM_PAINT:
        return Paint(*h, wp, lp);
    case WM_DESK_CHANGED:
        // Handed on by the application window: followed before it returns.
        if (h->Following && DeskChanged(*h)) Follow(*h);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND CreateHostWindow(HWND parentWindow) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kHostClass;  // no cursor, no background brush: nothing erases the drawing
    RegisterClassA(&wc);
    RECT parent{};
    GetWindowRect(parentWindow, &parent);
    return CreateWindowExA(0, kHostClass, kHostTitle, WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                           parent.right - parent.left, parent.bottom - parent.top, parentWindow, nullptr, instance,
                           nullptr);
}

// The desktop shows its own wallpaper and icons again where the rosette was.
void RepaintDesktop(HWND parentWindow) {
    const UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
    if (IsWindow(parentWindow)) RedrawWindow(parentWindow, nullptr, nullptr, all);
    // Behind the icons, the icons themselves were drawn over the rosette.
    HWND icons = DesktopIconList();
    if (icons && icons != parentWindow) RedrawWindow(icons, nullptr, nullptr, all);
}

// The host's message loop, until the host is closed or destroyed or its
// parent goes.
void RunLoop(Host& h) {
    const UINT_PTR parentCheck = SetTimer(nullptr, 0, kParentCheckMs, nullptr);
    MSG msg;
    h.Looping = true;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_OTHER_WINDOWS_CHANGED && !msg.hwnd) {
            // One look for a burst of changes.
            SetTimer(h.Window, kCoverCheckTimer, kCoverCheckMs, nullptr);
            continue;
        }
        const bool look = msg.message == WM_TIMER && !msg.hwnd && msg.wParam == parentCheck;
        if (look && (!IsWindow(h.Parent) || !IsWindow(h.Window))) break;
        if (look) {
            // The parent's size may change without a word to the host (a
            // preview's), and events may miss what hides the desktop (a window
            // maximized from the keyboard sends none of them): the look sees both.
            if (DeskChanged(h)) Follow(h);
            CheckCovered(h);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    h.Looping = false;
    KillTimer(nullptr, parentCheck);
}

}  // namespace

HostEnd RunHostWindow(HWND parentWindow, StepRunner& rosettes, HostUse use, HWND applicationWindow,
                      unsigned* toldPauses, PresetRotation* rotation) {
    HWND window = CreateHostWindow(parentWindow);
    if (!window) return HostEnd::NoWindow;
    unsigned ownTold = 0;  // where the caller keeps none
    Host h(window, parentWindow, use, rosettes, toldPauses ? *toldPauses : ownTold, rotation);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&h));

    // The application window tells the host of changes of the desk, and of
    // the display, energy saving and the session, which a wallpaper pauses
    // for: registered before the drawing starts, a wallpaper that starts in a
    // locked session draws not one step.
    SetMainForm(applicationWindow, window);
    h.Drawing.Listen(applicationWindow ? applicationWindow : window);
    Follow(h);
    h.Drawing.Start(rosettes);
    if (use == HostUse::Wallpaper) {
        h.Covering = std::make_unique<CoveringWindows>();
        CheckCovered(h);
        if (rotation && rotation->ChangeMs()) SetTimer(window, kPresetChangeTimer, rotation->ChangeMs(), nullptr);
    }

    RunLoop(h);
    h.Covering.reset();
    h.Drawing.Stop();
    SetMainForm(applicationWindow, nullptr);
    // Destroyed without being asked to close, the host went with its parent.
    const HostEnd end = h.Closed && IsWindow(parentWindow) ? HostEnd::Closed : HostEnd::ParentGone;
    // No step runs after the loop: the thread has been told to stop, and a
    // step it still asks for draws nothing, so the rosettes and their device
    // contexts can go now.
    h.Views.Clear(rosettes);
    if (IsWindow(window)) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    if (use == HostUse::Wallpaper) {
        if (IsWindow(window)) DestroyWindow(window);
        RepaintDesktop(parentWindow);
    }
    return end;
}

}  // namespace vireska
