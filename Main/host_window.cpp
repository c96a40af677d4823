#include "host_window.h"

#include <memory>
#include <vector>

#include "application_window.h"
#include "desk_monitors.h"
#include "desktop_windows.h"
#include "drawing_pauses.h"
#include "gdi_canvas.h"
#include "saver_thread.h"
#include "window_names.h"

namespace vireska {

namespace {

// A rosette of the host and where it is drawn: a device context of the host
// whose origin is the rosette's (0, 0) and whose clipping is the part of the
// host that shows it (its monitors, for a wallpaper).
struct HostArea {
    HDC Dc = nullptr;
    std::unique_ptr<GdiCanvas> Canvas;
    Rect Area;  // what the host shows of the rosette, in the rosette's coordinates
    RECT Shown{};  // where, in the host's client coordinates
};

// The host of this process: its window, the drawing thread and the areas.
struct Host {
    HWND Window = nullptr;
    HWND Parent = nullptr;
    HostUse Use = HostUse::Preview;
    std::shared_ptr<TSaverThread> Thread;
    std::vector<HostArea> Areas;
    bool ShowsAll = true;  // one area over the whole host: nothing else to paint black
    // What the areas were laid out for.
    RECT ParentRect{};
    DeskMonitors Monitors;
    // Why a wallpaper's drawing waits, if it does: what the system told (the
    // caller's, which may outlive the host), and other programs' windows.
    unsigned* Told = nullptr;
    unsigned OwnTold = 0;  // where the caller keeps none
    bool Covered = false;
    bool Closed = false;  // asked to close ("Terminate"), rather than gone with its parent
    bool Looping = false;  // the host's message loop runs: a close or destruction ends it
    std::vector<RECT> DrawnMonitors;  // the monitors a wallpaper draws on, on the screen
};
Host TheHost;

// A look at what hides the desktop, soon after windows changed.
constexpr UINT_PTR kCoverCheckTimer = 1;
constexpr UINT kCoverCheckMs = 100;

// The parent can go without the host hearing of it: when the process that
// owns the parent ends, the host (or what is left of it) may stay behind,
// drawing for nobody. A look twice a second, by a timer of the thread (a
// timer of the window would go with the window), ends the role then, and
// notices a parent that changed its size.
constexpr UINT kParentCheckMs = 500;

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

void ReleaseAreas(Host& h) {
    for (HostArea& a : h.Areas) {
        a.Canvas.reset();
        ReleaseDC(h.Window, a.Dc);
    }
    h.Areas.clear();
}

// The rosettes on the host as it stands: over the whole of it for a preview;
// for a wallpaper, which spans the desktop, as the setting "Monitors" places
// them on the monitors, each in its monitor's part of the host. With one
// monitor, or where the host does not reach the monitors, a wallpaper is one
// rosette over the whole host too.
std::vector<HostArea> AreasOf(Host& h, PatternSettings& settings, StepRunner& runner) {
    RECT client{};
    GetClientRect(h.Window, &client);
    std::vector<HostArea> areas;
    auto add = [&](POINT origin, const Rect& area, const std::vector<RECT>& shown, int32_t w, int32_t hgt) {
        HostArea a;
        a.Dc = GetDC(h.Window);
        a.Area = area;
        if (shown.size() != 1 || !EqualRect(&shown[0], &client) || origin.x != 0 || origin.y != 0) {
            // The rosette's (0, 0) at `origin`, drawn only where its monitors are.
            HRGN clip = CreateRectRgn(0, 0, 0, 0);
            for (const RECT& s : shown) {
                HRGN part = CreateRectRgnIndirect(&s);
                CombineRgn(clip, clip, part, RGN_OR);
                DeleteObject(part);
            }
            SelectClipRgn(a.Dc, clip);
            DeleteObject(clip);
            SetViewportOrgEx(a.Dc, origin.x, origin.y, nullptr);
        }
        a.Shown = shown.front();
        for (const RECT& s : shown) UnionRect(&a.Shown, &a.Shown, &s);
        a.Canvas = std::make_unique<GdiCanvas>(a.Dc);
        runner.AddRosette(w, hgt, {StepRunner::View{a.Canvas.get(), area}});
        areas.push_back(std::move(a));
    };
    const int32_t width = client.right, height = client.bottom;
    if (h.Use == HostUse::Wallpaper) {
        // The monitors in the host's client coordinates, each the part of it that the host reaches.
        std::vector<Rect> monitors;
        int primary = -1;
        for (size_t i = 0; i < h.Monitors.Rects.size(); ++i) {
            RECT m = ToRECT(h.Monitors.Rects[i]), inside{};
            MapWindowPoints(nullptr, h.Window, reinterpret_cast<POINT*>(&m), 2);
            if (!IntersectRect(&inside, &m, &client)) continue;
            if (static_cast<int>(i) == h.Monitors.Primary) primary = static_cast<int>(monitors.size());
            monitors.push_back(ToRect(m));
        }
        if (primary >= 0 && monitors.size() > 0) {
            for (const DeskRosette& r : LayOutRosettes(monitors, primary, settings.Monitors)) {
                std::vector<RECT> shown;
                POINT origin{};
                for (const MonitorView& v : r.Views) {
                    const Rect& m = monitors[static_cast<size_t>(v.Monitor)];
                    RECT onScreen = ToRECT(m);
                    MapWindowPoints(h.Window, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
                    h.DrawnMonitors.push_back(onScreen);
                    RECT s = ToRECT(m);
                    IntersectRect(&s, &s, &client);
                    shown.push_back(s);
                    origin = POINT{m.Left - v.Left, m.Top - v.Top};  // the same for every view of the rosette
                }
                add(origin, Rect{0, 0, r.Width, r.Height}, shown, r.Width, r.Height);
            }
            return areas;
        }
    }
    if (h.Use == HostUse::Wallpaper) {
        RECT onScreen = client;
        MapWindowPoints(h.Window, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
        h.DrawnMonitors.push_back(onScreen);
    }
    add(POINT{0, 0}, Rect{0, 0, width, height}, {client}, width, height);
    return areas;
}

// Places the host over the whole of its parent and the rosettes on it.
// Laid out anew, each rosette is cleared and its ring fills anew, going on
// from the same counter.
void LayOut(Host& h, PatternSettings& settings, StepRunner& runner) {
    // No step may draw on a device context that goes.
    runner.ClearRosettes();
    ReleaseAreas(h);
    h.DrawnMonitors.clear();
    RECT parent{};
    GetWindowRect(h.Parent, &parent);
    h.ParentRect = parent;
    h.Monitors = CurrentMonitors();
    RECT now{};
    GetClientRect(h.Window, &now);
    if (now.right != parent.right - parent.left || now.bottom != parent.bottom - parent.top)
        SetWindowPos(h.Window, nullptr, 0, 0, parent.right - parent.left, parent.bottom - parent.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    h.Areas = AreasOf(h, settings, runner);
    RECT client{};
    GetClientRect(h.Window, &client);
    h.ShowsAll = h.Areas.size() == 1 && EqualRect(&h.Areas.front().Shown, &client) != FALSE;
    InvalidateRect(h.Window, nullptr, FALSE);
}

// Whether any reason to pause holds.
bool Paused(const Host& h) { return *h.Told != 0 || h.Covered; }

// The drawing goes on exactly while no reason to pause holds.
void ApplyPauses(Host& h) {
    if (!h.Thread) return;
    if (Paused(h))
        h.Thread->Pause();
    else
        h.Thread->Resume();
}

// A wallpaper pauses while every monitor it draws on is hidden by other
// programs' windows (a preview is seen only with the window it lives in).
void CheckCovered(Host& h) {
    if (h.Use != HostUse::Wallpaper) return;
    const bool covered = HiddenByOthers(h.DrawnMonitors, GetAncestor(h.Window, GA_ROOT));
    if (covered == h.Covered) return;
    h.Covered = covered;
    ApplyPauses(h);
}

// Windows of other programs came to the front, moved, were minimized,
// restored, shown or hidden: what hides the desktop is looked at shortly
// after (one look for a burst of such changes).
void CALLBACK WindowsChanged(HWINEVENTHOOK, DWORD, HWND w, LONG object, LONG child, DWORD, DWORD) {
    if (object != OBJID_WINDOW || child != CHILDID_SELF || !w || !TheHost.Window) return;
    SetTimer(TheHost.Window, kCoverCheckTimer, kCoverCheckMs, nullptr);
}

// The window events that can change what hides the desktop; hooked out of
// context, so they cost this process nothing while nothing happens.
class WindowEventHooks {
public:
    WindowEventHooks() {
        constexpr DWORD kRanges[][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
                                        {EVENT_SYSTEM_MOVESIZEEND, EVENT_SYSTEM_MOVESIZEEND},
                                        {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
                                        {EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE}};
        for (const auto& r : kRanges)
            if (HWINEVENTHOOK hook = SetWinEventHook(r[0], r[1], nullptr, WindowsChanged, 0, 0,
                                                     WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS))
                Hooks.push_back(hook);
    }
    ~WindowEventHooks() {
        for (HWINEVENTHOOK hook : Hooks) UnhookWinEvent(hook);
    }
    WindowEventHooks(const WindowEventHooks&) = delete;
    WindowEventHooks& operator=(const WindowEventHooks&) = delete;

private:
    std::vector<HWINEVENTHOOK> Hooks;
};

// Whether the parent or the monitors differ from what the host was laid out for.
bool DeskChanged(const Host& h) {
    RECT parent{};
    GetWindowRect(h.Parent, &parent);
    return !EqualRect(&parent, &h.ParentRect) || (h.Use == HostUse::Wallpaper && CurrentMonitors() != h.Monitors);
}

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Host& h = TheHost;
    switch (msg) {
    case WM_CLOSE:
    case WM_DESTROY:
        // The loop ends at the first of them. A quit posted after the loop
        // (the host destroyed on the way out) would end what this thread does
        // next: a wallpaper waits for the next shell.
        if (msg == WM_CLOSE) h.Closed = true;
        if (h.Looping) PostMessageA(hwnd, WM_QUIT, 0, 0);
        h.Looping = false;
        break;
    case WM_TIMER:
        if (wp != kCoverCheckTimer) break;
        KillTimer(hwnd, kCoverCheckTimer);
        CheckCovered(h);
        return 0;
    case WM_POWERBROADCAST:
    case 0x02B1:  // WM_WTSSESSION_CHANGE
        // Handed on by the application window: display, energy saving, session.
        if (h.Use == HostUse::Wallpaper && UpdatePauses(msg, wp, lp, *h.Told)) {
            ApplyPauses(h);
            return TRUE;
        }
        break;
    case WM_PAINT:
        // Every repaint clears each rosette's whole area at the next step.
        if (h.Thread)
            for (HostArea& a : h.Areas) h.Thread->Rosettes().SetRepaintRect(a.Canvas.get(), a.Area);
        if (!h.ShowsAll) {
            // What no rosette covers is black at once.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            for (const HostArea& a : h.Areas) ExcludeClipRect(dc, a.Shown.left, a.Shown.top, a.Shown.right, a.Shown.bottom);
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

// The desktop shows its own wallpaper and icons again where the rosette was.
void RepaintDesktop(HWND parentWindow) {
    const UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
    if (IsWindow(parentWindow)) RedrawWindow(parentWindow, nullptr, nullptr, all);
    // Behind the icons, the icons themselves were drawn over the rosette.
    HWND icons = DesktopIconList();
    if (icons && icons != parentWindow) RedrawWindow(icons, nullptr, nullptr, all);
}

}  // namespace

HostEnd RunHostWindow(HWND parentWindow, PatternSettings& settings, HostUse use, HWND applicationWindow,
                      unsigned* toldPauses) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kHostClass;  // no cursor, no background brush: nothing erases the drawing
    RegisterClassA(&wc);

    RECT parent{};
    GetWindowRect(parentWindow, &parent);
    HWND host = CreateWindowExA(0, kHostClass, kHostTitle, WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                                parent.right - parent.left, parent.bottom - parent.top, parentWindow, nullptr,
                                instance, nullptr);
    if (!host) return HostEnd::NoWindow;

    Host& h = TheHost;
    h.Window = host;
    h.Parent = parentWindow;
    h.Use = use;
    h.Told = toldPauses ? toldPauses : &h.OwnTold;
    // The application window tells the host of changes of the desk, and of
    // the display, energy saving and the session, which a wallpaper pauses
    // for: registered before the drawing starts, a wallpaper that starts in a
    // locked session draws not one step.
    SetMainForm(applicationWindow, host);
    std::unique_ptr<PauseNotifications> notifications;
    if (use == HostUse::Wallpaper)
        notifications = std::make_unique<PauseNotifications>(applicationWindow ? applicationWindow : host, true, *h.Told);
    h.Thread = TSaverThread::Create(settings, [&](StepRunner& runner) { LayOut(h, settings, runner); }, Paused(h));
    std::unique_ptr<WindowEventHooks> hooks;
    if (use == HostUse::Wallpaper) {
        hooks = std::make_unique<WindowEventHooks>();
        CheckCovered(h);
    }

    const UINT_PTR parentCheck = SetTimer(nullptr, 0, kParentCheckMs, nullptr);
    MSG msg;
    h.Looping = true;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        const bool look = msg.message == WM_TIMER && !msg.hwnd && msg.wParam == parentCheck;
        if (look && (!IsWindow(parentWindow) || !IsWindow(host))) break;
        if (look || (msg.message == WM_DESK_CHANGED && msg.hwnd == host)) {
            if (DeskChanged(h)) LayOut(h, settings, h.Thread->Rosettes());
            // Events may miss a change (a window maximized from the keyboard
            // sends none of them): the look twice a second sees it.
            if (look) CheckCovered(h);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    h.Looping = false;
    KillTimer(nullptr, parentCheck);
    hooks.reset();
    notifications.reset();
    SetMainForm(applicationWindow, nullptr);
    // Destroyed without being asked to close, the host went with its parent.
    const HostEnd end = h.Closed && IsWindow(parentWindow) ? HostEnd::Closed : HostEnd::ParentGone;

    // No step runs after the loop: the thread is told to stop, and a step it
    // still asks for draws nothing, so the canvases can go now.
    h.Thread->Terminate();
    h.Thread->Rosettes().ClearRosettes();
    h.Thread.reset();
    ReleaseAreas(h);
    if (use == HostUse::Wallpaper) {
        if (IsWindow(host)) DestroyWindow(host);
        RepaintDesktop(parentWindow);
    }
    h = Host{};
    return end;
}

}  // namespace vireska
