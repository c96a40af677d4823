#include "drawing_pauses.h"

#include <string>

namespace vireska {

namespace {

// The settings that the power notifications name, as the platform defines them.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID kPowerSavingStatus = {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};

// The session notifications (wtsapi32.h).
constexpr UINT kSessionChange = 0x02B1;  // WM_WTSSESSION_CHANGE
constexpr WPARAM kConsoleConnect = 0x1, kConsoleDisconnect = 0x2, kSessionLock = 0x7, kSessionUnlock = 0x8;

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
        if (SameGuid(setting->PowerSetting, kConsoleDisplayState)) {
            Mark(reasons, kPauseDisplayOff, value == 0);  // 1 on, 2 dimmed
            return true;
        }
        if (SameGuid(setting->PowerSetting, kPowerSavingStatus)) {
            Mark(reasons, kPauseSavingEnergy, value != 0);
            return true;
        }
        return false;
    }
    if (msg == kSessionChange) {
        switch (wp) {
        case kSessionLock: Mark(reasons, kPauseSessionLocked, true); return true;
        case kSessionUnlock: Mark(reasons, kPauseSessionLocked, false); return true;
        case kConsoleDisconnect: Mark(reasons, kPauseConsoleAway, true); return true;
        case kConsoleConnect: Mark(reasons, kPauseConsoleAway, false); return true;
        default: return false;
        }
    }
    return false;
}

PauseNotifications::PauseNotifications(HWND window, bool wallpaper) : Window(window) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using Register = void*(WINAPI*)(HANDLE, const GUID*, DWORD);
    const auto registerSetting = Entry<Register>(user32, "RegisterPowerSettingNotification");
    if (registerSetting) {
        Settings.push_back(registerSetting(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE));
        if (wallpaper) Settings.push_back(registerSetting(window, &kPowerSavingStatus, DEVICE_NOTIFY_WINDOW_HANDLE));
    }
    if (!wallpaper) return;
    Sessions = SystemLibrary("wtsapi32.dll");
    using RegisterSession = BOOL(WINAPI*)(HWND, DWORD);
    const auto registerSession = Entry<RegisterSession>(Sessions, "WTSRegisterSessionNotification");
    if (!registerSession || !registerSession(window, 0 /* this session */)) {
        if (Sessions) FreeLibrary(Sessions);
        Sessions = nullptr;
    }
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
