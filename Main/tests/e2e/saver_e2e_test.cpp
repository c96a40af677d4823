// The saver program end to end: started as a separate process, observed only
// through windows, the settings file, screen pixels, posted input and exit codes.
// One exception: the wallpaper's picture, which under Wine reaches the screen
// only from a host window of the test's own process (WallpaperPictureTest).
// Usage: saver_e2e_tests VIRESKA.SCR VIRESKA-RENDER.EXE PASSWORD.CPL RECORD-START.EXE [gtest flags]
#include <windows.h>
#include <tlhelp32.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "application_window.h"
#include "host_window.h"
#include "numeric.h"
#include "saver_harness.h"
#include "saver_tests.h"
#include "settings_file.h"
#include "win32_profile.h"


namespace vireska::e2e {
namespace {

std::string PasswordLibrary;


TEST_F(SaverTest, RolesThatHaveNothingToDoEndAtOnceWithCodeZero) {
    for (const char* args : {"/p notanumber", "/a notanumber", "-r", "/a 1234", "/p 0"}) {
        SaverProcess p(args);
        ASSERT_TRUE(p.Started());
        EXPECT_EQ(p.WaitExit(15000), std::optional<DWORD>(0)) << args;
        EXPECT_EQ(FindWindowA(kHostClass, kHostTitle), nullptr) << args;
    }
    EXPECT_EQ(ReadSettingsFile(), "") << "no role writes the settings file on its own";
}

TEST_F(SaverTest, FullScreenWindowCoversThePrimaryScreenAndIsOwnedByAHiddenWindow) {
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    const LONG style = GetWindowLongA(w, GWL_STYLE), ex = GetWindowLongA(w, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    RECT rc;
    GetWindowRect(w, &rc);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rc.bottom, GetSystemMetrics(SM_CYSCREEN));
    HWND owner = GetWindow(w, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(IsWindowVisible(owner)) << "the application window stays hidden: no taskbar button";
    EXPECT_TRUE(WaitForDrawing(1000, 15000)) << "the rosette is drawn";
}

TEST_F(SaverTest, AnyStartWhileASaverRunsEndsAtOnce) {
    SaverProcess saver("/s");
    ASSERT_NE(WaitForWindow(kSaverClass, kSaverTitle, 15000), nullptr);
    TestWindow parent("PreviewParent", "preview", nullptr, WS_POPUP | WS_VISIBLE, 160, 120);
    const std::string preview = "/p " + std::to_string(reinterpret_cast<intptr_t>(parent.Hwnd));
    for (const std::string& args : {std::string(), std::string("/c"), std::string("/s"), preview}) {
        SaverProcess second(args);
        EXPECT_EQ(second.WaitExit(15000), std::optional<DWORD>(0)) << "[" << args << "]";
    }
    EXPECT_EQ(TopLevelWindows(kSaverClass, kSaverTitle).size(), 1u);
    EXPECT_EQ(FindWindowExA(parent.Hwnd, nullptr, kHostClass, kHostTitle), nullptr);
}

// The window of the saver that `process` shows, once it shows one.
HWND SaverWindowOf(const SaverProcess& process) {
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND w : TopLevelWindows(kSaverClass, kSaverTitle)) {
            DWORD id = 0;
            GetWindowThreadProcessId(w, &id);
            if (id == process.Id() && IsWindowVisible(w)) found = w;
        }
        return found != nullptr;
    }, 15000);
    return found;
}

// Any program may make a window of the saver's title, even of its class: it
// is no saver of this program, and keeps no start of the program away.
TEST_F(SaverTest, AStrangersWindowWithTheSaversNamesKeepsNoStartAway) {
    for (const char* cls : {"VireskaStranger", kSaverClass}) {
        TestWindow stranger(cls, kSaverTitle, nullptr, WS_POPUP, 10, 10);
        {
            SaverProcess saver("/s");
            HWND w = SaverWindowOf(saver);
            ASSERT_NE(w, nullptr) << cls << ": the saver shows";
            PostMessageA(w, WM_CLOSE, 0, 0);
            EXPECT_EQ(saver.WaitExit(15000), std::optional<DWORD>(0)) << cls;
        }
        {
            SaverProcess dialog("");
            HWND d = WaitForWindow(nullptr, kDialogTitle, 15000);
            ASSERT_NE(d, nullptr) << cls << ": the dialog shows";
            PostMessageA(d, WM_CLOSE, 0, 0);
            EXPECT_EQ(dialog.WaitExit(15000), std::optional<DWORD>(0)) << cls;
        }
        {
            TestDesktop desktop;
            SaverProcess wallpaper("-r");
            HWND host = desktop.WaitForWallpaper();
            ASSERT_NE(host, nullptr) << cls << ": the wallpaper shows";
            PostMessageA(host, WM_CLOSE, 0, 0);
            EXPECT_EQ(wallpaper.WaitExit(15000), std::optional<DWORD>(0)) << cls;
        }
        EXPECT_TRUE(IsWindow(stranger.Hwnd)) << cls << ": nothing closed the stranger's window";
        DestroyWindow(stranger.Hwnd);
        UnregisterClassA(cls, GetModuleHandleA(nullptr));
    }
}

// The lock by which two starts at once leave one saver has a name that any
// program may take: one that holds it and shows no saver keeps no saver
// away, also while another program of the saver's runs.
TEST_F(SaverTest, AnInstanceLockThatAnotherProgramHoldsKeepsNoSaverAway) {
    HANDLE held = CreateMutexA(nullptr, TRUE, "SingleInstanceVireskascrMutex");
    ASSERT_NE(held, nullptr);
    for (bool wallpaperRuns : {false, true}) {
        const char* name = wallpaperRuns ? "beside a wallpaper" : "alone";
        std::optional<TestDesktop> desktop;
        std::optional<SaverProcess> wallpaper;
        if (wallpaperRuns) {
            desktop.emplace();
            wallpaper.emplace("-r");
            ASSERT_NE(desktop->WaitForWallpaper(), nullptr) << name;
        }
        SaverProcess saver("/s");
        HWND w = SaverWindowOf(saver);
        ASSERT_NE(w, nullptr) << name << ": the saver shows";
        PostMessageA(w, WM_CLOSE, 0, 0);
        EXPECT_EQ(saver.WaitExit(15000), std::optional<DWORD>(0)) << name;
        if (wallpaper) {
            PostMessageA(desktop->WaitForWallpaper(0), WM_CLOSE, 0, 0);
            EXPECT_EQ(wallpaper->WaitExit(15000), std::optional<DWORD>(0)) << name;
        }
    }
    ReleaseMutex(held);
    CloseHandle(held);
}

// Two starts at once leave one saver window; the later process may bring the
// earlier one's application window to the foreground, and the saver that is
// left must still take a real key press (the keyboard goes where the focus is).
TEST_F(SaverTest, TwoFullScreenStartsAtOnceLeaveOneSaverThatARealKeyEnds) {
    for (int round = 0; round < 8; ++round) {
        WriteSettingsFile(SettingsText(20, 1, 5000));
        auto a = std::make_unique<SaverProcess>("/s");
        auto b = std::make_unique<SaverProcess>("/s");
        ASSERT_NE(WaitForWindow(kSaverClass, kSaverTitle, 15000), nullptr);
        // One of the two ends by itself; the other keeps its window.
        const DWORD start = GetTickCount();
        std::optional<DWORD> ended;
        while (!ended && GetTickCount() - start < 15000) {
            ended = a->WaitExit(50);
            if (ended) std::swap(a, b);
            else ended = b->WaitExit(50);
        }
        EXPECT_EQ(ended, std::optional<DWORD>(0)) << "round " << round;
        const std::vector<HWND> savers = TopLevelWindows(kSaverClass, kSaverTitle);
        ASSERT_EQ(savers.size(), 1u) << "round " << round;
        // The key goes where the keyboard is: to the saver once it is in front,
        // and once it has drawn, so that it has a position to store.
        ASSERT_TRUE(WaitForForeground(savers[0], 10000)) << "round " << round;
        ASSERT_TRUE(WaitForDrawing(100, 15000)) << "round " << round;
        PressKeys({'A'});
        EXPECT_EQ(a->WaitExit(10000), std::optional<DWORD>(0)) << "round " << round << ": the key ends the saver";
        const auto stored = SettingsValue("continueat");
        ASSERT_TRUE(stored) << "round " << round;
        EXPECT_GT(std::stol(*stored), 5000) << "round " << round;
        for (HWND w : TopLevelWindows(kSaverClass, kSaverTitle)) PostMessageA(w, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 10000));
    }
}

// A key ends the saver whichever window has the keyboard focus when it
// comes: here a window of another program that came to the front while the
// saver ran (a program's message can). The position is stored as on any key.
TEST_F(SaverTest, AKeyEndsTheSaverWhicheverWindowHasTheFocus) {
    WriteSettingsFile(SettingsText(20, 1, 5000));
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForForeground(w, 10000));
    TestWindow front("FrontWindow", "a window of another program", nullptr, WS_POPUP | WS_VISIBLE, 200, 100);
    ASSERT_TRUE(BringToForeground(front.Hwnd)) << "the other program's window has the focus";
    PressKeys({'A'});
    EXPECT_EQ(saver.WaitExit(15000), std::optional<DWORD>(0));
    const auto stored = SettingsValue("continueat");
    ASSERT_TRUE(stored);
    EXPECT_GT(std::stol(*stored), 5000);
}

// The window in front, watched from a thread of its own that asks again and
// again from its start to Stop(): whether it ever was another one or none. Two
// looks, one before and one after a key, miss a foreground that passes away
// and comes back between them. The watch has looked once when it is made, and
// looks once more after Stop() is called.
class ForegroundWatch {
public:
    ForegroundWatch() : first_(GetForegroundWindow()), changed_(first_ == nullptr) {
        thread_ = CreateThread(nullptr, 0, &ForegroundWatch::Watch, this, 0, nullptr);
        if (!thread_) changed_ = true;  // nothing watched: nothing to be sure of
        else WaitForLooks(1);
    }
    ForegroundWatch(const ForegroundWatch&) = delete;
    ForegroundWatch& operator=(const ForegroundWatch&) = delete;
    ~ForegroundWatch() { Stop(); }
    bool Stop() {
        if (thread_) {
            WaitForLooks(looks_ + 1);
            stop_ = true;
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        return changed_;
    }

private:
    static DWORD WINAPI Watch(void* self) {
        auto* watch = static_cast<ForegroundWatch*>(self);
        do {
            if (GetForegroundWindow() != watch->first_) watch->changed_ = true;
            ++watch->looks_;
        } while (!watch->stop_);
        return 0;
    }
    void WaitForLooks(unsigned n) const {
        while (looks_ < n) SwitchToThread();
    }
    const HWND first_;
    std::atomic<bool> stop_{false}, changed_;
    std::atomic<unsigned> looks_{0};
    HANDLE thread_ = nullptr;
};

// Each of 200 real keys, at moments spread over the first 0.4 s after the
// saver's window appears (while it becomes the active window and, on a desk
// of several monitors, while its windows there are placed), ends its saver.
// Each saver starts over a window of the user's that has the keyboard, as a
// desktop always has a window in front. Wine hands a key to nobody, not even
// as raw input, while no window is in front, which on a desk with no window
// manager happens for a moment while the foreground passes from one window
// to another (Windows passes it in one step): a key that went unheard while
// the window in front changed (or was none) at any moment from just before
// to just after the key is that, and is only counted; a few of those are
// expected, every other key must be heard.
TEST_F(SaverTest, EveryKeyEndsTheSaverWhenEverItComesAfterTheWindowAppears) {
    WriteSettingsFile(SettingsText(5, 1, 5000));
    TestWindow user("UsersWindow", "a window of the user", nullptr, WS_POPUP | WS_VISIBLE, 200, 100);
    std::vector<DWORD> unheard;  // the delays of keys that did not end the saver
    int inPassing = 0;           // keys that went unheard while the foreground passed on
    for (int i = 0; i < 200; ++i) {
        const DWORD delay = static_cast<DWORD>(i * 37 % 401);
        ASSERT_TRUE(BringToForeground(user.Hwnd)) << i;
        SaverProcess saver("/s");
        ASSERT_NE(WaitForWindow(kSaverClass, kSaverTitle, 15000), nullptr)
            << i << (saver.WaitExit(0) ? ": the saver ended without a window" : ": the saver shows no window")
            << " (process " << saver.Id() << "); the windows:" << WindowsOnTheDesk();
        PumpFor(delay);  // the moment of the key is what the test varies
        ASSERT_TRUE(WaitUntil([] { return GetForegroundWindow() != nullptr; }, 15000)) << i << ": no window in front";
        ForegroundWatch watch;
        PressKeys({'A'});
        const bool passedOn = watch.Stop();
        if (saver.WaitExit(15000) != std::optional<DWORD>(0)) {
            (passedOn ? void(++inPassing) : unheard.push_back(delay));
            PressKeys({'B'});  // a second key, so that the next round starts without it
            ASSERT_EQ(saver.WaitExit(15000), std::optional<DWORD>(0)) << i << ": not even a second key ends it";
        }
        ASSERT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 15000)) << i;
    }
    EXPECT_EQ(unheard, std::vector<DWORD>{}) << "keys this many milliseconds after the window appeared went unheard";
    EXPECT_LE(inPassing, 10) << "keys that went unheard while the foreground passed on";
}

// Waits until a clock second later than the present one has just begun, so
// that a few posted events fall in one second, and none before in it.
void StartOfALaterSecond() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    const WORD present = t.wSecond;
    do {
        Sleep(2);
        GetLocalTime(&t);
    } while (t.wSecond == present || t.wMilliseconds > 100);
}

// Keys are typed for real (they go where the keyboard focus is); pointer
// events are posted, so that each counts once (Wine reports a real move twice).
struct CloseCase {
    const char* name;
    std::vector<WORD> keys;
    std::vector<UINT> messages;
    WPARAM wparam;
    bool closes;
};

LRESULT CALLBACK TakesNoClose(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    return msg == WM_CLOSE ? 0 : DefWindowProcA(w, msg, wp, lp);
}

TEST_F(SaverTest, KeysButtonsAndTheFourthPointerEventInASecondCloseAndStoreThePosition) {
    const CloseCase cases[] = {
        {"a key", {'A'}, {}, 0, true},
        {"F10", {VK_F10}, {}, 0, true},
        {"Alt", {VK_MENU}, {}, 0, true},
        {"Alt+F4", {VK_MENU, VK_F4}, {}, 0, true},
        {"right button", {}, {WM_RBUTTONDOWN}, MK_RBUTTON, true},
        {"four moves", {}, {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE}, 0, true},
        {"three moves and a release", {}, {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEMOVE}, 0, true},
        {"three moves", {}, {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE}, 0, false},
        // What the system reports to a window shown, moved or placed anew under a still pointer.
        {"five moves where the pointer stands", {}, {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE}, 0, false},
    };
    // The caller takes no close: on a busy machine the rest of a key press
    // that ended the saver (the F4 of Alt+F4) may reach it once it has the
    // foreground back, and would close it as it would close any window.
    WNDCLASSA steady{};
    steady.lpfnWndProc = TakesNoClose;
    steady.hInstance = GetModuleHandleA(nullptr);
    steady.lpszClassName = "SteadyCallerWindow";
    RegisterClassA(&steady);
    for (const CloseCase& c : cases) {
        TestWindow caller("SteadyCallerWindow", c.name, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200);
        ASSERT_TRUE(BringToForeground(caller.Hwnd)) << c.name;
        WriteSettingsFile(SettingsText(20, 1, 5000));
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr) << c.name;
        ASSERT_TRUE(WaitForForeground(w, 10000)) << c.name << ": the keyboard is the saver's";
        StartOfALaterSecond();  // the pointer's last event lies in an earlier second
        if (!c.keys.empty()) PressKeys(c.keys);
        // Each move somewhere else, unless the pointer stands still.
        const bool still = std::string(c.name).find("stands") != std::string::npos;
        POINT at;
        GetCursorPos(&at);
        for (UINT m : c.messages) {
            if (!still) at.x += 3;
            PostMessageA(w, m, c.wparam, MAKELPARAM(at.x, at.y));
        }
        const std::optional<DWORD> exit = saver.WaitExit(c.closes ? 10000 : 700);
        if (!c.closes) {
            EXPECT_EQ(exit, std::nullopt) << c.name << " must not close the saver";
            EXPECT_NE(FindWindowA(kSaverClass, kSaverTitle), nullptr) << c.name;
            continue;  // TearDown-like close below
        }
        EXPECT_EQ(exit, std::optional<DWORD>(0)) << c.name;
        const auto stored = SettingsValue("continueat");
        ASSERT_TRUE(stored) << c.name;
        EXPECT_GT(std::stol(*stored), 5000) << c.name << ": the position of the last step drawn";
        EXPECT_EQ(SettingsValue("LinZahl"), std::optional<std::string>("200")) << "only continueat is written";
        WaitForForeground(caller.Hwnd, 10000);
        EXPECT_EQ(GetForegroundWindow(), caller.Hwnd) << c.name << ": the caller gets the foreground back";
    }
}

// Starts the full-screen saver on the settings file as it is, and ends it
// with a real key once its first step has painted the screen black (what it
// draws may lie far beyond the screen) and it has the keyboard.
void StartAndEndOnAKey(const std::string& name) {
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr) << name;
    ASSERT_TRUE(WaitUntil([] { const Screen s = CaptureScreen(); return s.NonBlack() < s.Pixels.size() / 2; }, 15000))
        << name;
    ASSERT_TRUE(WaitForForeground(w, 10000)) << name;
    PressKeys({'A'});
    EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0)) << name << ": the key ends the saver";
}

// Whatever a hand-edited file holds (with a matching checksum), each step
// stays short enough that the saver takes a real key and stores its position.
TEST_F(SaverTest, HandEditedGeometryOfAnySizeStillEndsOnAKey) {
    struct Case { const char* name; int32_t msDelay, corners, length, zoom; } cases[] = {
        {"thirty million corners", 5, 30000000, 25, 15},
        {"the most corners drawn, no pause", 0, 1900, 25, 15},
        {"lines and zoom far beyond the screen, no pause", 0, 1000, 2000000000, 2000000000},
    };
    for (const auto& c : cases) {
        WriteSettingsFile(SettingsText(c.msDelay, 1, 5000, 200, c.corners, c.length, c.zoom));
        StartAndEndOnAKey(c.name);
        const auto stored = SettingsValue("continueat");
        ASSERT_TRUE(stored) << c.name;
        EXPECT_GT(std::stol(*stored), 5000) << c.name << ": it drew and stored its position";
    }
}

// Whatever a hand-edited file holds in the rotation's keys, its section and
// the presets it takes turns with, the saver starts and takes a real key; so
// does the next start, on what the first one wrote.
TEST_F(SaverTest, AHandEditedRotationStillStartsAndEndsOnAKey) {
    struct Case { const char* name; const char* file; } cases[] = {
        {"keys out of range", "[Vireska Settings]\r\nRotation=7\r\nRotationMinutes=-5\r\nRotationOrder=9\r\nMonitorPresets=3\r\n"},
        {"a record of bad numbers",
         "[Vireska Settings]\r\nRotation=1\r\n[Presets]\r\nSet0=Odd,x,99999999,-7,2000000000,,1,1,0,2000000000,\r\n"},
        {"a preset without fields", "[Vireska Settings]\r\nRotation=2\r\nRotationMinutes=1\r\n[Presets]\r\nSet0=Bare\r\n"},
        {"a record of the rotation in pieces",
         "[Vireska Settings]\r\nRotation=1\r\nRotationOrder=1\r\ncontinue=1\r\n[Presets]\r\nSet0=A,0,20,5,60,1,1,1,5,15,\r\n"
         "[Vireska Rotation]\r\nCurrent=Nobody\r\nLeft0=Gone\r\nLeft1=\r\nLeft2=A\r\nPosition0=A\r\n"
         "Position1=A,-4\r\nPosition2=,99\r\nPosition3=A,99999999\r\nPreset0=,\r\n"},
        {"each monitor's presets in pieces",
         "[Vireska Settings]\r\nRotation=2\r\nMonitorPresets=1\r\nMonitors=1\r\n[Presets]\r\nSet0=A,0,20,5,60,1,1,1,5,15,\r\n"
         "Set1=B,0,-3,0,0,9,9,9,-1,99,\r\n[Vireska Rotation]\r\nShowing0=Gone\r\nShowing1=\r\nShowing2=A\r\n"
         "Showing3=B,7\r\n"},
    };
    for (const auto& c : cases) {
        WriteSettingsFile(c.file);
        StartAndEndOnAKey(c.name);
        StartAndEndOnAKey(std::string(c.name) + ", started again on what it wrote");
    }
}

TEST_F(SaverTest, ClosedFromOutsideItStoresNothing) {
    const std::string original = SettingsText(5, 1, 777);
    WriteSettingsFile(original);
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForDrawing(100, 15000)) << "it draws, so it has a position it could store";
    PostMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(ReadSettingsFile(), original);
}

// While another process of the program holds the settings file, a saver
// still starts; when a key ends it, the screen is the user's again at once,
// the saver answers while it waits for the file, and it stores its position
// once the file is free. So also when the holder made the lock with rights
// of its own and belongs to another user (SYSTEM here; an elevated process's
// objects belong to the administrators): rights that let every process take
// its turn and no more (as the program's own lock has, whoever makes it), and
// rights that let nobody else open it (an older release's lock, made by an
// elevated process).
TEST_F(SaverTest, ABusySettingsFileNeitherKeepsTheSaverFromStartingNorFreezesItsEnd) {
    struct Holder { const char* name; const char* rights; } holders[] = {
        {"a holder", nullptr},
        {"a holder whose lock every process may take turns with", "O:SYD:(A;;0x00100001;;;WD)"},
        {"a holder whose lock nobody else may open", "O:SYD:"},
    };
    for (const Holder& holder : holders) {
        WriteSettingsFile(SettingsText(20, 1, 5000));
        PSECURITY_DESCRIPTOR rights = nullptr;
        if (holder.rights) {
            ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(holder.rights, SDDL_REVISION_1, &rights,
                                                                             nullptr));
        }
        SECURITY_ATTRIBUTES sa{sizeof sa, rights, FALSE};
        HANDLE busy = CreateMutexExA(&sa, kSettingsFileMutex, CREATE_MUTEX_INITIAL_OWNER, MUTEX_ALL_ACCESS);
        LocalFree(rights);
        ASSERT_NE(busy, nullptr) << holder.name;
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr) << holder.name;
        ASSERT_TRUE(WaitForDrawing(100, 15000)) << holder.name << ": it draws, so it has a position to store";
        ASSERT_TRUE(WaitForForeground(w, 10000)) << holder.name;
        PressKeys({'A'});
        WaitUntil([&] { return !IsWindowVisible(w); }, 15000);
        EXPECT_FALSE(IsWindowVisible(w)) << holder.name << ": the saver's window goes at once";
        EXPECT_EQ(SettingsValue("continueat"), std::optional<std::string>("5000"))
            << holder.name << ": nothing is written while the file is busy";
        DWORD_PTR result = 0;
        EXPECT_NE(SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, 8000, &result), 0)
            << holder.name << ": it answers while it waits";
        ReleaseMutex(busy);
        CloseHandle(busy);
        EXPECT_EQ(saver.WaitExit(15000), std::optional<DWORD>(0)) << holder.name;
        const auto stored = SettingsValue("continueat");
        ASSERT_TRUE(stored) << holder.name;
        EXPECT_GT(std::stol(*stored), 5000) << holder.name << ": the position is stored once the file is free";
        ASSERT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 10000)) << holder.name;
    }
}

// The end of the session (log-off, restart, shut-down) ends the saver as a
// key does, with its position stored; a session end that another program
// cancels leaves it running. (end_session.sh has Wine end the session.)
// While another program holds the settings file, a rotating saver still
// shows at once and hears every key: it moves the rotation on at its start
// and changes its preset in memory, and writes each when the file is free
// (here only once the saver has ended, which it did before). The file tells
// the order: when the window shows, and when a key after a change hides it,
// nothing has been written yet.
TEST_F(SaverTest, AHeldSettingsFileMakesARotatingSaverNeitherLateNorDeaf) {
    const std::string presets = "[Presets]\r\nSet0=Slow Nine,0,90,9,33,1,1,1,200,12,\r\n"
                                "Set1=Slow Five,0,120,5,60,2,1,0,200,15,\r\nSet2=Slow Three,0,60,3,40,0,1,1,200,15,\r\n";
    struct Case { const char* name; const char* rotation; bool change; const char* then; } cases[] = {
        {"a new preset at each start", "Rotation=1", false, "Slow Five"},
        {"a timed change", "Rotation=2\r\nRotationMinutes=1", true, "Slow Five"},
    };
    for (const Case& c : cases) {
        const std::string file = "[Vireska Settings]\r\n" + std::string(c.rotation) + "\r\ncontinue=1\r\n" + presets +
                                 "[Vireska Rotation]\r\nCurrent=Slow Nine\r\nPosition0=Slow Nine,4200\r\n";
        WriteSettingsFile(file);
        HANDLE busy = CreateMutexA(nullptr, TRUE, kSettingsFileMutex);
        ASSERT_NE(busy, nullptr) << c.name;
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr) << c.name;
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, 15000)) << c.name;
        EXPECT_EQ(ReadSettingsFile(), file) << c.name << ": the window shows before anything is written";
        ASSERT_TRUE(WaitForDrawing(100, 15000)) << c.name;
        if (c.change) {
            PostMessageA(w, WM_TIMER, 1, 0);  // the saver's rotation timer
            ASSERT_TRUE(WaitForScreenChanges(3, 15000)) << c.name << ": it draws after the change";
        }
        ASSERT_TRUE(WaitForForeground(w, 10000)) << c.name;
        PressKeys({'A'});
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(w); }, 15000)) << c.name;
        EXPECT_EQ(ReadSettingsFile(), file) << c.name << ": the key was heard before anything was written";
        ReleaseMutex(busy);
        CloseHandle(busy);
        EXPECT_EQ(saver.WaitExit(15000), std::optional<DWORD>(0)) << c.name;
        EXPECT_EQ(SettingsValue("Current", "Vireska Rotation"), std::optional<std::string>(c.then))
            << c.name << ": the rotation moved on once the file was free";
        ASSERT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 10000)) << c.name;
    }
}

TEST_F(SaverTest, TheEndOfTheSessionStoresThePositionAndACancelledOneChangesNothing) {
    WriteSettingsFile(SettingsText(20, 1, 5000));
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForDrawing(100, 15000)) << "it draws, so it has a position to store";
    EXPECT_NE(SendMessageA(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0) << "the saver lets the session end";
    SendMessageA(w, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);  // another program said no
    EXPECT_EQ(saver.WaitExit(500), std::nullopt) << "a cancelled end changes nothing";
    EXPECT_EQ(SettingsValue("continueat"), std::optional<std::string>("5000"));
    SendMessageA(w, WM_QUERYENDSESSION, 0, 0);
    SendMessageA(w, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    const auto stored = SettingsValue("continueat");
    ASSERT_TRUE(stored);
    EXPECT_GT(std::stol(*stored), 5000) << "the next run resumes where this one ended";
}

// A settings file as another program wrote it (90 lines, 9 corners, length
// 33, a step every 200 ms, resuming after step 4200): the saver draws exactly
// what the render tool draws for that file, so neither fell back to defaults
// (the render tool's own test checks the values it reads).
TEST_F(SaverTest, AResumedRunShowsExactlyWhatTheRenderToolDraws) {
    const std::string before = ReadFixture("vireska-other-program.ini");
    ASSERT_FALSE(before.empty());
    WriteSettingsFile(before);
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForForeground(w, 10000));
    ASSERT_TRUE(WaitForScreenChanges(5, 15000)) << "some steps";
    const Screen shot = CaptureScreen();
    PressKeys({'X'});
    ASSERT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    const int drawn = StepsDrawnAfter4200();
    ASSERT_GE(drawn, 4);
    ASSERT_GT(shot.NonBlack(), 100u);
    EXPECT_TRUE(ShowsWhatTheRenderToolDraws(shot, before, drawn))
        << "the screen equals none of the render tool's pictures for the last steps up to " << drawn;
}

// The position a rotation stored for a preset ("PositionN=name,step"), or -1.
int RotationPosition(const std::string& name) {
    for (int n = 0; n < 10; ++n) {
        const auto item = SettingsValue("Position" + std::to_string(n), "Vireska Rotation");
        if (item && item->rfind(name + ",", 0) == 0) return std::stoi(item->substr(name.size() + 1));
    }
    return -1;
}

// A rotation in the list's order: each start draws the preset after the one
// that showed, from where that preset was left (its first step when never
// shown), exactly as the render tool draws it for the file as it stood; the
// run stores where it stopped as that preset's position; after the last
// preset comes the first.
TEST_F(SaverTest, EachStartOfARotationDrawsTheNextPresetFromWhereItWasLeft) {
    const std::string settings = "[Vireska Settings]\r\nRotation=1\r\nRotationOrder=0\r\ncontinue=1\r\n"
                                 "[Presets]\r\nSet0=Slow Nine,0,90,9,33,1,1,1,200,12,\r\n"
                                 "Set1=Slow Five,0,120,5,60,2,1,0,200,15,\r\nSet2=Slow Three,0,60,3,90,0,1,1,200,9,\r\n";
    WriteSettingsFile(settings + "[Vireska Rotation]\r\nCurrent=Slow Nine\r\nPosition0=Slow Five,4200\r\n");
    struct Start { const char* preset; int from; } starts[] = {{"Slow Five", 4200}, {"Slow Three", 0}, {"Slow Nine", 0}};
    for (const Start& start : starts) {
        const std::string before = ReadSettingsFile();
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr) << start.preset;
        ASSERT_TRUE(WaitForForeground(w, 10000)) << start.preset;
        ASSERT_TRUE(WaitForScreenChanges(5, 15000)) << start.preset << ": some steps";
        const Screen shot = CaptureScreen();
        PressKeys({'X'});
        ASSERT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0)) << start.preset;
        EXPECT_EQ(SettingsValue("Current", "Vireska Rotation"), std::optional<std::string>(start.preset));
        const int drawn = RotationPosition(start.preset) - start.from;
        ASSERT_GE(drawn, 4) << start.preset << ": its position is stored";
        EXPECT_EQ(SettingsValue("continueat"), std::nullopt) << "the settings' own position stays as it was";
        const std::string after = ReadSettingsFile();
        EXPECT_TRUE(ShowsWhatTheRenderToolDraws(shot, before, drawn))
            << start.preset << ": the screen equals none of the render tool's pictures for the last steps up to " << drawn;
        WriteSettingsFile(after);
    }
}

// A timed rotation (Rotation 2) goes on with the preset that was showing; when
// its time has come (the test is the clock: it sends the saver window its
// timer) the position of the preset being left is stored at once, and the
// next preset starts between two steps on a cleared screen, drawing exactly
// what the render tool draws for the file as the change left it.
TEST_F(SaverTest, ATimedRotationChangesThePresetWithinARunAndStoresWhereItLeftTheLast) {
    WriteSettingsFile("[Vireska Settings]\r\nRotation=2\r\nRotationMinutes=1\r\ncontinue=1\r\n"
                      "[Presets]\r\nSet0=Slow Nine,0,90,9,33,1,1,1,200,12,\r\nSet1=Slow Five,0,120,5,60,2,1,0,200,15,\r\n"
                      "[Vireska Rotation]\r\nCurrent=Slow Nine\r\nPosition0=Slow Nine,4200\r\n");
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForForeground(w, 10000));
    ASSERT_TRUE(WaitForScreenChanges(3, 15000)) << "Slow Nine draws";
    PostMessageA(w, WM_TIMER, 1, 0);  // the saver's rotation timer
    ASSERT_TRUE(WaitUntil([] { return SettingsValue("Current", "Vireska Rotation") == std::optional<std::string>("Slow Five"); },
                          15000))
        << "the rotation moved on";
    const std::string changed = ReadSettingsFile();
    // (The first of the screen changes may be the window's black, not a step.)
    EXPECT_GT(RotationPosition("Slow Nine"), 4200) << "where Slow Nine was left is stored at the change";
    ASSERT_TRUE(WaitForScreenChanges(5, 15000)) << "Slow Five draws";
    const Screen shot = CaptureScreen();
    PressKeys({'X'});
    ASSERT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    const int drawn = RotationPosition("Slow Five");
    ASSERT_GE(drawn, 4) << "Slow Five's position is stored when the saver ends";
    EXPECT_TRUE(ShowsWhatTheRenderToolDraws(shot, changed, drawn))
        << "the screen equals none of the render tool's pictures of Slow Five up to step " << drawn;
}

// The wallpaper rotates too: a start moves the rotation on (here, a timed one
// goes on with the preset showing), its time come (the test sends the host
// its timer) it stores where it left that preset and moves on, and when it is
// ended ("Terminate") it stores where it left the one it drew last.
TEST_F(SaverTest, AWallpaperChangesPresetsAndStoresWhereItLeftThem) {
    WriteSettingsFile("[Vireska Settings]\r\nRotation=2\r\nRotationMinutes=5\r\ncontinue=1\r\n"
                      "[Presets]\r\nSet0=Slow Nine,0,90,9,33,1,1,1,200,12,\r\nSet1=Slow Five,0,120,5,60,2,1,0,200,15,\r\n"
                      "[Vireska Rotation]\r\nCurrent=Slow Nine\r\nPosition0=Slow Nine,4200\r\n");
    TestDesktop desktop(DesktopShape::Windows10, false, DeskNow().All);
    SaverProcess wallpaper("-r");
    const HWND host = desktop.WaitForWallpaper();
    ASSERT_NE(host, nullptr);
    PostMessageA(host, WM_TIMER, 1, 0);  // the host's rotation timer
    EXPECT_TRUE(WaitUntil([] { return SettingsValue("Current", "Vireska Rotation") == std::optional<std::string>("Slow Five"); },
                          15000))
        << "the rotation moved on";
    EXPECT_GE(RotationPosition("Slow Nine"), 4200) << "where Slow Nine was left is stored at the change";
    SendMessageA(host, WM_CLOSE, 0, 0);
    EXPECT_EQ(wallpaper.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_GE(RotationPosition("Slow Five"), 0) << "where the wallpaper left Slow Five is stored when it ends";
    EXPECT_EQ(SettingsValue("continueat"), std::nullopt) << "the settings' own position stays as it was";
}

BOOL CALLBACK AddOtherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM rects) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY))
        reinterpret_cast<std::vector<RECT>*>(rects)->push_back(info.rcMonitor);
    return TRUE;
}

std::vector<RECT> OtherMonitors() {
    std::vector<RECT> rects;
    EnumDisplayMonitors(nullptr, nullptr, AddOtherMonitor, reinterpret_cast<LPARAM>(&rects));
    return rects;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every other monitor is covered by one topmost, owned window of the saver's
// process (no taskbar button), which is on top there; nothing of the user's
// windows shows: the window is black, unless `drawn` (it shows a rosette).
// What the desk shows otherwise, one line each; none once it is so.
std::vector<std::string> CoverFaults(const SaverProcess& saver, HWND saverWindow, const std::vector<RECT>& others,
                                     bool drawn = false) {
    std::vector<std::string> faults;
    const std::vector<HWND> covers = VisibleWindowsOf(saver.Id(), saverWindow);
    if (covers.size() != others.size())
        faults.push_back(std::to_string(covers.size()) + " covers for " + std::to_string(others.size()) +
                         " other monitors: one cover for each other monitor");
    for (const RECT& m : others) {
        const std::string at = "the monitor at " + std::to_string(m.left) + "," + std::to_string(m.top);
        size_t covering = 0;
        for (HWND c : covers) {
            RECT r;
            GetWindowRect(c, &r);
            if (!SameRect(r, m)) continue;
            ++covering;
            if (!(GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_TOPMOST)) faults.push_back(at + ": a cover is not topmost");
            if (GetWindow(c, GW_OWNER) == nullptr) faults.push_back(at + ": a cover is not owned, so it has a taskbar button");
        }
        if (covering != 1) faults.push_back(at + ": " + std::to_string(covering) + " covers");
        DWORD onTop = 0;
        GetWindowThreadProcessId(WindowFromPoint(POINT{(m.left + m.right) / 2, (m.top + m.bottom) / 2}), &onTop);
        if (onTop != saver.Id()) faults.push_back(at + ": the saver's window is not on top there");
        if (!drawn && CaptureArea(m).NonBlack() != 0) faults.push_back(at + " shows something");
    }
    return faults;
}

void ExpectCovered(const SaverProcess& saver, HWND saverWindow, const std::vector<RECT>& others, const char* when,
                   bool drawn = false) {
    EXPECT_EQ(CoverFaults(saver, saverWindow, others, drawn), std::vector<std::string>{}) << when;
}

// Real pointer moves, `dx` pixels each, from where the pointer is.
void MovePointer(int times, int dx) {
    for (int i = 0; i < times; ++i) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = dx;
        in.mi.dwFlags = MOUSEEVENTF_MOVE;
        SendInput(1, &in, sizeof in);
        PumpFor(20);
    }
}

using MonitorTest = SaverTest;

// In every mode of the setting "Monitors" the saver window covers the
// primary monitor as with one monitor and a window of the saver covers every
// other one, and each monitor shows what the setting asks for: the rosette on
// the primary one and black elsewhere (0), a rosette of each monitor's size
// (1), or each monitor's part of one rosette across all (2), each exactly the
// render tool's picture. The pointer over any monitor counts as over the saver.
TEST_F(MonitorTest, EachModeShowsItsRosettesOnTheMonitorsAndThePointerThereEndsTheSaver) {
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), ExpectedMonitors) << "the desk the test command set up";
    const std::vector<RECT> others = OtherMonitors();
    ASSERT_EQ(others.size(), static_cast<size_t>(ExpectedMonitors - 1));
    ASSERT_FALSE(others.empty()) << "run with --monitors=N on a desk of N monitors";
    const Desk desk = DeskNow();
    const std::string fixture = ReadFixture("vireska-other-program.ini");  // a step every 200 ms after step 4200
    for (int mode : {0, 1, 2}) {
        const std::string name = "mode " + std::to_string(mode);
        // A window of the user's on every other monitor.
        std::vector<std::unique_ptr<TestWindow>> windows;
        for (const RECT& m : others) {
            windows.push_back(std::make_unique<TestWindow>("UsersWindow", "a window of the user", nullptr,
                                                           WS_POPUP | WS_VISIBLE, 300, 200));
            SetWindowPos(windows.back()->Hwnd, HWND_TOP, m.left + 40, m.top + 40, 300, 200, SWP_SHOWWINDOW);
        }
        WaitUntil([&] { return CaptureArea(others.front()).NonBlack() > 50000u; }, 10000);
        ASSERT_GT(CaptureArea(others.front()).NonBlack(), 50000u) << "the user's window shows before the saver starts";
        const std::string file = WithMonitors(fixture, mode);
        WriteSettingsFile(file);
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr) << name;
        RECT rc;
        GetWindowRect(w, &rc);
        EXPECT_TRUE(SameRect(rc, desk.Monitors[desk.Primary])) << name << ": the saver window covers the primary monitor";
        const bool drawn = mode != 0;
        WaitUntil([&] { return CoverFaults(saver, w, others, drawn).empty(); }, 15000);
        ExpectCovered(saver, w, others, name.c_str(), drawn);
        ASSERT_TRUE(WaitForForeground(w, 10000)) << name;

        ASSERT_TRUE(WaitForScreenChanges(5, 15000, desk.All)) << name << ": some steps";
        const RECT& last = others.back();
        SetCursorPos((last.left + last.right) / 2, (last.top + last.bottom) / 2);
        StartOfALaterSecond();  // the pointer's last event lies in an earlier second
        const Screen shot = CaptureArea(desk.All);
        if (mode == 0)
            MovePointer(4, 3);
        else if (mode == 1)
            ClickAt((last.left + last.right) / 2, (last.top + last.bottom) / 2);
        else
            PressKeys({'A'});
        EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0))
            << name << ": ended over the monitor at " << last.left << "," << last.top;
        const int drawnSteps = StepsDrawnAfter4200();
        ASSERT_GE(drawnSteps, 4) << name << ": the position is stored";
        // The render tool reads the same file: put the start back.
        WriteSettingsFile(file);
        bool shows = false;
        for (int k = drawnSteps; !shows && k >= 1 && k >= drawnSteps - 3; --k) shows = DeskShowsAfter(shot, desk, mode, k);
        EXPECT_TRUE(shows) << name << ": the monitors show none of the render tool's pictures for the last steps up to "
                           << drawnSteps;
        EXPECT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 10000));
    }
}

// Whether each monitor of `desk` shows in `shot` the render tool's picture
// of its own look, for the settings file as it stands, after one of the last
// few steps up to `steps[m]`.
bool EachMonitorShowsItsLook(const Screen& shot, const Desk& desk, const std::vector<int>& steps) {
    const POINT origin{desk.All.left, desk.All.top};
    bool all = true;
    for (size_t m = 0; m < desk.Monitors.size(); ++m) {
        const RECT& r = desk.Monitors[m];
        const std::string which = "--monitors " + std::to_string(desk.Monitors.size()) + " --monitor " + std::to_string(m + 1);
        const std::vector<uint32_t> shown = PartOf(shot, origin, r);
        bool same = false;
        for (int k = steps[m]; !same && k >= 1 && k >= steps[m] - 5; --k)
            same = Rendered(k, r.right - r.left, r.bottom - r.top, std::nullopt, std::nullopt, which) == shown;
        EXPECT_TRUE(same) << "monitor " << m + 1 << " shows none of the render tool's pictures for the last steps up to "
                          << steps[m];
        all &= same;
    }
    return all;
}

// Whether a full-screen saver just started shows, takes the foreground and
// changes the screens of `desk` `steps` times.
bool ShowsAndDraws(const Desk& desk, int steps) {
    const HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    return w && WaitForForeground(w, 10000) && WaitForScreenChanges(steps, 15000, desk.All);
}

// A different preset on each monitor: the rotation's next presets, one for
// each monitor in the system's order, each from where it was left (its first
// step when never shown). Each monitor shows exactly the render tool's
// picture of its own preset for the desk's monitor, and the run stores where
// it left each of them.
TEST_F(MonitorTest, EachMonitorDrawsTheRotationsNextPresetFromWhereItWasLeft) {
    const Desk desk = DeskNow();
    ASSERT_EQ(desk.Monitors.size(), static_cast<size_t>(ExpectedMonitors));
    ASSERT_GE(desk.Monitors.size(), 2u) << "run with --monitors=N on a desk of N monitors";
    const std::string file =
        "[Vireska Settings]\r\nRotation=1\r\nMonitorPresets=1\r\ncontinue=1\r\n"
        "[Presets]\r\nSet0=Slow Nine,0,90,9,33,1,1,1,200,12,\r\nSet1=Slow Five,0,120,5,60,2,1,0,200,15,\r\n"
        "Set2=Slow Three,0,60,3,90,0,1,1,200,9,\r\n"
        "[Vireska Rotation]\r\nCurrent=Slow Nine\r\nPosition0=Slow Five,4200\r\nPosition1=Slow Nine,9000\r\n";
    struct Drawn { const char* preset; int from; } drawn[] = {{"Slow Five", 4200}, {"Slow Three", 0}, {"Slow Nine", 9000}};
    WriteSettingsFile(file);
    SaverProcess saver("/s");
    ASSERT_TRUE(ShowsAndDraws(desk, 5));
    const Screen shot = CaptureArea(desk.All);
    PressKeys({'X'});
    ASSERT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    const size_t monitors = desk.Monitors.size();
    for (size_t m = 0; m < monitors; ++m)
        EXPECT_EQ(SettingsValue("Showing" + std::to_string(m), "Vireska Rotation"), std::optional<std::string>(drawn[m].preset));
    EXPECT_EQ(SettingsValue("Current", "Vireska Rotation"), std::optional<std::string>(drawn[monitors - 1].preset));
    std::vector<int> steps;
    for (size_t m = 0; m < monitors; ++m) {
        steps.push_back(RotationPosition(drawn[m].preset) - drawn[m].from);
        ASSERT_GE(steps.back(), 2) << drawn[m].preset << ": its position is stored";
    }
    // The render tool reads the file as it was before the start.
    WriteSettingsFile(file);
    EachMonitorShowsItsLook(shot, desk, steps);
}

// Four presets for the rotation tests on a desk of several monitors, each slow.
constexpr char kFourSlowPresets[] =
    "[Presets]\r\nSet0=Slow Nine,0,90,9,33,1,1,1,200,12,\r\nSet1=Slow Five,0,120,5,60,2,1,0,200,15,\r\n"
    "Set2=Slow Three,0,60,3,90,0,1,1,200,9,\r\nSet3=Slow Seven,0,80,7,40,1,1,0,200,11,\r\n";

// A timed rotation with a different preset on each monitor goes on with the
// presets that were showing; when its time has come (the test sends the saver
// window its timer) every monitor changes to the rotation's next preset, the
// positions of those being left stored at once, each new one drawing exactly
// what the render tool draws for it after the change.
TEST_F(MonitorTest, ATimedRotationChangesThePresetOfEveryMonitor) {
    const Desk desk = DeskNow();
    const size_t monitors = desk.Monitors.size();
    ASSERT_TRUE(monitors >= 2 && monitors <= 3) << "run with --monitors=N on a desk of 2 or 3 monitors";
    const char* names[] = {"Slow Nine", "Slow Five", "Slow Three", "Slow Seven"};
    std::string file = std::string("[Vireska Settings]\r\nRotation=2\r\nMonitorPresets=1\r\ncontinue=1\r\n") +
                       kFourSlowPresets + "[Vireska Rotation]\r\nCurrent=" + names[monitors - 1] + "\r\n";
    for (size_t m = 0; m < monitors; ++m) file += "Showing" + std::to_string(m) + "=" + names[m] + "\r\n";
    WriteSettingsFile(file);
    SaverProcess saver("/s");
    ASSERT_TRUE(ShowsAndDraws(desk, 3)) << "the presets showing draw";
    PostMessageA(FindWindowA(kSaverClass, kSaverTitle), WM_TIMER, 1, 0);  // the saver's rotation timer
    // The next presets: those after the last one showing, round the list.
    std::vector<std::string> next;
    for (size_t m = 0; m < monitors; ++m) next.push_back(names[(monitors + m) % 4]);
    ASSERT_TRUE(WaitUntil([&] { return SettingsValue("Current", "Vireska Rotation") == std::optional<std::string>(next.back()); },
                          15000))
        << "the rotation moved on";
    const std::string changed = ReadSettingsFile();
    for (size_t m = 0; m < monitors; ++m) {
        EXPECT_EQ(SettingsValue("Showing" + std::to_string(m), "Vireska Rotation"), std::optional<std::string>(next[m]));
        if (std::find(next.begin(), next.end(), names[m]) == next.end()) {
            EXPECT_GE(RotationPosition(names[m]), 1) << "where " << names[m] << " was left is stored at the change";
        }
    }
    ASSERT_TRUE(WaitForScreenChanges(5, 15000, desk.All)) << "the next presets draw";
    const Screen shot = CaptureArea(desk.All);
    PressKeys({'X'});
    ASSERT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    std::vector<int> drawn;
    for (const std::string& name : next) drawn.push_back(RotationPosition(name));
    // Each new preset started where the file left it at the change (one
    // never shown at its first step); the render tool reads that file.
    WriteSettingsFile(changed);
    for (size_t m = 0; m < monitors; ++m) {
        drawn[m] -= std::max(RotationPosition(next[m]), 0);
        ASSERT_GE(drawn[m], 2) << next[m] << ": its position is stored when the saver ends";
    }
    EachMonitorShowsItsLook(shot, desk, drawn);
}

// The wallpaper draws a different preset on each monitor too, and when it is
// ended stores where it left each of them.
TEST_F(MonitorTest, TheWallpaperDrawsAPresetOnEachMonitorAndStoresWhereItLeftThem) {
    const Desk desk = DeskNow();
    ASSERT_GE(desk.Monitors.size(), 2u) << "run with --monitors=N on a desk of N monitors";
    WriteSettingsFile(std::string("[Vireska Settings]\r\nRotation=1\r\nMonitorPresets=1\r\ncontinue=1\r\n") +
                      kFourSlowPresets + "[Vireska Rotation]\r\nPosition0=Slow Five,4200\r\n");
    TestDesktop desktop(DesktopShape::Windows10, false, desk.All);
    SaverProcess wallpaper("-r");
    const HWND host = desktop.WaitForWallpaper();
    ASSERT_NE(host, nullptr);
    SendMessageA(host, WM_CLOSE, 0, 0);
    EXPECT_EQ(wallpaper.WaitExit(10000), std::optional<DWORD>(0));
    const char* names[] = {"Slow Nine", "Slow Five", "Slow Three"};
    for (size_t m = 0; m < desk.Monitors.size(); ++m) {
        EXPECT_EQ(SettingsValue("Showing" + std::to_string(m), "Vireska Rotation"), std::optional<std::string>(names[m]));
        EXPECT_GE(RotationPosition(names[m]), m == 1 ? 4200 : 0) << "where the wallpaper left " << names[m];
    }
    EXPECT_EQ(SettingsValue("continueat"), std::nullopt) << "the settings' own position stays as it was";
}

// The saver's windows, each where it stands.
std::vector<RECT> WindowRectsOf(DWORD pid) {
    std::vector<RECT> rects;
    for (HWND v : VisibleWindowsOf(pid)) {
        RECT r;
        GetWindowRect(v, &r);
        rects.push_back(r);
    }
    return rects;
}

// Whether `rects` are exactly the monitors of `desk`, in any order.
bool OnTheMonitors(std::vector<RECT> rects, const Desk& desk) {
    std::vector<RECT> monitors = desk.Monitors;
    const auto before = [](const RECT& a, const RECT& b) { return std::tie(a.left, a.top) < std::tie(b.left, b.top); };
    std::sort(rects.begin(), rects.end(), before);
    std::sort(monitors.begin(), monitors.end(), before);
    return std::equal(rects.begin(), rects.end(), monitors.begin(), monitors.end(), SameRect);
}

// Tells the saver of a change of the desk, as the system does.
void SendDeskChange(HWND saver, UINT msg) {
    if (msg == WM_DISPLAYCHANGE)
        SendMessageA(saver, msg, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    else if (msg == WM_SETTINGCHANGE)
        SendMessageA(saver, msg, SPI_SETWORKAREA, 0);
    else
        SendDpiChanged(saver);
}

// When the desk changes, the saver's windows are placed on the monitors there
// are then, before the system's message returns (Wine cannot change the
// monitors while a program runs: the test moves the windows away and sends
// the system's messages of a change); the move that Windows reports to a
// window placed under a pointer that stands still (the test sends it, as
// Wine does not) does not count, however many there are.
TEST_F(MonitorTest, TheWindowsFollowTheDeskAndMovesThatNobodyMadeDoNotCount) {
    const std::vector<RECT> others = OtherMonitors();
    ASSERT_FALSE(others.empty()) << "run with --monitors=N on a desk of N monitors";
    const Desk desk = DeskNow();
    WriteSettingsFile(WithMonitors(SettingsText(20, 1, 5000), 1));
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    WaitUntil([&] { return CoverFaults(saver, w, others, true).empty(); }, 15000);
    ASSERT_TRUE(WaitForForeground(w, 10000));
    const RECT& last = others.back();
    SetCursorPos((last.left + last.right) / 2, (last.top + last.bottom) / 2);
    StartOfALaterSecond();  // the pointer's last event lies in an earlier second
    const UINT changes[] = {WM_DISPLAYCHANGE, WM_SETTINGCHANGE, WM_DPICHANGED, WM_DISPLAYCHANGE, WM_SETTINGCHANGE, WM_DPICHANGED};
    for (UINT change : changes) {
        for (HWND v : VisibleWindowsOf(saver.Id())) SetWindowPos(v, nullptr, 10, 10, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
        SendDeskChange(w, change);
        EXPECT_TRUE(OnTheMonitors(WindowRectsOf(saver.Id()), desk))
            << "message " << change << ": every window back on its monitor when the message returns";
        POINT pointer;
        GetCursorPos(&pointer);
        HWND under = WindowFromPoint(pointer);
        ScreenToClient(under, &pointer);
        // Sent, not posted: handled before the windows are moved away again,
        // it is where the pointer is (a posted one would be taken relative to
        // wherever its window stands by then).
        SendMessageA(under, WM_MOUSEMOVE, 0, MAKELPARAM(pointer.x, pointer.y));
    }
    WaitUntil([&] { return CoverFaults(saver, w, others, true).empty(); }, 15000);
    ExpectCovered(saver, w, others, "after the changes of the desk", true);
    EXPECT_EQ(saver.WaitExit(0), std::nullopt) << "moves that nobody made do not end the saver";
    PressKeys({'A'});
    EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    const auto stored = SettingsValue("continueat");
    ASSERT_TRUE(stored);
    EXPECT_GT(std::stol(*stored), 5000) << "it went on drawing from its counter";
}

// A change of the desk after which one monitor's window had to move starts
// that monitor's rosette anew; the others go on untouched, so that at the end
// they show the render tool's picture of every step since the start.
TEST_F(MonitorTest, AChangeStartsAnewOnlyTheRosettesOfWindowsThatHadToMove) {
    const std::vector<RECT> others = OtherMonitors();
    ASSERT_FALSE(others.empty()) << "run with --monitors=N on a desk of N monitors";
    const Desk desk = DeskNow();
    const std::string file = WithMonitors(ReadFixture("vireska-other-program.ini"), 1);  // a step every 200 ms after step 4200
    WriteSettingsFile(file);
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    WaitUntil([&] { return CoverFaults(saver, w, others, true).empty(); }, 15000);
    ASSERT_TRUE(WaitForForeground(w, 10000));
    // A step, and the next, drawn before the change.
    const auto nextStep = [] {
        const Screen before = CaptureScreen();
        return WaitUntil([&] { return CaptureScreen().Pixels != before.Pixels; }, 10000);
    };
    ASSERT_TRUE(WaitForDrawing(100, 15000));
    ASSERT_TRUE(nextStep());
    const RECT& moved = others.back();
    HWND window = WindowFromPoint(POINT{(moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2});
    for (UINT change : {UINT{WM_DISPLAYCHANGE}, UINT{WM_DPICHANGED}}) {
        SetWindowPos(window, nullptr, moved.left + 10, moved.top + 10, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
        SendDeskChange(w, change);
        RECT r;
        GetWindowRect(window, &r);
        EXPECT_TRUE(SameRect(r, moved)) << "message " << change << ": the window is back on its monitor";
    }
    ASSERT_TRUE(nextStep()) << "a step after the change";
    const Screen shot = CaptureArea(desk.All);
    PressKeys({'A'});
    ASSERT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    const int drawn = StepsDrawnAfter4200();
    ASSERT_GE(drawn, 3);
    WriteSettingsFile(file);  // the render tool reads the same file: put the start back
    for (const RECT& m : desk.Monitors) {
        if (SameRect(m, moved)) continue;
        bool shows = false;
        for (int k = drawn; !shows && k >= 1 && k >= drawn - 3; --k)
            shows = MonitorShowsAfter(shot, POINT{desk.All.left, desk.All.top}, m, m, k);
        EXPECT_TRUE(shows) << "the monitor at " << m.left << "," << m.top
                           << " shows every step since the start, up to one of the last before " << drawn;
    }
}

// With several monitors the desktop spans them all, and so does the
// wallpaper's window behind the icons. (What it draws there does not reach
// the screen under Wine; WallpaperPictureTest looks at the picture.)
TEST_F(MonitorTest, TheWallpaperSpansTheWholeDesktopBehindTheIcons) {
    const RECT all = DeskNow().All;
    ASSERT_GT(all.right - all.left, GetSystemMetrics(SM_CXSCREEN)) << "a desk of several monitors";
    TestDesktop desktop(DesktopShape::Windows10, false, all);
    SaverProcess wallpaper("-r");
    HWND host = desktop.WaitForWallpaper();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(GetParent(host), desktop.WallpaperPlace());
    RECT rc;
    GetWindowRect(host, &rc);
    EXPECT_TRUE(SameRect(rc, all)) << "at " << rc.left << "," << rc.top << " to " << rc.right << "," << rc.bottom;
    EXPECT_EQ(wallpaper.WaitExit(500), std::nullopt);
    // The desk changes: the desktop spans the primary monitor alone, then all
    // but a strip, and the system tells the wallpaper's process (its
    // top-level windows) so; the wallpaper has followed when the message
    // returns. (Its own look twice a second could follow too, but seldom
    // between the two.)
    const RECT primary{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT narrowed{all.left, all.top, all.right - 100, all.bottom};
    struct Change { UINT msg; RECT desktop; } changes[] = {{WM_DISPLAYCHANGE, primary}, {WM_DPICHANGED, narrowed}};
    for (const Change& c : changes) {
        SetWindowPos(desktop.WallpaperPlace(), nullptr, c.desktop.left, c.desktop.top, c.desktop.right - c.desktop.left,
                     c.desktop.bottom - c.desktop.top, SWP_NOZORDER | SWP_NOACTIVATE);
        for (HWND top : TopLevelWindowsOf(wallpaper.Id())) {
            if (c.msg == WM_DISPLAYCHANGE)
                SendMessageA(top, c.msg, 32, MAKELPARAM(primary.right, primary.bottom));
            else
                SendDpiChanged(top);
        }
        GetWindowRect(host, &rc);
        EXPECT_TRUE(SameRect(rc, c.desktop)) << "message " << c.msg << ": the wallpaper follows its desktop: at "
                                             << rc.left << "," << rc.top << " to " << rc.right << "," << rc.bottom;
    }
    SendMessageA(host, WM_CLOSE, 0, 0);
    EXPECT_EQ(wallpaper.WaitExit(10000), std::optional<DWORD>(0));
}

// The wallpaper's picture, on every desk and in every mode of "Monitors".
// Under Wine the drawing of a child window that another process owns never
// reaches the screen, so this test runs the saver's host window in its own
// process, inside a white window of its own that spans every monitor as the
// desktop's window does, and looks at the screen: each monitor shows exactly
// the render tool's picture as the mode asks (see DeskShowsAfter).
using WallpaperPictureTest = SaverTest;

// Taken from within the host's message loop, between two steps. The host is
// first repainted, as when a window that covered it goes away, which clears
// its drawing at the next step: from then on the picture is known whichever
// came first at the start, the host's first repaint or its first step. Then
// the changes are made in turn, each three steps after the one before, and
// the picture is taken three steps after the last.
struct WallpaperShot : StepWatch {
    HWND Place = nullptr;
    RECT All{};
    DWORD Start = 0;
    std::optional<int32_t> RepaintedAt;  // the counter when the host was repainted
    std::vector<std::function<void(HWND host)>> Changes;
    std::vector<int32_t> ChangedAt;  // the counter at each change
    bool Taken = false;
    Screen Picture;
};
WallpaperShot* TheShot = nullptr;

void CALLBACK TakeWallpaperShot(HWND, UINT, UINT_PTR, DWORD) {
    WallpaperShot& s = *TheShot;
    HWND host = FindWindowExA(s.Place, nullptr, kHostClass, kHostTitle);
    if (s.Taken || GetTickCount() - s.Start > 20000) {
        PostMessageA(host, WM_CLOSE, 0, 0);
        return;
    }
    if (!s.Quiet()) return;
    if (!s.RepaintedAt) {
        if (s.LastCounter - s.Steps->Settings().ContinueAt < 2) return;
        InvalidateRect(host, nullptr, FALSE);
        UpdateWindow(host);
        s.RepaintedAt = s.LastCounter;
        return;
    }
    const size_t done = s.ChangedAt.size();
    if (s.LastCounter - (done ? s.ChangedAt.back() : *s.RepaintedAt) < 3) return;
    if (done < s.Changes.size()) {
        s.Changes[done](host);
        s.ChangedAt.push_back(s.LastCounter);
        return;
    }
    s.Picture = CaptureArea(s.All);
    s.Taken = true;
    PostMessageA(host, WM_CLOSE, 0, 0);
}

// Runs the wallpaper's host window in this process inside `place` until the
// shot is taken (or its time is up).
void TakeShot(WallpaperShot& shot, HWND place, const PatternSettings& settings, HWND applicationWindow = nullptr) {
    StepRunner rosettes(settings);
    shot.Place = place;
    shot.Steps = &rosettes;
    TheShot = &shot;
    shot.Start = GetTickCount();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, TakeWallpaperShot);
    RunHostWindow(place, rosettes, HostUse::Wallpaper, applicationWindow);
    KillTimer(nullptr, timer);
    TheShot = nullptr;
}

TEST_F(WallpaperPictureTest, EachMonitorShowsWhatTheSettingAsksForAndNothingElse) {
    UseExtendedPrecision();  // as the saver's own steps run
    const Desk desk = DeskNow();
    ASSERT_EQ(desk.Monitors.size(), static_cast<size_t>(ExpectedMonitors));
    const int width = desk.All.right - desk.All.left, height = desk.All.bottom - desk.All.top;
    for (int mode : {0, 1, 2}) {
        // A step every 200 ms after step 4200.
        const std::string file = WithMonitors(ReadFixture("vireska-other-program.ini"), mode);
        WriteSettingsFile(file);
        Win32Profile profile;
        PatternSettings settings = ReadIniSet(profile, SettingsFilePath(), 0);
        ASSERT_EQ(settings.StepCounter, 4200);
        ASSERT_EQ(settings.Monitors, MonitorModeOf(mode));

        TestWindow place("WallpaperPlace", "", nullptr, WS_POPUP | WS_VISIBLE, width, height);
        SetWindowPos(place.Hwnd, HWND_TOPMOST, desk.All.left, desk.All.top, width, height, SWP_SHOWWINDOW);
        const auto white = [](const RECT& m) {
            const Screen s = CaptureArea(m);
            return std::count(s.Pixels.begin(), s.Pixels.end(), RGB(255, 255, 255)) == static_cast<long>(s.Pixels.size());
        };
        const auto allWhite = [&] { return std::all_of(desk.Monitors.begin(), desk.Monitors.end(), white); };
        WaitUntil(allWhite, 10000);
        ASSERT_TRUE(allWhite()) << "the window beneath the wallpaper shows white on every monitor";

        WallpaperShot shot;
        shot.All = desk.All;
        TakeShot(shot, place.Hwnd, settings);

        ASSERT_TRUE(shot.Taken) << "mode " << mode << ": the wallpaper drew three steps after its repaint";
        EXPECT_TRUE(DeskShowsAfter(shot.Picture, desk, mode, shot.LastCounter - *shot.RepaintedAt, *shot.RepaintedAt))
            << "mode " << mode << ": the monitors show the render tool's pictures of steps " << *shot.RepaintedAt + 1
            << " to " << shot.LastCounter;
    }
}

// A host follows its parent's size: when the parent (the preview area, the
// desktop) grows, the host is laid out anew at the new size and draws the
// rosette of that size from the counter it had then, its area cleared and its
// ring empty.
struct FollowShot : StepWatch {
    HWND Place = nullptr;
    DWORD Start = 0;
    std::optional<int32_t> ResizedAt, SeenAt;  // the counter when the parent grew, when the host had followed
    bool Taken = false;
    Screen Picture;
};
FollowShot* TheFollowShot = nullptr;
constexpr int kGrownWidth = 420, kGrownHeight = 330;

void CALLBACK TakeFollowShot(HWND, UINT, UINT_PTR, DWORD) {
    FollowShot& s = *TheFollowShot;
    HWND host = FindWindowExA(s.Place, nullptr, kHostClass, kHostTitle);
    if (s.Taken || GetTickCount() - s.Start > 20000) {
        PostMessageA(host, WM_CLOSE, 0, 0);
        return;
    }
    if (!s.Quiet()) return;
    if (!s.ResizedAt) {
        if (s.LastCounter - s.Steps->Settings().ContinueAt < 2) return;
        SetWindowPos(s.Place, nullptr, 0, 0, kGrownWidth, kGrownHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        s.ResizedAt = s.LastCounter;
        return;
    }
    if (!s.SeenAt) {
        RECT client{};
        GetClientRect(host, &client);
        if (client.right == kGrownWidth && client.bottom == kGrownHeight) s.SeenAt = s.LastCounter;
        return;
    }
    if (s.LastCounter - *s.SeenAt < 3) return;
    RECT place{};
    GetWindowRect(s.Place, &place);
    s.Picture = CaptureArea(place);
    s.Taken = true;
    PostMessageA(host, WM_CLOSE, 0, 0);
}

TEST_F(WallpaperPictureTest, AHostFollowsItsParentsSizeAndDrawsAnewThere) {
    UseExtendedPrecision();
    WriteSettingsFile(ReadFixture("vireska-other-program.ini"));  // a step every 200 ms after step 4200
    Win32Profile profile;
    PatternSettings settings = ReadIniSet(profile, SettingsFilePath(), 0);
    TestWindow place("PreviewPlace", "", nullptr, WS_POPUP | WS_VISIBLE, 300, 200);
    SetWindowPos(place.Hwnd, HWND_TOPMOST, 100, 100, 300, 200, SWP_SHOWWINDOW);
    StepRunner rosettes(settings);
    FollowShot shot;
    shot.Place = place.Hwnd;
    shot.Steps = &rosettes;
    TheFollowShot = &shot;
    shot.Start = GetTickCount();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, TakeFollowShot);
    RunHostWindow(place.Hwnd, rosettes, HostUse::Preview);
    KillTimer(nullptr, timer);
    TheFollowShot = nullptr;
    ASSERT_TRUE(shot.Taken) << "the host followed the parent's new size and drew three steps there";
    // Laid out anew somewhere between the parent's growing and the host's new size being seen.
    bool shows = false;
    for (int32_t at = *shot.ResizedAt; !shows && at <= *shot.SeenAt; ++at)
        shows = Rendered(shot.LastCounter - at, kGrownWidth, kGrownHeight, at) == shot.Picture.Pixels;
    EXPECT_TRUE(shows) << "the parent shows the render tool's picture at its new size from a counter between "
                       << *shot.ResizedAt << " and " << *shot.SeenAt;
}

// The wallpaper follows each change of the desk before the application
// window's message of it returns (WM_DISPLAYCHANGE, then WM_DPICHANGED; each
// time the desktop has become narrower, so that the right-most monitor loses
// a strip of it), and starts anew only the rosette whose part of the desktop
// changed: the other monitors show the render tool's picture of every step
// since the start (since the host's repaint, see WallpaperShot), the changed
// one that of the steps since the last change.
TEST_F(WallpaperPictureTest, EachChangeOfTheDeskIsFollowedAtOnceAndStartsAnewOnlyTheRosettesItChanged) {
    UseExtendedPrecision();
    const Desk desk = DeskNow();
    const int width = desk.All.right - desk.All.left, height = desk.All.bottom - desk.All.top;
    // A step every 200 ms after step 4200, a rosette on every monitor.
    WriteSettingsFile(WithMonitors(ReadFixture("vireska-other-program.ini"), 1));
    Win32Profile profile;
    PatternSettings settings = ReadIniSet(profile, SettingsFilePath(), 0);
    TestWindow place("WallpaperPlace", "", nullptr, WS_POPUP | WS_VISIBLE, width, height);
    SetWindowPos(place.Hwnd, HWND_TOPMOST, desk.All.left, desk.All.top, width, height, SWP_SHOWWINDOW);
    HWND application = CreateApplicationWindow("desk changes");
    ASSERT_NE(application, nullptr);
    WallpaperShot shot;
    shot.All = desk.All;
    std::vector<std::string> faults;
    constexpr int kStrip = 100;  // the width the desktop loses at each change
    for (UINT msg : {UINT{WM_DISPLAYCHANGE}, UINT{WM_DPICHANGED}})
        shot.Changes.push_back([&, msg](HWND host) {
            RECT now{};
            GetWindowRect(place.Hwnd, &now);
            const int narrower = now.right - now.left - kStrip;
            SetWindowPos(place.Hwnd, nullptr, 0, 0, narrower, now.bottom - now.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (msg == WM_DISPLAYCHANGE)
                SendMessageA(application, msg, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
            else
                SendDpiChanged(application);
            RECT client{};
            GetClientRect(host, &client);
            if (client.right != narrower) faults.push_back("message " + std::to_string(msg) + ": not followed when it returned");
        });
    TakeShot(shot, place.Hwnd, settings, application);
    DestroyWindow(application);

    ASSERT_TRUE(shot.Taken) << "the wallpaper drew three steps after each change";
    EXPECT_EQ(faults, std::vector<std::string>{});
    const POINT origin{desk.All.left, desk.All.top};
    const int32_t changed = shot.ChangedAt.back();
    RECT narrowed = desk.All;
    narrowed.right -= kStrip * static_cast<int>(shot.Changes.size());
    for (const RECT& m : desk.Monitors) {
        RECT shown{};
        IntersectRect(&shown, &m, &narrowed);
        const bool same = SameRect(shown, m);
        const int32_t since = same ? *shot.RepaintedAt : changed;
        EXPECT_TRUE(MonitorShowsAfter(shot.Picture, origin, m, shown, shot.LastCounter - since, since))
            << "the monitor at " << m.left << "," << m.top << (same ? ", untouched," : ", narrowed,")
            << " shows the render tool's picture of steps " << since + 1 << " to " << shot.LastCounter;
    }
}

// Of the pixels lit in `before` within rows [top, bottom): how many, and how many are black in `after`.
std::pair<size_t, size_t> LitThenBlack(const Screen& before, const Screen& after, int top, int bottom) {
    size_t lit = 0, gone = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < before.Width; ++x)
            if (before.At(x, y) != 0) {
                ++lit;
                gone += after.At(x, y) == 0;
            }
    return {lit, gone};
}

TEST_F(SaverTest, RepaintsLowerThan470PixelsAreClearedAtTheNextStep) {
    struct Case { int height; bool cleared; } cases[] = {{200, true}, {469, true}, {500, false}};
    for (const auto& c : cases) {
        WriteSettingsFile(SettingsText(700, 1, 5000));  // a step every 0.7 s
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr);
        // A band of that height through the middle, where the rosette is.
        const int top = (GetSystemMetrics(SM_CYSCREEN) - c.height) / 2;
        // Once the saver's black covers the screen and the rosette has lit enough of the band.
        Screen before;
        WaitUntil([&] {
            before = CaptureScreen();
            return ShowsDrawing(before, 0) && LitThenBlack(before, before, top, top + c.height).first > 300;
        }, 15000);
        // The band needs repainting, as when a window that covered it goes away.
        // (Wine restores an uncovered window from its own copy without asking it.)
        const RECT band{0, top, GetSystemMetrics(SM_CXSCREEN), top + c.height};
        InvalidateRect(w, &band, FALSE);
        // Nothing is erased this early in the run, so lit pixels turn black only by the clear.
        const size_t lit = LitThenBlack(before, before, top, top + c.height).first;
        ASSERT_GT(lit, 300u);
        const auto cleared = [&](size_t share) {
            return LitThenBlack(before, CaptureScreen(), top, top + c.height).second > lit / share;
        };
        if (c.cleared)
            EXPECT_TRUE(WaitUntil([&] { return cleared(2); }, 10000)) << c.height << " rows: cleared at the next step";
        else  // nothing must happen over three steps
            EXPECT_FALSE(WaitUntil([&] { return cleared(20); }, 2100)) << c.height << " rows: left as they were";
        for (HWND w : TopLevelWindows(kSaverClass, kSaverTitle)) PostMessageA(w, WM_CLOSE, 0, 0);
        ASSERT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    }
}

TEST_F(SaverTest, PreviewLivesInsideItsParentUntilClosedOrTheParentGoes) {
    for (bool destroyParent : {false, true}) {
        auto parent = std::make_unique<TestWindow>("PreviewArea", "preview", nullptr, WS_POPUP | WS_VISIBLE, 152, 112);
        SetWindowPos(parent->Hwnd, HWND_TOPMOST, 100, 100, 152, 112, SWP_SHOWWINDOW);
        SaverProcess preview("/p " + std::to_string(reinterpret_cast<intptr_t>(parent->Hwnd)));
        HWND host = WaitForChild(parent->Hwnd);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(host, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_POPUP),
                  static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_DISABLED));
        RECT rc;
        GetWindowRect(host, &rc);
        EXPECT_EQ(rc.right - rc.left, 152);
        EXPECT_EQ(rc.bottom - rc.top, 112);
        // Drawing is not checked here: under Wine the drawing of a child window
        // that another process owns does not reach the screen.
        // A click over the preview reaches the parent, not the disabled host.
        ClickAt(176, 156);
        EXPECT_EQ(preview.WaitExit(800), std::nullopt) << "a click must not end the preview";
        if (destroyParent)
            parent.reset();
        else
            PostMessageA(host, WM_CLOSE, 0, 0);
        EXPECT_EQ(preview.WaitExit(10000), std::optional<DWORD>(0)) << (destroyParent ? "parent destroyed" : "WM_CLOSE");
    }
    EXPECT_EQ(ReadSettingsFile(), "");
}

// This test program itself, started as "--parent-window FILE", holds a
// window for a preview and writes its handle to FILE.
std::string ParentWindowArguments(const std::string& handleFile) { return "--parent-window \"" + handleFile + "\""; }

TEST_F(SaverTest, APreviewEndsWhenTheProcessOfItsParentDies) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string handleFile = std::string(temp) + "vireska-parent.txt";
    DeleteFileA(handleFile.c_str());
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    auto owner = std::make_unique<SaverProcess>(ParentWindowArguments(handleFile), self);
    std::string handle;
    for (int i = 0; i < 200 && handle.empty(); ++i) {
        PumpFor(50);
        handle = ReadFileBytes(handleFile);
    }
    ASSERT_FALSE(handle.empty()) << "the parent's process made its window";
    HWND parent = reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(handle)));
    SaverProcess preview("/p " + handle);
    ASSERT_NE(WaitForChild(parent), nullptr);
    EXPECT_EQ(preview.WaitExit(500), std::nullopt);
    owner.reset();  // the parent's process is killed; its window goes with it
    EXPECT_EQ(preview.WaitExit(10000), std::optional<DWORD>(0)) << "the preview ends without its parent";
    DeleteFileA(handleFile.c_str());
}

// The wallpaper asks the shell to make room behind the icons and lives there
// on the desktops that have such room, in the icon list on the others; it is
// as large as its place; when it ends, the desktop and its icons are painted
// anew and every window of the tree stays.
TEST_F(SaverTest, WallpaperGoesBehindTheIconsWhereTheDesktopMakesRoom) {
    struct Case { const char* name; DesktopShape shape; bool arranged; bool behind; } cases[] = {
        {"an older desktop", DesktopShape::Older, false, false},
        {"Windows 10", DesktopShape::Windows10, false, true},
        {"Windows 10 with the room made before", DesktopShape::Windows10, true, true},
        {"Windows 11 24H2", DesktopShape::Windows11_24H2, false, true},
        {"Windows 11 24H2 with the room made before", DesktopShape::Windows11_24H2, true, true},
    };
    for (const auto& c : cases) {
        TestDesktop desktop(c.shape, c.arranged);
        SaverProcess wallpaper("-r");
        HWND host = desktop.WaitForWallpaper();
        ASSERT_NE(host, nullptr) << c.name;
        EXPECT_GE(desktop.Asked, 1) << c.name << ": the shell is asked for room";
        EXPECT_EQ(GetParent(host), desktop.WallpaperPlace()) << c.name;
        EXPECT_EQ(desktop.WallpaperPlace() != desktop.Icons, c.behind) << c.name;
        RECT rc;
        GetWindowRect(host, &rc);
        EXPECT_EQ(rc.right - rc.left, 400) << c.name;
        EXPECT_EQ(rc.bottom - rc.top, 300) << c.name;
        EXPECT_EQ(wallpaper.WaitExit(500), std::nullopt) << c.name;
        desktop.ForgetPaints();
        SendMessageA(host, WM_CLOSE, 0, 0);
        EXPECT_EQ(wallpaper.WaitExit(10000), std::optional<DWORD>(0)) << c.name;
        WaitUntil([&] { return desktop.Painted(desktop.WallpaperPlace()) && desktop.Painted(desktop.Icons); }, 10000);
        EXPECT_TRUE(desktop.Painted(desktop.WallpaperPlace())) << c.name << ": the wallpaper's place is painted anew";
        EXPECT_TRUE(desktop.Painted(desktop.Icons)) << c.name << ": the icons are painted anew";
        for (HWND w : desktop.All()) EXPECT_TRUE(IsWindow(w)) << c.name << ": a window of the desktop was closed";
    }
    EXPECT_EQ(ReadSettingsFile(), "");
}

// Run by protected_settings.sh with the settings file in the Windows
// directory refusing writes (chattr +i), as for a standard user.
TEST_F(SaverTest, WindowsDirectoryRefusesSoTheResumePositionGoesToTheUserCopy) {
    const std::string before = ReadSettingsFile();
    ASSERT_FALSE(before.empty()) << "the script writes the file first";
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForDrawing(100, 15000)) << "it draws, so it has a position to store";
    ASSERT_TRUE(WaitForForeground(w, 10000));
    PressKeys({'A'});
    EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(ReadSettingsFile(), before);
    const std::string copy = ReadUserCopy();
    const auto stored = SettingsValueIn(copy, "continueat");
    ASSERT_TRUE(stored) << "the user copy holds the position";
    EXPECT_GT(std::stol(*stored), 0);
    // The file as it was, with the position added at the end of its section.
    std::string expected = before;
    expected.insert(expected.find("[Registration]"), "continueat=" + *stored + "\r\n");
    EXPECT_EQ(copy, expected);
}

// The user's copy lies in the user's own folder. An elevated saver neither
// reads nor writes it: it resumes from and stores its position in the
// Windows directory's file alone.
TEST_F(SaverTest, AnElevatedSaverNeitherReadsNorWritesTheUserCopy) {
    const std::string copy = SettingsText(5, 1, 123400);
    WriteUserCopy(copy);
    WriteSettingsFile(SettingsText(5, 1, 5000));
    SaverProcess saver("/s", "", Elevated());
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForDrawing(100, 15000));
    ASSERT_TRUE(WaitForForeground(w, 10000));
    PressKeys({'A'});
    EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0));
    const auto stored = SettingsValueIn(ReadSettingsFile(), "continueat");
    ASSERT_TRUE(stored) << "the position is stored in the Windows directory's file";
    EXPECT_GT(std::stol(*stored), 5000);
    EXPECT_LT(std::stol(*stored), 123400) << "it resumed from the Windows directory's file";
    EXPECT_EQ(ReadUserCopy(), copy);
}

// Whatever a program of the user puts at the copy's place that is no plain
// file with one name (here a second name of a batch file, before the start
// or in place of the copy after the saver read it), the saver never writes
// through it: the batch file stays as it was.
TEST_F(SaverTest, AUserCopyThatIsASecondNameOfAnotherFileIsNeverWritten) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string victim = std::string(temp) + "vireska-victim.bat", text = "@echo off\r\n";
    const std::string copy = UserCopyFilePath();
    for (bool afterTheRead : {false, true}) {
        const char* name = afterTheRead ? "swapped after the saver read the copy" : "before the start";
        WriteFileBytes(victim, text);
        WriteUserCopy(SettingsText(5, 1, 123400));
        if (!afterTheRead) {
            DeleteFileA(copy.c_str());
            ASSERT_TRUE(CreateHardLinkA(copy.c_str(), victim.c_str(), nullptr)) << GetLastError();
        }
        WriteSettingsFile(SettingsText(5, 1, 5000));
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr) << name;
        ASSERT_TRUE(WaitForDrawing(100, 15000)) << name;
        if (afterTheRead) {
            ASSERT_TRUE(MoveFileExA(copy.c_str(), (copy + ".old").c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
            ASSERT_TRUE(CreateHardLinkA(copy.c_str(), victim.c_str(), nullptr)) << GetLastError();
        }
        ASSERT_TRUE(WaitForForeground(w, 10000)) << name;
        PressKeys({'A'});
        EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0)) << name;
        EXPECT_EQ(ReadFileBytes(victim), text) << name;
        // It counts as no copy: the Windows directory's file takes the
        // position (Wine's user may write it), from where the saver started.
        const auto stored = SettingsValueIn(ReadSettingsFile(), "continueat");
        ASSERT_TRUE(stored) << name;
        EXPECT_GT(std::stol(*stored), afterTheRead ? 123400 : 5000) << name;
        EXPECT_LT(std::stol(*stored), afterTheRead ? 3000000 : 123400) << name;
        DeleteFileA((copy + ".old").c_str());
        DeleteFileA(copy.c_str());
    }
    DeleteFileA(victim.c_str());
}

// The Windows 95 family's password check, with a test PASSWORD.CPL.
class PasswordTest : public SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        char dir[MAX_PATH];
        GetSystemDirectoryA(dir, sizeof dir);
        Installed = std::string(dir) + "\\PASSWORD.CPL";
        ASSERT_TRUE(CopyFileA(PasswordLibrary.c_str(), Installed.c_str(), FALSE)) << Installed;
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\VireskaTest");
    }
    void TearDown() override {
        SaverTest::TearDown();
        DeleteFileA(Installed.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\VireskaTest");
        SetFamily(false);
        SetUsePassword(std::nullopt);
    }
    static void SetDword(HKEY root, const char* path, const char* name, DWORD value) {
        HKEY key;
        RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    static DWORD GetDword(const char* name) {
        DWORD value = 0, size = sizeof value;
        RegGetValueA(HKEY_CURRENT_USER, "Software\\VireskaTest", name, RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }
    // The Windows 95 family for the saver alone (Wine's per-program version).
    static void SetFamily(bool win98) {
        const char* key = "Software\\Wine\\AppDefaults\\vireska.scr";
        if (!win98) {
            RegDeleteKeyA(HKEY_CURRENT_USER, key);
            return;
        }
        HKEY k;
        RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        RegSetValueExA(k, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win98"), 6);
        RegCloseKey(k);
    }
    static void SetUsePassword(std::optional<DWORD> on) {
        if (on) {
            SetDword(HKEY_CURRENT_USER, "Control Panel\\desktop", "ScreenSaveUsePassword", *on);
        } else {
            HKEY k;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS) {
                RegDeleteValueA(k, "ScreenSaveUsePassword");
                RegCloseKey(k);
            }
        }
    }
    std::string Installed;
};

TEST_F(PasswordTest, AWrongPasswordKeepsTheSaverAndARightOneClosesIt) {
    SetFamily(true);
    SetUsePassword(1);
    SetDword(HKEY_CURRENT_USER, "Software\\VireskaTest", "Answer", 0);
    SaverProcess saver("/s");
    HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForDrawing(100, 15000));
    ASSERT_TRUE(WaitForForeground(w, 10000));
    PressKeys({'A'});
    WaitUntil([] { return GetDword("Calls") >= 1; }, 10000);
    EXPECT_EQ(GetDword("Calls"), 1u);
    EXPECT_EQ(saver.WaitExit(500), std::nullopt) << "a wrong password keeps the saver";
    const Screen a = CaptureScreen();
    WaitUntil([&] { return CaptureScreen().Pixels != a.Pixels; }, 10000);
    EXPECT_NE(a.Pixels, CaptureScreen().Pixels) << "and it goes on drawing";
    SetDword(HKEY_CURRENT_USER, "Software\\VireskaTest", "Answer", 1);
    ASSERT_TRUE(WaitForForeground(w, 10000));
    PressKeys({'B'});
    EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0)) << "a right password closes it";
    EXPECT_EQ(GetDword("Calls"), 2u);
    // The pointer is shown while asking (count 0) and hidden again in between:
    // the second call finds the same count as the first.
    EXPECT_EQ(static_cast<int>(GetDword("Cursor1")), 0);
    EXPECT_EQ(static_cast<int>(GetDword("Cursor2")), 0);
    EXPECT_TRUE(SettingsValue("continueat"));
}

TEST_F(PasswordTest, NoPasswordInUseOrTheNtFamilyNeverAsk) {
    struct Case { const char* name; bool win98; std::optional<DWORD> use; } cases[] = {
        {"password off", true, 0}, {"no value", true, std::nullopt}, {"NT family", false, 1}};
    for (const auto& c : cases) {
        SetFamily(c.win98);
        SetUsePassword(c.use);
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr) << c.name;
        ASSERT_TRUE(WaitForDrawing(100, 15000)) << c.name;
        ASSERT_TRUE(WaitForForeground(w, 10000)) << c.name;
        PressKeys({'A'});
        EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0)) << c.name;
        EXPECT_EQ(GetDword("Calls"), 0u) << c.name;
    }
}

}  // namespace

std::string RecordStartProgram;

// This program itself, started as "--record FILE": it writes its command
// line to FILE, then "last=" and its last word, then "parent=" and the ID of
// the process that started it.
std::string RecorderCommand(const std::string& outFile) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    return "\"" + std::string(self) + "\" --record \"" + outFile + "\"";
}

}  // namespace vireska::e2e

// A window for a preview, in a process of its own, until the process is killed.
int HoldParentWindow(const char* handleFile) {
    vireska::e2e::TestWindow parent("PreviewParentOfAnotherProcess", "preview", nullptr, WS_POPUP | WS_VISIBLE, 152, 112);
    if (FILE* f = std::fopen(handleFile, "wb")) {
        std::fprintf(f, "%lld", static_cast<long long>(reinterpret_cast<intptr_t>(parent.Hwnd)));
        std::fclose(f);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--parent-window") return HoldParentWindow(argv[2]);
    if (const std::optional<int> covered = vireska::e2e::RunAsCover(argc, argv)) return *covered;
    if (argc >= 3 && std::string(argv[1]) == "--record") {
        // The command line, its last word, and the process that started this one.
        DWORD parent = 0;
        const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(all, &entry); more; more = Process32Next(all, &entry))
            if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
        CloseHandle(all);
        if (FILE* f = std::fopen(argv[2], "wb")) {
            std::fprintf(f, "%s\nlast=%s\nparent=%lu\n", GetCommandLineA(), argv[argc - 1],
                         static_cast<unsigned long>(parent));
            std::fclose(f);
        }
        return 0;
    }
    // Window positions and pixels as the screen has them, at any resolution.
    SetProcessDPIAware();
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s VIRESKA.SCR VIRESKA-RENDER.EXE PASSWORD.CPL RECORD-START.EXE [--monitors=N]\n",
                     argv[0]);
        return 2;
    }
    if (argc >= 6 && std::string(argv[5]).rfind("--monitors=", 0) == 0)
        vireska::e2e::ExpectedMonitors = std::atoi(argv[5] + 11);
    vireska::e2e::SetSaverPath(argv[1]);
    vireska::e2e::RenderTool = vireska::e2e::WindowsPath(argv[2]);
    vireska::e2e::PasswordLibrary = vireska::e2e::WindowsPath(argv[3]);
    vireska::e2e::RecordStartProgram = vireska::e2e::WindowsPath(argv[4]);
    return RUN_ALL_TESTS();
}
