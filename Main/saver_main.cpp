// The saver's entry: the command line decides the role; the settings are read
// in every role; while a full-screen saver of this program runs, no start of
// any kind does anything; the process always ends with exit code 0.
#include <windows.h>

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
#include "window_names.h"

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

// Only one full-screen saver: the mutex covers the look-up and the creation of
// the window, so a second start that got past the title check finds it.
void RunFullScreen(HWND appWindow, HWND callerWindow, const std::vector<PatternSettings>& looks,
                   PresetRotation& rotation) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kInstanceMutex);
    const DWORD wait = mutex ? WaitForSingleObject(mutex, 10000) : WAIT_FAILED;
    auto release = [&] {
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(mutex);
        if (mutex) CloseHandle(mutex);
    };
    if (wait == WAIT_TIMEOUT) {
        release();
        return;
    }
    if (HWND other = FindWindowA(kSaverClass, kSaverTitle)) {
        if (HWND otherApp = GetWindow(other, GW_OWNER)) {
            SetForegroundWindow(otherApp);
            release();
            return;
        }
    }
    FullScreenSaver fullScreen(
        looks, [&rotation](const std::vector<int32_t>& steps) { rotation.StorePositions(steps, true); }, &rotation);
    HWND saver = fullScreen.Create(appWindow);
    release();
    if (!saver) return;
    rotation.Keep();
    SetMainForm(appWindow, saver);
    ShowWindow(saver, SW_SHOW);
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
    PlannedStart start;  // with a rotation, the presets it draws
    {
        OpenSettingsFile file(iniPath, OpenSettingsFile::Use::Read);
        start = PlanStart(file.Service(), file.Path(), onTheDesk ? GetSystemMetrics(SM_CMONITORS) : 1);
    }
    PresetRotation rotation(iniPath, std::move(start));
    ThePatternLooks = rotation.Looks(TimeOfDayMs());
    const std::vector<PatternSettings>& looks = ThePatternLooks;

    if (FindWindowA(nullptr, kSaverTitle)) return 0;
    HWND appWindow = CreateApplicationWindow(ApplicationTitle(programFile));

    switch (role.Mode) {
    case RunMode::FullScreen:
        RunFullScreen(appWindow, callerWindow, looks, rotation);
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
