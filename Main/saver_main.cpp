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

// The drawing parameters of this process: filled once at start-up and never
// read from the file again. It lives as long as the process; each role's
// drawing starts from it and keeps its own state.
PatternSettings ThePatternSettings;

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
void RunFullScreen(HWND appWindow, HWND callerWindow, const PatternSettings& settings, PresetRotation& rotation) {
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
    FullScreenSaver fullScreen(settings, [&rotation](int32_t step) { rotation.StorePosition(step); }, &rotation);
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
    PlannedStart start;  // with a rotation, the preset it draws
    {
        OpenSettingsFile file(iniPath, OpenSettingsFile::Use::Read);
        start = PlanStart(file.Service(), file.Path());
    }
    ThePatternSettings = DerivePattern(start.Input, TimeOfDayMs());
    PresetRotation rotation(iniPath, std::move(start));
    const PatternSettings& settings = ThePatternSettings;

    if (FindWindowA(nullptr, kSaverTitle)) return 0;
    HWND appWindow = CreateApplicationWindow(ApplicationTitle(programFile));

    switch (role.Mode) {
    case RunMode::FullScreen:
        RunFullScreen(appWindow, callerWindow, settings, rotation);
        break;
    case RunMode::Hosted:
        // The shell is asked for its place behind the icons only now that this start draws.
        if (role.OnDesktop) {
            rotation.Keep();
            StepRunner rosettes(settings);
            RunWallpaper(appWindow, rosettes, &rotation);
            rotation.StorePresetPosition(rosettes.Counter());
        } else if (parentWindow) {
            StepRunner rosettes(settings);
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
