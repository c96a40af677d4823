#include "host_window.h"

#include <algorithm>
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

// Where a rosette of the host is drawn, in the host's client coordinates.
struct AreaPlace {
    int32_t Width = 0, Height = 0;  // the rosette's size
    Rect Area;                      // what the host shows of it, in the rosette's coordinates
    POINT Origin{};                 // where the rosette's (0, 0) lies
    std::vector<RECT> Shown;        // the parts of the host that show it (its monitors, for a wallpaper)
    friend bool operator==(const AreaPlace& a, const AreaPlace& b) {
        return a.Width == b.Width && a.Height == b.Height && a.Area == b.Area && a.Origin.x == b.Origin.x &&
               a.Origin.y == b.Origin.y && a.Shown.size() == b.Shown.size() &&
               std::equal(a.Shown.begin(), a.Shown.end(), b.Shown.begin(),
                          [](const RECT& x, const RECT& y) { return EqualRect(&x, &y) != FALSE; });
    }
};

// A rosette of the host: a device context of the host whose origin is the
// rosette's (0, 0) and whose clipping is the part of the host that shows it.
struct HostArea {
    AreaPlace Place;
    HDC Dc = nullptr;
    std::unique_ptr<GdiCanvas> Canvas;
    RECT Bounds{};  // the rectangle that bounds Place.Shown
};

// The host of this process: its window, the drawing thread and the areas.
struct Host {
    HWND Window = nullptr;
    HWND Parent = nullptr;
    HostUse Use = HostUse::Preview;
    PatternSettings* Settings = nullptr;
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

void Release(Host& h, HostArea& a) {
    a.Canvas.reset();
    ReleaseDC(h.Window, a.Dc);
}

void ReleaseAreas(Host& h) {
    for (HostArea& a : h.Areas) Release(h, a);
    h.Areas.clear();
}

// The rosettes on the host as it stands: over the whole of it for a preview;
// for a wallpaper, which spans the desktop, as the setting "Monitors" places
// them on the monitors, each in its monitor's part of the host. With one
// monitor, or where the host does not reach the monitors, a wallpaper is one
// rosette over the whole host too. Notes the monitors a wallpaper draws on.
std::vector<AreaPlace> PlacesOf(Host& h, const PatternSettings& settings) {
    RECT client{};
    GetClientRect(h.Window, &client);
    h.DrawnMonitors.clear();
    const auto drawnOn = [&](RECT r) {
        MapWindowPoints(h.Window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        h.DrawnMonitors.push_back(r);
    };
    std::vector<AreaPlace> places;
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
        if (primary >= 0) {
            for (const DeskRosette& r : LayOutRosettes(monitors, primary, settings.Monitors)) {
                AreaPlace p{r.Width, r.Height, Rect{0, 0, r.Width, r.Height}, POINT{}, {}};
                for (const MonitorView& v : r.Views) {
                    const Rect& m = monitors[static_cast<size_t>(v.Monitor)];
                    drawnOn(ToRECT(m));
                    RECT shown = ToRECT(m);
                    IntersectRect(&shown, &shown, &client);
                    p.Shown.push_back(shown);
                    p.Origin = POINT{m.Left - v.Left, m.Top - v.Top};  // the same for every view of the rosette
                }
                places.push_back(p);
            }
            return places;
        }
        drawnOn(client);
    }
    places.push_back(AreaPlace{client.right, client.bottom, Rect{0, 0, client.right, client.bottom}, POINT{}, {client}});
    return places;
}

// A device context and canvas for a rosette at `place`.
HostArea MakeArea(const Host& h, const AreaPlace& place) {
    HostArea a;
    a.Place = place;
    a.Dc = GetDC(h.Window);
    RECT client{};
    GetClientRect(h.Window, &client);
    const POINT& o = place.Origin;
    if (place.Shown.size() != 1 || !EqualRect(&place.Shown[0], &client) || o.x != 0 || o.y != 0) {
        // The rosette's (0, 0) at its origin, drawn only where its monitors are.
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& s : place.Shown) {
            HRGN part = CreateRectRgnIndirect(&s);
            CombineRgn(clip, clip, part, RGN_OR);
            DeleteObject(part);
        }
        SelectClipRgn(a.Dc, clip);
        DeleteObject(clip);
        SetViewportOrgEx(a.Dc, o.x, o.y, nullptr);
    }
    a.Bounds = place.Shown.front();
    for (const RECT& s : place.Shown) UnionRect(&a.Bounds, &a.Bounds, &s);
    a.Canvas = std::make_unique<GdiCanvas>(a.Dc);
    return a;
}

// Places the host over the whole of its parent and the rosettes on it. A
// rosette whose place in the host stays (its monitor's size and place, its
// part of the host) keeps its device context and goes on as it is; each
// other one is cleared and its ring fills anew, going on from the same
// counter.
void LayOut(Host& h, PatternSettings& settings, StepRunner& runner) {
    RECT parent{};
    GetWindowRect(h.Parent, &parent);
    h.ParentRect = parent;
    h.Monitors = CurrentMonitors();
    RECT now{};
    GetClientRect(h.Window, &now);
    if (now.right != parent.right - parent.left || now.bottom != parent.bottom - parent.top)
        SetWindowPos(h.Window, nullptr, 0, 0, parent.right - parent.left, parent.bottom - parent.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    const std::vector<AreaPlace> places = PlacesOf(h, settings);
    std::vector<HostArea> areas;
    for (HostArea& a : h.Areas) {
        if (std::find(places.begin(), places.end(), a.Place) != places.end()) {
            areas.push_back(std::move(a));
            continue;
        }
        // No step may draw on a device context that goes.
        runner.Forget(a.Canvas.get());
        Release(h, a);
    }
    std::vector<StepRunner::Layout> rosettes;
    h.Areas.clear();
    for (const AreaPlace& p : places) {
        const auto kept = std::find_if(areas.begin(), areas.end(), [&](const HostArea& a) { return a.Place == p; });
        h.Areas.push_back(kept != areas.end() ? std::move(*kept) : MakeArea(h, p));
        const HostArea& a = h.Areas.back();
        rosettes.push_back({p.Width, p.Height, {StepRunner::View{a.Canvas.get(), p.Area}}});
    }
    runner.LayOut(std::move(rosettes));
    RECT client{};
    GetClientRect(h.Window, &client);
    h.ShowsAll = h.Areas.size() == 1 && EqualRect(&h.Areas.front().Bounds, &client) != FALSE;
    // What no rosette shows is painted black; a rosette that starts anew
    // clears its own area at its first step.
    HRGN black = CreateRectRgnIndirect(&client);
    for (const HostArea& a : h.Areas)
        for (const RECT& shown : a.Place.Shown) {
            HRGN part = CreateRectRgnIndirect(&shown);
            CombineRgn(black, black, part, RGN_DIFF);
            DeleteObject(part);
        }
    InvalidateRgn(h.Window, black, FALSE);
    DeleteObject(black);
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

// A repaint clears, at the next step, the whole area of each rosette that
// it touches; the others keep their pictures.
void Repaint(Host& h) {
    if (!h.Thread) return;
    HRGN dirty = CreateRectRgn(0, 0, 0, 0);
    if (GetUpdateRgn(h.Window, dirty, FALSE) > NULLREGION)
        for (HostArea& a : h.Areas)
            if (std::any_of(a.Place.Shown.begin(), a.Place.Shown.end(),
                            [&](const RECT& shown) { return RectInRegion(dirty, &shown) != FALSE; }))
                h.Thread->Rosettes().SetRepaintRect(a.Canvas.get(), a.Place.Area);
    DeleteObject(dirty);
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
        Repaint(h);
        if (!h.ShowsAll) {
            // What no rosette covers is black at once.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            for (const HostArea& a : h.Areas) ExcludeClipRect(dc, a.Bounds.left, a.Bounds.top, a.Bounds.right, a.Bounds.bottom);
            FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    case WM_DESK_CHANGED:
        // Handed on by the application window: followed before it returns.
        if (h.Thread && DeskChanged(h)) LayOut(h, *h.Settings, h.Thread->Rosettes());
        return 0;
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
    h.Settings = &settings;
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
        if (look) {
            // The parent's size may change without a word to the host (a
            // preview's), and events may miss what hides the desktop (a window
            // maximized from the keyboard sends none of them): the look sees both.
            if (DeskChanged(h)) LayOut(h, settings, h.Thread->Rosettes());
            CheckCovered(h);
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
