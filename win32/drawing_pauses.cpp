#include "drawing_pauses.h"

#include <cstddef>
#include <cstring>
#include <string>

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

// The session notifications (wtsapi32.h) and what each says.
constexpr UINT kSessionChange = 0x02B1;  // WM_WTSSESSION_CHANGE
struct SessionEvent {
    WPARAM Event;
    unsigned Reason;
    bool Holds;
};
// A session taken over by Remote Desktop is disconnected from the console and
// then connected remotely: one reason, "nobody is connected", follows both ways.
constexpr SessionEvent kSessionEvents[] = {
    {0x7 /* WTS_SESSION_LOCK */, kPauseSessionLocked, true},
    {0x8 /* WTS_SESSION_UNLOCK */, kPauseSessionLocked, false},
    {0x2 /* WTS_CONSOLE_DISCONNECT */, kPauseNobodyConnected, true},
    {0x4 /* WTS_REMOTE_DISCONNECT */, kPauseNobodyConnected, true},
    {0x1 /* WTS_CONSOLE_CONNECT */, kPauseNobodyConnected, false},
    {0x3 /* WTS_REMOTE_CONNECT */, kPauseNobodyConnected, false},
};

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

HMODULE SystemLibrary(const char* name) {
    char dir[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryA(dir, sizeof dir);
    if (n == 0 || n >= sizeof dir) return nullptr;
    return LoadLibraryA((std::string(dir) + "\\" + name).c_str());
}

template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

bool IsShellWindow(HWND w) {
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    for (const char* shell : {"Progman", "WorkerW", "Shell_TrayWnd", "Shell_SecondaryTrayWnd"})
        if (lstrcmpA(cls, shell) == 0) return true;
    return false;
}

// A window that is there but not shown: on another virtual desktop, or a suspended store app.
bool Cloaked(HWND w) {
    static HMODULE dwm = SystemLibrary("dwmapi.dll");
    using Attribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);
    static const auto get = Entry<Attribute>(dwm, "DwmGetWindowAttribute");
    DWORD cloaked = 0;
    constexpr DWORD kCloaked = 14;  // DWMWA_CLOAKED
    return get && SUCCEEDED(get(w, kCloaked, &cloaked, sizeof cloaked)) && cloaked;
}

struct Search {
    const std::vector<RECT>* Monitors;
    std::vector<bool> Hidden;
    HWND Own;
    DWORD Process;
};

BOOL CALLBACK Hide(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == s->Process || w == s->Own || !IsWindowVisible(w) || IsIconic(w) || IsShellWindow(w)) return TRUE;
    if ((GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TRANSPARENT) || Cloaked(w)) return TRUE;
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
    if (msg == kSessionChange)
        for (const SessionEvent& e : kSessionEvents)
            if (e.Event == wp) {
                Mark(reasons, e.Reason, e.Holds);
                return true;
            }
    return false;
}

namespace {

// Whether the session is locked, and whether anybody is connected to it, as
// the system knows them now: a wallpaper that starts (or starts again after
// the shell restarted) is told of the session's changes only from then on.
// What the system does not answer stays as `reasons` has it.
void AskSession(HMODULE sessions, unsigned& reasons) {
    using Query = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
    using Free = void(WINAPI*)(void*);
    const auto query = Entry<Query>(sessions, "WTSQuerySessionInformationW");
    const auto release = Entry<Free>(sessions, "WTSFreeMemory");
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

}  // namespace

PauseNotifications::PauseNotifications(HWND window, bool wallpaper, unsigned& reasons) : Window(window) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using Register = void*(WINAPI*)(HANDLE, const GUID*, DWORD);
    if (const auto registerSetting = Entry<Register>(user32, "RegisterPowerSettingNotification"))
        for (const PowerReason& p : kPowerReasons)
            if (wallpaper || !p.WallpaperOnly)
                Settings.push_back(registerSetting(window, p.Setting, DEVICE_NOTIFY_WINDOW_HANDLE));
    if (!wallpaper) return;
    Sessions = SystemLibrary("wtsapi32.dll");
    using RegisterSession = BOOL(WINAPI*)(HWND, DWORD);
    const auto registerSession = Entry<RegisterSession>(Sessions, "WTSRegisterSessionNotification");
    if (!registerSession || !registerSession(window, 0 /* this session */)) {
        if (Sessions) FreeLibrary(Sessions);
        Sessions = nullptr;
        return;
    }
    // Asked once registered: a change in between is then told as well.
    AskSession(Sessions, reasons);
}

PauseNotifications::~PauseNotifications() {
    using Unregister = BOOL(WINAPI*)(void*);
    const auto unregisterSetting = Entry<Unregister>(GetModuleHandleA("user32.dll"), "UnregisterPowerSettingNotification");
    for (void* s : Settings)
        if (s && unregisterSetting) unregisterSetting(s);
    if (!Sessions) return;
    using UnregisterSession = BOOL(WINAPI*)(HWND);
    if (const auto unregisterSession = Entry<UnregisterSession>(Sessions, "WTSUnRegisterSessionNotification"))
        unregisterSession(Window);
    FreeLibrary(Sessions);
}

bool HiddenByOthers(const std::vector<RECT>& monitors, HWND ownDesktop) {
    if (monitors.empty()) return false;
    Search s{&monitors, std::vector<bool>(monitors.size(), false), ownDesktop, GetCurrentProcessId()};
    EnumWindows(Hide, reinterpret_cast<LPARAM>(&s));
    for (bool hidden : s.Hidden)
        if (!hidden) return false;
    return true;
}

}  // namespace vireska
