#include "drawing_pauses.h"

#include <dwmapi.h>

#include <cstddef>
#include <cstring>

#include "desktop_windows.h"
#include "window_messages.h"

namespace vireska {

namespace {

// The settings that the power notifications name, as the platform defines them.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID kPowerSavingStatus = {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};
constexpr GUID kEnergySaverStatus = {0x550e8400, 0xe29b, 0x41d4, {0xa7, 0x16, 0x44, 0x66, 0x55, 0x44, 0x00, 0x00}};

// The power settings that a reason follows, and when their value means that
// it holds. Each keeps a reason of its own: the system may report battery
// saver and energy saver side by side, and one's end must not end the other.
struct PowerReason {
    const GUID* Setting;
    unsigned Reason;
    bool (*Holds)(DWORD value);
    bool WallpaperOnly;  // the full-screen saver follows the display alone
};
const PowerReason kPowerReasons[] = {
    {&kConsoleDisplayState, kPauseDisplayOff, [](DWORD v) { return v == 0; }, false},  // 0 off, 1 on, 2 dimmed
    {&kPowerSavingStatus, kPauseBatterySaver, [](DWORD v) { return v != 0; }, true},   // 0 off, 1 on
    {&kEnergySaverStatus, kPauseEnergySaver, [](DWORD v) { return v != 0; }, true},    // 0 off, 1 standard, 2 high savings
};

// The session notifications and what each says.
struct SessionEvent {
    WPARAM Event;
    unsigned Reason;
    bool Holds;
};
// A session taken over by Remote Desktop is disconnected from the console and
// then connected remotely: one reason, "nobody is connected", follows both ways.
constexpr SessionEvent kSessionEvents[] = {
    {WTS_SESSION_LOCK, kPauseSessionLocked, true},
    {WTS_SESSION_UNLOCK, kPauseSessionLocked, false},
    {WTS_CONSOLE_DISCONNECT, kPauseNobodyConnected, true},
    {WTS_REMOTE_DISCONNECT, kPauseNobodyConnected, true},
    {WTS_CONSOLE_CONNECT, kPauseNobodyConnected, false},
    {WTS_REMOTE_CONNECT, kPauseNobodyConnected, false},
};

// The reasons a role follows.
unsigned ReasonsOf(PausableDrawing::Role role) {
    switch (role) {
    case PausableDrawing::Role::FullScreen:
        return kPauseDisplayOff;
    case PausableDrawing::Role::Wallpaper:
        return ~0u;
    case PausableDrawing::Role::Preview:
        break;
    }
    return 0;
}

// The session's state as WTSQuerySessionInformationW gives it for
// WTSSessionInfoEx (WTSINFOEXW of level 1), which the toolchain's headers lack.
constexpr int kSessionInfoEx = 25;
struct alignas(8) SessionInfoLevel1 {  // its times are 64-bit: the whole is 8-aligned
    ULONG SessionId;
    INT SessionState;  // WTS_CONNECTSTATE_CLASS
    LONG SessionFlags;
};
struct SessionInfoEx {
    DWORD Level;
    SessionInfoLevel1 Data;
};
static_assert(offsetof(SessionInfoEx, Data) == 8, "the system's layout");
constexpr INT kActive = 0, kConnected = 1, kDisconnected = 4;  // WTS_CONNECTSTATE_CLASS
constexpr LONG kLocked = 0, kUnlocked = 1;                     // WTS_SESSIONSTATE_LOCK, _UNLOCK

void Mark(unsigned& reasons, unsigned reason, bool on) { reasons = on ? reasons | reason : reasons & ~reason; }

bool SameGuid(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof a) == 0; }

// What the system's notification `msg` says of the reasons; true when it was
// one, with `reasons` brought up to date.
bool UpdatePauses(UINT msg, WPARAM wp, LPARAM lp, unsigned& reasons) {
    if (msg == WM_POWERBROADCAST && wp == PBT_POWERSETTINGCHANGE && lp) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lp);
        DWORD value = 0;
        if (setting->DataLength >= sizeof value) memcpy(&value, setting->Data, sizeof value);
        for (const PowerReason& p : kPowerReasons)
            if (SameGuid(setting->PowerSetting, *p.Setting)) {
                Mark(reasons, p.Reason, p.Holds(value));
                return true;
            }
        return false;
    }
    if (msg == WM_WTSSESSION_CHANGE)
        for (const SessionEvent& e : kSessionEvents)
            if (e.Event == wp) {
                Mark(reasons, e.Reason, e.Holds);
                return true;
            }
    return false;
}

// Whether the session is locked, and whether anybody is connected to it, as
// the system knows them now: a wallpaper that starts (or starts again after
// the shell restarted) is told of the session's changes only from then on.
// What the system does not answer stays as `reasons` has it.
void AskSession(const SystemLibrary& sessions, unsigned& reasons) {
    using Query = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
    using Free = void(WINAPI*)(void*);
    const auto query = sessions.Entry<Query>("WTSQuerySessionInformationW");
    const auto release = sessions.Entry<Free>("WTSFreeMemory");
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    if (!query || !release || !query(nullptr /* this server */, static_cast<DWORD>(-1) /* this session */,
                                     kSessionInfoEx, &buffer, &bytes))
        return;
    SessionInfoEx info{};
    memcpy(&info, buffer, bytes < sizeof info ? bytes : sizeof info);
    release(buffer);
    if (bytes < sizeof info || info.Level != 1) return;
    const INT state = info.Data.SessionState;
    if (state == kDisconnected || state == kActive || state == kConnected)
        Mark(reasons, kPauseNobodyConnected, state == kDisconnected);
    // Windows 7 reports the two lock flags the other way round: there the lock is not asked.
    const DWORD version = GetVersion();
    const bool seven = LOBYTE(LOWORD(version)) == 6 && HIBYTE(LOWORD(version)) == 1;
    if (!seven && (info.Data.SessionFlags == kLocked || info.Data.SessionFlags == kUnlocked))
        Mark(reasons, kPauseSessionLocked, info.Data.SessionFlags == kLocked);
}

template <typename Fn>
Fn User32Entry(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

}  // namespace

PausableDrawing::PausableDrawing(Role role, unsigned& told) : Use(role), Told(told) {}

void PausableDrawing::Listen(HWND window) {
    if (Window || Use == Role::Preview) return;
    Window = window;
    const bool wallpaper = Use == Role::Wallpaper;
    using Register = void*(WINAPI*)(HANDLE, const GUID*, DWORD);
    if (const auto registerSetting = User32Entry<Register>("RegisterPowerSettingNotification"))
        for (const PowerReason& p : kPowerReasons)
            if (wallpaper || !p.WallpaperOnly)
                Settings.push_back(registerSetting(window, p.Setting, DEVICE_NOTIFY_WINDOW_HANDLE));
    if (!wallpaper) return;
    Sessions.emplace("wtsapi32.dll");
    using RegisterSession = BOOL(WINAPI*)(HWND, DWORD);
    const auto registerSession = Sessions->Entry<RegisterSession>("WTSRegisterSessionNotification");
    if (!registerSession || !registerSession(window, 0 /* this session */)) {
        Sessions.reset();
        return;
    }
    // Asked once registered: a change in between is then told as well.
    AskSession(*Sessions, Told);
}

PausableDrawing::~PausableDrawing() { Stop(); }

void PausableDrawing::Stop() {
    for (const auto& t : Threads)
        if (t) t->Terminate();
    Threads.clear();
    Started = false;
    using Unregister = BOOL(WINAPI*)(void*);
    const auto unregisterSetting = User32Entry<Unregister>("UnregisterPowerSettingNotification");
    for (void* s : Settings)
        if (s && unregisterSetting) unregisterSetting(s);
    Settings.clear();
    if (!Sessions) return;
    using UnregisterSession = BOOL(WINAPI*)(HWND);
    if (const auto unregisterSession = Sessions->Entry<UnregisterSession>("WTSUnRegisterSessionNotification"))
        unregisterSession(Window);
    Sessions.reset();
}

void PausableDrawing::Start(StepRunner& runner) {
    for (const auto& t : Threads)
        if (t) t->Terminate();
    Threads.assign(runner.LookCount(), nullptr);
    Started = true;
    Follow(runner);
}

void PausableDrawing::Follow(StepRunner& runner) {
    if (!Started) return;
    // A thread decides at its start whether its look has a canvas.
    for (size_t look = 0; look < Threads.size() && look < runner.LookCount(); ++look) {
        std::shared_ptr<TSaverThread>& t = Threads[look];
        const bool drawable = runner.HasCanvas(look);
        if (drawable && !t) {
            t = TSaverThread::Create(runner, look, Paused());
            if (UnbusyPriority && t->FineDelayFree()) t->SetPriority(*UnbusyPriority);
        } else if (!drawable && t) {
            t->Terminate();
            t.reset();
        }
    }
}

void PausableDrawing::SetPriorityWithoutFineDelay(int priority) {
    UnbusyPriority = priority;
    for (const auto& t : Threads)
        if (t && t->FineDelayFree()) t->SetPriority(priority);
}

bool PausableDrawing::Paused() const {
    return (Told & ReasonsOf(Use)) != 0 || Covered;
}

void PausableDrawing::Apply() {
    for (const auto& t : Threads) {
        if (!t) continue;
        if (Paused())
            t->Pause();
        else
            t->Resume();
    }
}

bool PausableDrawing::Take(UINT msg, WPARAM wp, LPARAM lp) {
    if (!UpdatePauses(msg, wp, lp, Told)) return false;
    Apply();
    return true;
}

void PausableDrawing::SetCovered(bool covered) {
    if (covered == Covered) return;
    Covered = covered;
    Apply();
}

namespace {

// Windows of other programs changed: the thread that looks is told, once
// per change (it looks once for a burst).
void CALLBACK WindowsChanged(HWINEVENTHOOK, DWORD, HWND w, LONG object, LONG child, DWORD, DWORD) {
    if (object != OBJID_WINDOW || child != CHILDID_SELF || !w) return;
    PostThreadMessageA(GetCurrentThreadId(), WM_OTHER_WINDOWS_CHANGED, 0, 0);
}

using WindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);  // DwmGetWindowAttribute

// A window that is there but not shown: on another virtual desktop, or a suspended store app.
bool Cloaked(WindowAttribute get, HWND w) {
    DWORD cloaked = 0;
    return get && SUCCEEDED(get(w, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked;
}

struct Search {
    const std::vector<RECT>* Monitors;
    std::vector<bool> Hidden;
    HWND Own;
    DWORD Process;
    WindowAttribute GetAttribute;
};

BOOL CALLBACK Hide(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == s->Process || w == s->Own || !IsWindowVisible(w) || IsIconic(w) || IsShellWindow(w)) return TRUE;
    if ((GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TRANSPARENT) || Cloaked(s->GetAttribute, w)) return TRUE;
    RECT r;
    if (!GetWindowRect(w, &r)) return TRUE;
    const bool zoomed = IsZoomed(w) != FALSE;
    const HMONITOR on = MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST);
    for (size_t i = 0; i < s->Monitors->size(); ++i) {
        const RECT& m = (*s->Monitors)[i];
        const bool covers = r.left <= m.left && r.top <= m.top && r.right >= m.right && r.bottom >= m.bottom;
        if (covers || (zoomed && MonitorFromRect(&m, MONITOR_DEFAULTTONULL) == on)) s->Hidden[i] = true;
    }
    return TRUE;
}

}  // namespace

// The window events that can change what hides the desktop; hooked out of
// context, so they cost this process nothing while nothing happens.
CoveringWindows::CoveringWindows() {
    constexpr DWORD kRanges[][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
                                    {EVENT_SYSTEM_MOVESIZEEND, EVENT_SYSTEM_MOVESIZEEND},
                                    {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
                                    {EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE}};
    for (const auto& r : kRanges)
        if (HWINEVENTHOOK hook = SetWinEventHook(r[0], r[1], nullptr, WindowsChanged, 0, 0,
                                                 WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS))
            Hooks.push_back(hook);
}

CoveringWindows::~CoveringWindows() {
    for (HWINEVENTHOOK hook : Hooks) UnhookWinEvent(hook);
}

bool CoveringWindows::HideAll(const std::vector<RECT>& monitors, HWND ownDesktop) const {
    if (monitors.empty()) return false;
    Search s{&monitors, std::vector<bool>(monitors.size(), false), ownDesktop, GetCurrentProcessId(),
             Dwm.Entry<WindowAttribute>("DwmGetWindowAttribute")};
    EnumWindows(Hide, reinterpret_cast<LPARAM>(&s));
    for (bool hidden : s.Hidden)
        if (!hidden) return false;
    return true;
}

}  // namespace vireska
