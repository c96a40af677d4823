// The saver's entry: the command line decides the role; the settings are read
// in every role; while a full-screen saver of this program runs, no start of
// any kind does anything; the process always ends with exit code 0.
#include <windows.h>

#include <optional>
#include <string>

#include "application_window.h"
#include "command_line.h"
#include "config_dialog.h"
#include "host_window.h"
#include "numeric.h"
#include "open_settings_file.h"
#include "password.h"
#include "pattern.h"
#include "preset_rotation.h"
#include "saver_window.h"
#include "settings_file.h"
#include "wallpaper.h"
#include "wallpaper_hosts.h"

namespace vireska {

namespace {

constexpr char kInstanceMutex[] = "SingleInstanceVireskascrMutex";

// The drawing parameters of this process (one look, or one for each
// monitor): filled once at start-up and never read from the file again. They
// live as long as the process; each role's drawing starts from them and
// keeps its own state.
std::vector<PatternSettings> ThePatternLooks;

HWND ToWindow(int32_t handle) { return reinterpret_cast<HWND>(static_cast<intptr_t>(handle)); }

void RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A full-screen saver window of this program, if one runs.
HWND RunningSaver(const ProgramFiles& own) {
    ProgramWindows savers = FindSaverWindows(own);
    HWND saver = savers.Count ? savers.Windows[0] : nullptr;
    Forget(savers);
    return saver;
}

// How long a holder of the instance lock is waited for, and how often a
// saver window of the program is looked for meanwhile. A saver holds the
// lock only while it makes its window, far less than this.
constexpr DWORD kInstanceWaitMs = 2000;
constexpr DWORD kInstanceLookMs = 50;

// The instance lock, released and closed when it goes.
struct InstanceLock {
    HANDLE Mutex = CreateMutexA(nullptr, FALSE, kInstanceMutex);
    bool Owned = false;
    ~InstanceLock() {
        if (Owned) ReleaseMutex(Mutex);
        if (Mutex) CloseHandle(Mutex);
    }
};

// Waits for the lock until a saver window of the program shows, which it
// gives. Its name is open to every program, so a holder that is no saver of
// this program keeps no saver away: one that holds it while no other process
// of the program runs, or for longer than a saver takes to make its window,
// is passed by.
HWND TakeTurn(InstanceLock& lock, const ProgramFiles& own) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD wait = lock.Mutex ? WaitForSingleObject(lock.Mutex, kInstanceLookMs) : WAIT_FAILED;
        lock.Owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        if (wait != WAIT_TIMEOUT) break;
        if (HWND saver = RunningSaver(own)) return saver;
        if (GetTickCount() - start >= kInstanceWaitMs || !AnotherProcessRunsFrom(own)) break;
    }
    return RunningSaver(own);
}

// Only one full-screen saver: the lock covers the look-up and the creation of
// the window, so a second start that got past the first look finds it.
void RunFullScreen(HWND appWindow, HWND callerWindow, const std::vector<PatternSettings>& looks,
                   PresetRotation& rotation, const ProgramFiles& own) {
    std::optional<InstanceLock> lock(std::in_place);
    if (HWND other = TakeTurn(*lock, own)) {
        if (HWND otherApp = GetWindow(other, GW_OWNER)) {
            SetForegroundWindow(otherApp);
            return;
        }
    }
    FullScreenSaver fullScreen(
        looks, [&rotation](const std::vector<int32_t>& steps) { rotation.StorePositions(steps, true); }, &rotation);
    HWND saver = fullScreen.Create(appWindow);
    lock.reset();
    if (!saver) return;
    SetMainForm(appWindow, saver);
    ShowWindow(saver, SW_SHOW);
    rotation.Keep();  // once the window stands; written when the file is free
    RunMessageLoop();
    if (callerWindow) SetForegroundWindow(callerWindow);
}

}  // namespace

int Run() {
    const StartRole role = ReadRole(SplitArguments(GetCommandLineA()));
    HWND callerWindow = role.TakesCaller ? GetForegroundWindow() : nullptr;
    HWND parentWindow = ToWindow(role.ParentWindow);

    const std::string programFile = ProgramFilePath();
    const std::string iniPath = SettingsPath(WindowsDirectory(), programFile, ".INI");
    // A start that draws on the desk may draw a different preset on each
    // monitor; a preview shows what the first monitor would.
    const bool onTheDesk = role.Mode == RunMode::FullScreen || (role.Mode == RunMode::Hosted && role.OnDesktop);
    std::optional<PresetRotation> planned;  // with a rotation, the presets it draws
    {
        OpenSettingsFile file(iniPath, OpenSettingsFile::Use::Read);
        planned.emplace(iniPath, PlanStart(file.Service(), file.Path(), onTheDesk ? GetSystemMetrics(SM_CMONITORS) : 1));
        planned->Know(file.Service(), file.Path());
    }
    PresetRotation& rotation = *planned;
    ThePatternLooks = rotation.Looks(TimeOfDayMs());
    const std::vector<PatternSettings>& looks = ThePatternLooks;

    // While a full-screen saver of this program runs, no start does anything.
    const OwnProgramFiles own;
    if (RunningSaver(own.Files())) return 0;
    HWND appWindow = CreateApplicationWindow(ApplicationTitle(programFile));

    switch (role.Mode) {
    case RunMode::FullScreen:
        RunFullScreen(appWindow, callerWindow, looks, rotation, own.Files());
        break;
    case RunMode::Hosted:
        // The shell is asked for its place behind the icons only now that this start draws.
        if (role.OnDesktop) {
            rotation.Keep();
            StepRunner rosettes(looks);
            RunWallpaper(appWindow, rosettes, &rotation);
            rotation.StorePositions(rosettes.Counters(), false);  // a wallpaper stores no resume position of the settings
        } else if (parentWindow) {
            StepRunner rosettes(looks.front());
            RunHostWindow(parentWindow, rosettes, HostUse::Preview, appWindow);
        }
        break;
    case RunMode::PasswordChange:
        if (parentWindow) ChangePassword(parentWindow);
        break;
    case RunMode::Settings:
    case RunMode::SettingsOwned:
        RunSettingsDialog(appWindow, callerWindow);
        break;
    }
    return 0;
}

}  // namespace vireska

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    vireska::UseExtendedPrecision();  // the steps run on this thread
    vireska::Run();
    return 0;
}
