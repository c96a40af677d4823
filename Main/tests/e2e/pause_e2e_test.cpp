// When nobody can see the rosette, nothing is drawn: the full-screen saver
// pauses while the display is off, the wallpaper also while every monitor it
// draws on is hidden by other programs' windows, while the session is locked
// or nobody is connected to it, and while the system saves energy; each goes
// on from the same step. And a wallpaper outlives a restart of the shell,
// still paused where the session was. Wine delivers no power or session notifications: the tests send
// them, a power setting in a block of the receiving process's own memory, as
// the system's is. The wallpaper's steps are watched with its host window in
// the test's own process, as the wallpaper's picture test does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application_window.h"
#include "host_window.h"
#include "preset_rotation.h"
#include "rotation.h"
#include "saver_harness.h"
#include "saver_tests.h"
#include "settings_file.h"
#include "wallpaper.h"
#include "win32_profile.h"

namespace vireska::e2e {

namespace {

// The power settings the notifications name, as the platform defines them.
constexpr GUID kDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID kBatterySaver = {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};
constexpr GUID kEnergySaver = {0x550e8400, 0xe29b, 0x41d4, {0xa7, 0x16, 0x44, 0x66, 0x55, 0x44, 0x00, 0x00}};
// The session notification's events (wtsapi32.h).
constexpr WPARAM kConsoleConnect = 0x1, kConsoleDisconnect = 0x2, kRemoteConnect = 0x3, kRemoteDisconnect = 0x4,
                 kSessionLock = 0x7, kSessionUnlock = 0x8;

// Tells `target` that power setting `setting` is now `value`, as the system
// does: WM_POWERBROADCAST with a setting block in the target's own process.
LRESULT SendPowerSetting(HWND target, const GUID& setting, DWORD value) {
    struct Block {  // POWERBROADCAST_SETTING with its one DWORD of data
        GUID PowerSetting;
        DWORD DataLength;
        DWORD Data;
    } block{setting, sizeof(DWORD), value};
    return SendWithBlock(target, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, &block, sizeof block);
}

// Whether the primary screen shows the same for `ms` (two looks that far apart).
bool StillFor(DWORD ms) {
    const Screen a = CaptureScreen();
    PumpFor(ms);
    return CaptureScreen().Pixels == a.Pixels;
}

using SaverPauseTest = SaverTest;

// The display switched off by the power plan: the saver draws nothing until
// it comes back (dimmed, it still shows), then goes on from the same step,
// so that its picture is the render tool's of all the steps it drew.
TEST_F(SaverPauseTest, TheSaverDrawsNothingWhileTheDisplayIsOffAndGoesOnFromTheSameStep) {
    const std::string file = ReadFixture("vireska-other-program.ini");  // a step every 200 ms after step 4200
    WriteSettingsFile(file);
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForDrawing(100, 15000));
    struct Change { const char* name; DWORD value; bool draws; } changes[] = {
        {"off", 0, false}, {"dimmed", 2, true}, {"off again", 0, false}, {"on", 1, true}};
    for (const Change& c : changes) {
        EXPECT_NE(SendPowerSetting(w, kDisplayState, c.value), 0) << c.name << ": the saver takes the notification";
        if (c.draws) {
            EXPECT_TRUE(WaitUntil([] { return !StillFor(700); }, 10000)) << c.name << ": it draws";
        } else {
            EXPECT_TRUE(WaitUntil([] { return StillFor(700); }, 10000)) << c.name << ": it stops drawing";
            EXPECT_TRUE(StillFor(1500)) << c.name << ": and draws nothing";
        }
    }
    ASSERT_TRUE(WaitForScreenChanges(3, 15000)) << "some steps after the display came back";
    const Screen shot = CaptureScreen();
    ASSERT_TRUE(WaitForForeground(w, 10000));
    PressKeys({'X'});
    ASSERT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    const int drawn = StepsDrawnAfter4200();
    ASSERT_GE(drawn, 4);
    EXPECT_TRUE(ShowsWhatTheRenderToolDraws(shot, file, drawn))
        << "the picture is the render tool's of the steps drawn before and after the pauses, up to " << drawn;
}

// A script run from a timer of the host's own loop (the host runs in this
// process): each step does something, then waits until its condition holds,
// or (a step that must see nothing happen) sees that it does not for its time.
struct ScriptStep {
    std::string Name;
    std::function<void()> Do;
    std::function<bool()> Until;
    DWORD Within = 10000;
    bool MustNotHold = false;
};

struct Script {
    std::vector<ScriptStep> Steps;
    std::function<HWND()> Host;  // the host window, closed when the script has run
    size_t Next = 0;
    bool Began = false;
    DWORD Since = 0;
    std::vector<std::string> Failures;
};
Script* TheScript = nullptr;

void CALLBACK RunScript(HWND, UINT, UINT_PTR, DWORD) {
    Script& s = *TheScript;
    if (s.Next >= s.Steps.size()) {
        PostMessageA(s.Host(), WM_CLOSE, 0, 0);
        return;
    }
    ScriptStep& step = s.Steps[s.Next];
    if (!s.Began) {
        s.Began = true;  // before: what the step does may serve the timer again
        s.Since = GetTickCount();
        if (step.Do) step.Do();
        return;
    }
    const bool holds = step.Until && step.Until();
    const bool timeUp = GetTickCount() - s.Since >= step.Within;
    if (holds && step.MustNotHold) s.Failures.push_back(step.Name);
    if (holds || timeUp) {
        if (timeUp && !holds && !step.MustNotHold) s.Failures.push_back(step.Name);
        ++s.Next;
        s.Began = false;
    }
}

// The counter of the host's steps (of one look), watched from the script.
struct Counter {
    const StepRunner* Steps = nullptr;  // the host's rosettes
    size_t Look = 0;
    int32_t Last = -1;
    DWORD ChangedAt = 0;
    int32_t Mark = 0;
    // Whether no step came for `ms`: the drawing waits.
    bool SteadyFor(DWORD ms) {
        if (Steps->Counter(Look) != Last) {
            Last = Steps->Counter(Look);
            ChangedAt = GetTickCount();
            return false;
        }
        return GetTickCount() - ChangedAt >= ms;
    }
    void Remember() { Mark = Steps->Counter(Look); }
    // Whether `n` steps came since Remember.
    bool Past(int32_t n) const { return Steps->Counter(Look) - Mark >= n; }
};

// The steps of a reason to pause that comes and goes: paused, nothing
// drawn, and after it goes the steps go on from the same counter.
void PausesWhile(Script& script, Counter& counter, const std::string& name, std::function<void()> comes,
                 std::function<void()> goes) {
    script.Steps.push_back({name + ": the drawing stops", comes, [&counter] { return counter.SteadyFor(300); }});
    script.Steps.push_back({name + ": no step is drawn", [&counter] { counter.Remember(); },
                            [&counter] { return counter.Past(1); }, 700, true});
    script.Steps.push_back({name + ": gone, the steps go on from the same counter", goes,
                            [&counter] { return counter.Past(3); }});
}

// Something that must not pause the drawing.
void DrawsOnWhile(Script& script, Counter& counter, const std::string& name, std::function<void()> comes) {
    script.Steps.push_back({name + ": drawn on", [&counter, comes] {
                                counter.Remember();
                                comes();
                            },
                            [&counter] { return counter.Past(15); }});
}

// The script starts when the wallpaper draws, and runs from a timer of the
// thread, which the wallpaper's loops serve; whatever is left undone when
// they end fails.
struct ScriptRun {
    ScriptRun(Script& script, Counter& counter) : Run(script) {
        script.Steps.insert(script.Steps.begin(), ScriptStep{"the wallpaper draws", [&counter] { counter.Remember(); },
                                                             [&counter] { return counter.Past(5); }});
        TheScript = &script;
        Timer = SetTimer(nullptr, 0, 50, RunScript);
    }
    ~ScriptRun() {
        KillTimer(nullptr, Timer);
        TheScript = nullptr;
    }
    std::vector<std::string> Failures() const {
        std::vector<std::string> failures = Run.Failures;
        if (Run.Next < Run.Steps.size()) failures.push_back("the script ended early at " + Run.Steps[Run.Next].Name);
        return failures;
    }
    Script& Run;
    UINT_PTR Timer = 0;
};

// The settings of the wallpaper's scripts: a step every 20 ms, on every monitor.
PatternSettings ScriptSettings() {
    WriteSettingsFile(SettingsText(20, 1, 5000));
    Win32Profile profile;
    return ReadIniSet(profile, SettingsFilePath(), 0);
}

// Runs the wallpaper's host window in this process, inside a window that
// spans every monitor as the desktop does, with an application window that
// hands it the system's notifications, until the script has run.
std::vector<std::string> RunWallpaperScript(Script& script, Counter& counter, HWND applicationWindow) {
    StepRunner rosettes(ScriptSettings());
    counter.Steps = &rosettes;
    const Desk desk = DeskNow();
    const int width = desk.All.right - desk.All.left, height = desk.All.bottom - desk.All.top;
    TestWindow place("WallpaperPlace", "", nullptr, WS_POPUP | WS_VISIBLE, width, height);
    SetWindowPos(place.Hwnd, HWND_BOTTOM, desk.All.left, desk.All.top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    script.Host = [&place] { return FindWindowExA(place.Hwnd, nullptr, kHostClass, kHostTitle); };
    ScriptRun run(script, counter);
    RunHostWindow(place.Hwnd, rosettes, HostUse::Wallpaper, applicationWindow);
    return run.Failures();
}

using WallpaperPauseTest = SaverTest;

// The locked session, a session that nobody is connected to (its console
// taken by another session, its remote connection gone, or both as Remote
// Desktop takes a session over), the display off, battery saver and energy
// saver each pause the wallpaper, also together, and it goes on when the
// last of them ends; a dimmed display does not pause it.
TEST_F(WallpaperPauseTest, EachNotificationPausesTheWallpaperAndItsEndResumesIt) {
    HWND app = CreateApplicationWindow("notifications");
    ASSERT_NE(app, nullptr);
    Script script;
    Counter counter;
    const auto session = [app](WPARAM event) { return [app, event] { SendMessageA(app, WM_WTSSESSION_CHANGE, event, 0); }; };
    const auto power = [app](const GUID& setting, DWORD value) {
        return [app, &setting, value] { SendPowerSetting(app, setting, value); };
    };
    struct Reason { const char* name; std::function<void()> comes, goes; } reasons[] = {
        {"the session locked", session(kSessionLock), session(kSessionUnlock)},
        {"the console taken by another session", session(kConsoleDisconnect), session(kConsoleConnect)},
        {"the remote connection gone", session(kRemoteDisconnect), session(kRemoteConnect)},
        {"taken over by Remote Desktop", session(kConsoleDisconnect), session(kRemoteConnect)},
        {"the display off", power(kDisplayState, 0), power(kDisplayState, 1)},
        {"battery saver on", power(kBatterySaver, 1), power(kBatterySaver, 0)},
        {"energy saver on", power(kEnergySaver, 1), power(kEnergySaver, 0)},
        {"energy saver at high savings", power(kEnergySaver, 2), power(kEnergySaver, 0)},
    };
    for (const Reason& r : reasons) PausesWhile(script, counter, r.name, r.comes, r.goes);
    DrawsOnWhile(script, counter, "the display dimmed", power(kDisplayState, 2));
    // Several reasons at once: the drawing waits until each has gone; energy
    // saver's end does not end battery saver.
    script.Steps.push_back({"locked with battery saver on: the drawing stops",
                            [=] { session(kSessionLock)(); power(kBatterySaver, 1)(); },
                            [&counter] { return counter.SteadyFor(300); }});
    script.Steps.push_back({"unlocked, energy saver off, battery saver still on: still no step",
                            [&counter, session, power] {
                                counter.Remember();
                                session(kSessionUnlock)();
                                power(kEnergySaver, 0)();
                            },
                            [&counter] { return counter.Past(1); }, 700, true});
    script.Steps.push_back({"battery saver off: the steps go on", power(kBatterySaver, 0), [&counter] { return counter.Past(3); }});
    EXPECT_EQ(RunWallpaperScript(script, counter, app), std::vector<std::string>{});
    DestroyWindow(app);
}

// The shell restarts while the session is locked: the system tells of no
// change, and the wallpaper behind the next shell's icons draws nothing
// until the session is unlocked, then goes on from the same step. (The
// wallpaper runs in this process, so that its steps can be watched.)
TEST_F(WallpaperPauseTest, ALockedSessionStaysPausedThroughARestartOfTheShell) {
    HWND app = CreateApplicationWindow("shell restart");
    ASSERT_NE(app, nullptr);
    const RECT all = DeskNow().All;
    auto desktop = std::make_unique<TestDesktop>(DesktopShape::Windows10, false, all);
    StepRunner rosettes(ScriptSettings());
    Counter counter;
    counter.Steps = &rosettes;
    Script script;
    const auto host = [&desktop]() -> HWND {
        return desktop ? FindWindowExA(desktop->WallpaperPlace(), nullptr, kHostClass, kHostTitle) : nullptr;
    };
    script.Host = host;
    script.Steps.push_back({"the session locked: the drawing stops", [app] { SendMessageA(app, WM_WTSSESSION_CHANGE, kSessionLock, 0); },
                            [&counter] { return counter.SteadyFor(300); }});
    script.Steps.push_back({"the shell ends", [&desktop] { desktop.reset(); }, [] { return true; }});
    script.Steps.push_back({"the next shell starts: the wallpaper is behind its icons",
                            [&desktop, all] {
                                desktop = std::make_unique<TestDesktop>(DesktopShape::Windows10, false, all);
                                SendNotifyMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
                            },
                            [host] { return host() != nullptr; }});
    script.Steps.push_back({"still locked: no step is drawn", [&counter] { counter.Remember(); },
                            [&counter] { return counter.Past(1); }, 700, true});
    script.Steps.push_back({"unlocked: the steps go on from the same counter",
                            [app] { SendMessageA(app, WM_WTSSESSION_CHANGE, kSessionUnlock, 0); },
                            [&counter] { return counter.Past(3); }});
    ScriptRun run(script, counter);
    RunWallpaper(app, rosettes);
    EXPECT_EQ(run.Failures(), std::vector<std::string>{});
    DestroyWindow(app);
}

// Windows of another program that hide every monitor the wallpaper draws on
// (one that covers them all, or one maximized on the only monitor) pause it;
// one that leaves a monitor free, and the taskbar over everything, do not;
// when the window goes, the steps go on from the same counter.
TEST_F(WallpaperPauseTest, WindowsOfOtherProgramsThatHideTheDesktopPauseTheWallpaper) {
    const Desk desk = DeskNow();
    Script script;
    Counter counter;
    std::unique_ptr<Cover> cover;
    const auto show = [&cover](const char* kind, RECT r) {
        return [&cover, kind, r] { cover = std::make_unique<Cover>(kind, r); };
    };
    const auto shown = [&cover] { return cover && cover->Shows(); };
    const auto gone = [&cover] { cover.reset(); };
    const auto hides = [&](const std::string& name, const char* kind, RECT r) {
        script.Steps.push_back({name + " shows", show(kind, r), shown});
        PausesWhile(script, counter, name, [] {}, gone);
    };
    const auto leaves = [&](const std::string& name, const char* kind, RECT r) {
        script.Steps.push_back({name + " shows", show(kind, r), shown});
        DrawsOnWhile(script, counter, name, [] {});
        script.Steps.push_back({name + " goes", gone, [] { return true; }});
    };
    const RECT& primary = desk.Monitors[desk.Primary];
    hides("a window over every monitor", "popup", desk.All);
    if (desk.Monitors.size() == 1)
        hides("a maximized window", "maximized", primary);
    else
        leaves("a window maximized on the primary monitor", "maximized", primary);
    if (desk.Monitors.size() > 1) leaves("a window over the primary monitor alone", "popup", primary);
    leaves("the taskbar", "taskbar", desk.All);
    EXPECT_EQ(RunWallpaperScript(script, counter, nullptr), std::vector<std::string>{});
}

// With a preset on each monitor, a monitor's look draws as soon as the
// wallpaper's window covers that monitor, also when it did not at the start,
// and stops while it does not; and after a change of the rotation's presets
// while the monitor was outside, it draws once the monitor is back.
TEST_F(WallpaperPauseTest, AMonitorsLookDrawsWheneverTheWallpapersWindowCoversIt) {
    const Desk desk = DeskNow();
    if (desk.Monitors.size() < 2) GTEST_SKIP() << "one monitor has no look that can be left out";
    WriteSettingsFile("[Presets]\r\nSet0=A,0,20,5,60,1,1,1,20,15,\r\nSet1=B,0,30,7,80,2,1,1,20,15,\r\n"
                      "Set2=C,0,40,9,90,0,1,1,20,15,\r\nSet3=D,0,50,3,70,1,1,1,20,15,\r\n"
                      "[Vireska Settings]\r\nRotation=2\r\nMonitorPresets=1\r\nMonitors=1\r\ncontinue=1\r\n");
    Win32Profile profile;
    PresetRotation rotation(SettingsFilePath(),
                            PlanStart(profile, SettingsFilePath(), static_cast<int>(desk.Monitors.size())));
    StepRunner rosettes(rotation.Looks(0));
    ASSERT_EQ(rosettes.LookCount(), desk.Monitors.size()) << "a look for each monitor";
    // The last monitor in the system's order is left out of the window, then taken in.
    const size_t last = desk.Monitors.size() - 1;
    RECT part{};
    for (size_t m = 0; m < last; ++m) UnionRect(&part, &part, &desk.Monitors[m]);
    TestWindow place("WallpaperPlace", "", nullptr, WS_POPUP | WS_VISIBLE, 10, 10);
    const auto cover = [&place](const RECT& r) {
        return [&place, r] {
            SetWindowPos(place.Hwnd, HWND_BOTTOM, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_SHOWWINDOW | SWP_NOACTIVATE);
        };
    };
    cover(part)();
    Script script;
    script.Host = [&place] { return FindWindowExA(place.Hwnd, nullptr, kHostClass, kHostTitle); };
    Counter counter, outside;  // the first monitor's look, and the last one's
    counter.Steps = outside.Steps = &rosettes;
    outside.Look = last;
    const auto lookDraws = [&outside] { return outside.Past(3); };
    const auto noStep = [&](const std::string& name) {
        script.Steps.push_back({name + ": its look draws nothing", [&outside] { outside.Remember(); },
                                [&outside] { return outside.Past(1); }, 1000, true});
    };
    noStep("outside the window");
    script.Steps.push_back({"the window grows over it: its look draws", [&] {
                                outside.Remember();
                                cover(desk.All)();
                            },
                            lookDraws});
    script.Steps.push_back({"the window shrinks: its look stops", cover(part), [&outside] { return outside.SteadyFor(300); }});
    noStep("outside again");
    script.Steps.push_back({"the rotation changes its presets", [&] {
                                SendMessageA(script.Host(), WM_TIMER, kPresetChangeTimer, 0);
                                counter.Remember();
                            },
                            [&counter] { return counter.Past(3); }});
    noStep("after the change, still outside");
    script.Steps.push_back({"the window grows again: its look draws", [&] {
                                outside.Remember();
                                cover(desk.All)();
                            },
                            lookDraws});
    ScriptRun run(script, counter);
    RunHostWindow(place.Hwnd, rosettes, HostUse::Wallpaper, nullptr, nullptr, &rotation);
    EXPECT_EQ(run.Failures(), std::vector<std::string>{});
}

// The shell restarts (after a crash, an update, a user's restart of it): the
// desktop's windows go and the wallpaper's with them; the wallpaper waits for
// the next shell ("TaskbarCreated") and goes behind its icons again, as that
// desktop's shape asks, on one monitor and on a desk of several. The next
// shell may also announce itself before the old desktop has gone.
TEST_F(SaverTest, TheWallpaperComesBackBehindTheIconsOfAShellThatRestarts) {
    const Desk desk = DeskNow();
    const auto announce = [] { SendNotifyMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0); };
    for (DesktopShape shape : {DesktopShape::Windows10, DesktopShape::Windows11_24H2})
        for (bool early : {false, true}) {
            const std::string name = std::string(shape == DesktopShape::Windows10 ? "Windows 10" : "Windows 11 24H2") +
                                     (early ? ", the next shell announced before the old desktop went" : "");
            auto desktop = std::make_unique<TestDesktop>(shape, false, desk.All);
            SaverProcess wallpaper("-r");
            HWND host = desktop->WaitForWallpaper();
            ASSERT_NE(host, nullptr) << name;
            std::unique_ptr<TestDesktop> next;
            if (early) {
                next = std::make_unique<TestDesktop>(shape, false, desk.All);
                // Sent, not posted: every window has taken it when the old desktop goes.
                DWORD_PTR taken = 0;
                SendMessageTimeoutA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0,
                                    SMTO_NORMAL | SMTO_ABORTIFHUNG, 5000, &taken);
            }
            desktop.reset();  // the shell ends
            if (!early) {
                EXPECT_EQ(wallpaper.WaitExit(1500), std::nullopt) << name << ": the wallpaper waits for the next shell";
                next = std::make_unique<TestDesktop>(shape, false, desk.All);
                announce();
            }
            host = next->WaitForWallpaper();
            ASSERT_NE(host, nullptr) << name << ": the wallpaper is back";
            EXPECT_EQ(GetParent(host), next->WallpaperPlace()) << name << ": behind the new desktop's icons";
            DWORD pid = 0;
            GetWindowThreadProcessId(host, &pid);
            EXPECT_EQ(pid, wallpaper.Id()) << name << ": the same wallpaper";
            RECT rc;
            GetWindowRect(host, &rc);
            EXPECT_TRUE(EqualRect(&rc, &desk.All)) << name << ": over the whole desktop";
            SendMessageA(host, WM_CLOSE, 0, 0);
            EXPECT_EQ(wallpaper.WaitExit(10000), std::optional<DWORD>(0)) << name;
        }
}

// No shell comes back within a minute: the wallpaper ends. (A minute of the
// test's time: it runs on one desk only.)
using ShellTimeoutTest = SaverTest;
TEST_F(ShellTimeoutTest, AWallpaperWhoseShellDoesNotComeBackWithinAMinuteEnds) {
    auto desktop = std::make_unique<TestDesktop>(DesktopShape::Windows10, false, DeskNow().All);
    SaverProcess wallpaper("-r");
    ASSERT_NE(desktop->WaitForWallpaper(), nullptr);
    desktop.reset();
    EXPECT_EQ(wallpaper.WaitExit(20000), std::nullopt) << "a shell may take a while to start";
    EXPECT_EQ(wallpaper.WaitExit(55000), std::optional<DWORD>(0)) << "a minute after the desktop went, it has ended";
}

}  // namespace

}  // namespace vireska::e2e
