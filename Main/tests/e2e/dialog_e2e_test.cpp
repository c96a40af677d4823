// The settings dialog end to end: the real program started without
// arguments or with /c, driven through its controls as a user would.
#include <windows.h>
#include <tlhelp32.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config_dialog.h"
#include "dialog_colours.h"
#include "picture_buttons.h"
#include "resource.h"
#include "saver_harness.h"

namespace vireska::e2e {

std::string RecorderCommand(const std::string& outFile);  // saver_e2e_test.cpp
extern std::string RecordStartProgram;                    // saver_e2e_test.cpp

namespace {

// Every dialog test runs the program from a folder of its own, without an
// executable copy beside it, and with no settings file.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveSettingsFile();
        RemoveUserCopy();
        Folder = std::make_unique<ProgramFolder>();
    }
    void TearDown() override {
        if (HWND d = FindWindowA(nullptr, kDialogTitle)) PostMessageA(d, WM_CLOSE, 0, 0);
        WaitForNoWindow(nullptr, kDialogTitle, 10000);
        Folder.reset();
        RemoveSettingsFile();
        RemoveUserCopy();
    }
    std::unique_ptr<ProgramFolder> Folder;
    // The dialog, once its load has filled every control: the load ends by
    // choosing the first mail address.
    HWND Open(SaverProcess&) {
        HWND d = WaitForWindow(nullptr, kDialogTitle, 15000);
        if (!d) return nullptr;
        // (The window is there before its controls are.)
        const bool loaded = WaitUntil([&] {
            HWND mail = GetDlgItem(d, IDC_COMBOBOX2);
            return mail && SendMessageA(mail, CB_GETCURSEL, 0, 0) == 0;
        }, 15000);
        return loaded ? d : nullptr;
    }
    // Open, then in front with the keyboard, for tests that type.
    HWND OpenInFront(SaverProcess& dialog) {
        HWND d = Open(dialog);
        return d && WaitForForeground(d, 10000) ? d : nullptr;
    }
    static HWND Spin(HWND d, int k) { return GetDlgItem(d, IDC_SPINEDIT1 + k - 1); }
    // Presses a button of the dialog; back once its handler has returned.
    static void Press(HWND d, int id) { SendMessageA(GetDlgItem(d, id), BM_CLICK, 0, 0); }
    // Presses a button whose handler shows a message box titled `title`, and
    // returns the box once it shows.
    static HWND PressForBox(HWND d, int id, const char* title) {
        PostMessageA(GetDlgItem(d, id), BM_CLICK, 0, 0);
        return WaitForWindow(kMessageBoxClass, title, 10000);
    }
    // Closes a message box with its OK button.
    static bool CloseBox(HWND box, const char* title) {
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        return WaitForNoWindow(kMessageBoxClass, title, 10000);
    }
    // Chooses the entry at `position` of drop-down list `id` as the user
    // does; back once the dialog has handled the change.
    static void Choose(HWND d, int id, int position) {
        HWND box = GetDlgItem(d, id);
        SendMessageA(box, CB_SETCURSEL, position, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    }
    // Picks the preset at `position`; back once the fields show it.
    static void Pick(HWND d, int position) { Choose(d, IDC_COMBOBOX1, position); }
    // The page on display.
    static LRESULT Page(HWND d) { return SendMessageA(GetDlgItem(d, IDC_NOTEBOOK), TCM_GETCURSEL, 0, 0); }
    // Shows page `page` as the arrow keys on the tabs do; whether it shows.
    static bool ShowPage(HWND d, LRESULT page) {
        while (Page(d) != page) {
            const LRESULT before = Page(d);
            PostMessageA(GetDlgItem(d, IDC_NOTEBOOK), WM_KEYDOWN, before < page ? VK_RIGHT : VK_LEFT, 0);
            if (!WaitUntil([&] { return Page(d) != before; }, 10000)) return false;
        }
        return true;
    }
};

// The pages, in the order of their tabs.
constexpr LRESULT kSettingsPage = 0, kRotationPage = 1, kAboutPage = 2;

// The signed-in user's screen saver settings and the organisation's policies
// over them, as a test sets them (the test's own prefix); put back as they
// were at the end.
class WindowsSaverSetup {
public:
    static constexpr const char* kUser = "Control Panel\\Desktop";
    static constexpr const char* kPolicy = "Software\\Policies\\Microsoft\\Windows\\Control Panel\\Desktop";
    WindowsSaverSetup() {
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &ActiveBefore, 0);
        SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &TimeoutBefore, 0);
        for (const char* name : kNames) Before.emplace_back(Read(kUser, name));
        RegDeleteTreeA(HKEY_CURRENT_USER, kPolicy);
    }
    ~WindowsSaverSetup() {
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, ActiveBefore, nullptr, SPIF_UPDATEINIFILE);
        SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, TimeoutBefore, nullptr, SPIF_UPDATEINIFILE);
        BOOL now = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &now, 0);  // the change sent on (see User)
        for (size_t i = 0; i < std::size(kNames); ++i) Write(kUser, kNames[i], Before[i]);
        RegDeleteTreeA(HKEY_CURRENT_USER, kPolicy);
    }
    // The user's own, as the system's settings set them: on or off, the
    // minutes as seconds, the chosen file (none: no value), the sign-in screen.
    void User(bool active, unsigned seconds, std::optional<std::string> saver, bool secure = false) {
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active, nullptr, SPIF_UPDATEINIFILE);
        SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, seconds, nullptr, SPIF_UPDATEINIFILE);
        // Under Wine whether savers are on is the X server's, and the change
        // reaches the server with this process's next request that waits for
        // an answer: asked back here, it is there for the dialog.
        BOOL now = !active;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &now, 0);
        EXPECT_EQ(now != FALSE, active) << "the system took the setting";
        Write(kUser, "SCRNSAVE.EXE", saver);
        Write(kUser, "ScreenSaverIsSecure", std::string(secure ? "1" : "0"));
    }
    static void Policy(const char* name, std::optional<std::string> value) { Write(kPolicy, name, value); }
    // Tells every window that the settings changed, as the system's settings do.
    static void Announce() {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Policy"), SMTO_ABORTIFHUNG,
                            5000, &result);
    }

private:
    static constexpr const char* kNames[] = {"SCRNSAVE.EXE", "ScreenSaverIsSecure"};
    static std::optional<std::string> Read(const char* key, const char* name) {
        char value[1024];
        DWORD size = sizeof value;
        if (RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return std::string(value);
    }
    static void Write(const char* key, const char* name, const std::optional<std::string>& value) {
        if (value)
            RegSetKeyValueA(HKEY_CURRENT_USER, key, name, REG_SZ, value->c_str(), static_cast<DWORD>(value->size() + 1));
        else
            RegDeleteKeyValueA(HKEY_CURRENT_USER, key, name);
    }
    BOOL ActiveBefore = TRUE;
    UINT TimeoutBefore = 0;
    std::vector<std::optional<std::string>> Before;
};


// The "[Presets]" section that the dialog writes on a fresh file.
std::string FactoryPresetsText() { return ReadFixture("factory-presets.ini"); }

TEST_F(DialogTest, AFreshFileGetsTheFactoryPresetsAndOkWritesEveryKeyInOrder) {
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(FactoryPresetsText().empty());
    EXPECT_EQ(ReadSettingsFile(), FactoryPresetsText()) << "the first load writes the factory presets";
    EXPECT_EQ(Text(Spin(d, 8)), "5") << "the fields show the settings, not the selected preset";
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETCOUNT, 0, 0), 37);
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(Spin(d, 1))) << "Delay (fine) is off while msDelay is above 0";
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETITEMHEIGHT, 0, 0),
              MulDiv(16, GetDeviceCaps(screen, LOGPIXELSY), 96)) << "the preset list's rows are 16 pixels high";
    ReleaseDC(nullptr, screen);
    Press(d, IDOK);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(ReadSettingsFile(),
              FactoryPresetsText() +
                  "[Vireska Settings]\r\nBoxIndex=0\r\nDelay=0\r\nmsDelay=5\r\nLinZahl=200\r\nEckenZahl=7\r\n"
                  "LinL\xe4nge=25\r\nSpinit=2\r\nErase=1\r\nAutoLength=1\r\nZoom=15\r\ncontinueat=0\r\ncontinue=0\r\n"
                  "indikator=2788\r\nMonitors=1\r\n[Registration]\r\nVersion=330\r\n");
}

// A settings file as another program wrote it: every field shows its value
// (no checksum reset), and OK writes the same bytes back, with "Monitors",
// which that program did not know, added after the keys it wrote.
TEST_F(DialogTest, AFileOfAnotherProgramShowsEveryValueAndOkWritesItBackWithTheNewKey) {
    const std::string file = ReadFixture("vireska-other-program.ini");
    ASSERT_FALSE(file.empty());
    WriteSettingsFile(file);
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    std::vector<std::string> fields;
    for (int k = 1; k <= 10; ++k) fields.push_back(Text(Spin(d, k)));
    // SpinEdit1 to SpinEdit10: Delay, lines, corners, length, spin, erase, auto-length, msDelay, zoom, continueat.
    EXPECT_EQ(fields, (std::vector<std::string>{"0", "90", "9", "33", "1", "1", "1", "200", "12", "4200"}));
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_CHECKBOX1), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETCOUNT, 0, 0), 38);
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETCURSEL, 0, 0), 37);
    EXPECT_EQ(ReadSettingsFile(), file) << "the load writes nothing";
    EXPECT_EQ(Text(GetDlgItem(d, IDC_COMBOBOX4)), "every monitor") << "a file without \"Monitors\"";
    Press(d, IDOK);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    // The same bytes, and the key that came after the others at the end of its section.
    std::string written = file;
    written.insert(written.find("[Registration]"), "Monitors=1\r\n");
    EXPECT_EQ(ReadSettingsFile(), written);
}

TEST_F(DialogTest, PickingAPresetFillsTheFieldsAndCancelWritesNothing) {
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    const std::string afterLoad = ReadSettingsFile();
    Pick(d, 16);  // "Alice in Wonderland"
    EXPECT_EQ(Text(Spin(d, 9)), "-1");
    EXPECT_EQ(Text(Spin(d, 8)), "25");
    EXPECT_EQ(Text(Spin(d, 4)), "270");
    Pick(d, 19);  // "Laser-Show": msDelay 5
    EXPECT_EQ(Text(Spin(d, 2)), "1");
    SetText(Spin(d, 8), "0");
    WaitUntil([&] { return IsWindowEnabled(Spin(d, 1)); }, 10000);
    EXPECT_TRUE(IsWindowEnabled(Spin(d, 1))) << "msDelay 0 enables Delay (fine)";
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(ReadSettingsFile(), afterLoad);
}

TEST_F(DialogTest, AddDeleteSaveAndRestoreChangeThePresetListInTheFileAtOnce) {
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_BTNADD)));
    SetText(GetDlgItem(d, IDC_EDIT1), "Test");
    WaitUntil([&] { return IsWindowEnabled(GetDlgItem(d, IDC_BTNADD)); }, 10000);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_BTNADD)));
    Press(d, IDC_BTNADD);
    EXPECT_EQ(SettingsValue("LinZahl"), std::nullopt);
    EXPECT_NE(ReadSettingsFile().find("Set37=Test,0,200,7,25,2,1,1,5,15,\r\n"), std::string::npos);
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETCURSEL, 0, 0), 37);
    EXPECT_EQ(Text(GetDlgItem(d, IDC_EDIT1)), "");
    Pick(d, 0);
    Press(d, IDC_BTNDELETE);
    const std::string file = ReadSettingsFile();
    EXPECT_NE(file.find("Set0=Wind Shield Wiper,"), std::string::npos);
    EXPECT_NE(file.find("Set36=Test,0,200,7,25,2,1,1,5,15,\r\nSet37=\r\n"), std::string::npos);
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETCURSEL, 0, 0), CB_ERR) << "nothing selected after Delete";
    Press(d, IDC_BTNDELETE);  // nothing selected: nothing happens
    EXPECT_EQ(ReadSettingsFile(), file);
    Press(d, IDC_BTNSAVE);  // nothing selected: nothing happens
    EXPECT_EQ(ReadSettingsFile(), file);
    Pick(d, 36);
    SetText(Spin(d, 3), "9");
    Press(d, IDC_BTNSAVE);
    EXPECT_NE(ReadSettingsFile().find("Set36=Test,0,200,9,25,2,1,1,5,15,\r\nSet37=\r\n"), std::string::npos);
    Press(d, IDC_BTNRESTORE);
    EXPECT_EQ(ReadSettingsFile().substr(0, FactoryPresetsText().size() + 8), FactoryPresetsText() + "Set37=\r\n")
        << "the factory presets replace the first 37 entries";
    EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETCOUNT, 0, 0), 37);
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

TEST_F(DialogTest, TheCallerTakesNoInputWhileTheDialogIsOpenAndGetsTheForegroundBack) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DisplaySettings";
    RegisterClassA(&wc);
    HWND caller = CreateWindowExA(0, wc.lpszClassName, "Display", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    BringToForeground(caller);
    SaverProcess dialog("/c");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetWindow(d, GW_OWNER), caller);
    EXPECT_FALSE(IsWindowEnabled(caller));
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    WaitUntil([&] { return IsWindowEnabled(caller) && GetForegroundWindow() == caller; }, 10000);
    EXPECT_TRUE(IsWindowEnabled(caller));
    EXPECT_EQ(GetForegroundWindow(), caller);
    DestroyWindow(caller);
}

// "Terminate" finds the wallpaper wherever the desktop keeps it, behind the
// icons or in the icon list, closes it and touches nothing else.
TEST_F(DialogTest, TerminateClosesTheRunningWallpaperAndOtherwiseDoesNothing) {
    struct Case { const char* name; DesktopShape shape; bool arranged; } cases[] = {
        {"an older desktop", DesktopShape::Older, false},
        {"Windows 10", DesktopShape::Windows10, false},
        {"Windows 10 with the room made before", DesktopShape::Windows10, true},
        {"Windows 11 24H2", DesktopShape::Windows11_24H2, false},
    };
    for (const auto& c : cases) {
        TestDesktop desktop(c.shape, c.arranged);
        SaverProcess wallpaper("-r");
        HWND host = desktop.WaitForWallpaper();
        ASSERT_NE(host, nullptr) << c.name;
        ASSERT_EQ(GetParent(host), desktop.WallpaperPlace()) << c.name;
        // Another program's window of the host's class and title beside it is no wallpaper of the program.
        UnregisterClassA(kHostClass, GetModuleHandleA(nullptr));
        TestWindow stranger(kHostClass, kHostTitle, desktop.WallpaperPlace(), WS_CHILD, 10, 10);
        SaverProcess dialog("");
        HWND d = Open(dialog);
        ASSERT_NE(d, nullptr);
        Press(d, IDC_BUTTON2);
        EXPECT_EQ(wallpaper.WaitExit(10000), std::optional<DWORD>(0)) << c.name << ": Terminate closes it";
        EXPECT_TRUE(IsWindow(d)) << "the dialog stays open";
        Press(d, IDC_BUTTON2);  // no wallpaper: the icon list's only child stays
        for (HWND w : desktop.All()) EXPECT_TRUE(IsWindow(w)) << c.name << ": a window of the desktop was closed";
        EXPECT_TRUE(IsWindow(stranger.Hwnd)) << c.name << ": another program's window was closed";
        EXPECT_TRUE(IsWindow(d));
        Press(d, IDCANCEL);
        EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
        DestroyWindow(stranger.Hwnd);
        UnregisterClassA(kHostClass, GetModuleHandleA(nullptr));
    }
}

// A wallpaper of the program that stopped answering: its threads suspended,
// so its host window takes no message.
class HungWallpaper {
public:
    HungWallpaper(const TestDesktop& desktop) : Wallpaper("-r") {
        Host = desktop.WaitForWallpaper();
        ForEachThread([](HANDLE t) { SuspendThread(t); });
    }
    ~HungWallpaper() {
        ForEachThread([](HANDLE t) { ResumeThread(t); });
        if (IsWindow(Host)) PostMessageA(Host, WM_CLOSE, 0, 0);
        Wallpaper.WaitExit(15000);
    }
    HWND Host = nullptr;

private:
    template <typename Do>
    void ForEachThread(Do act) {
        const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(all, &entry); more; more = Thread32Next(all, &entry)) {
            if (entry.th32OwnerProcessID != Wallpaper.Id()) continue;
            if (const HANDLE t = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
                act(t);
                CloseHandle(t);
            }
        }
        CloseHandle(all);
    }
    SaverProcess Wallpaper;
};

TEST_F(DialogTest, TerminateGivesUpOnAHungWallpaperAndTheDialogStaysUsable) {
    TestDesktop desktop(DesktopShape::Older);
    HungWallpaper hung(desktop);
    ASSERT_NE(hung.Host, nullptr);
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    PostMessageA(GetDlgItem(d, IDC_BUTTON2), BM_CLICK, 0, 0);
    // The next button takes effect while the wallpaper still hangs: the dialog
    // is back in its message loop.
    HWND box = PressForBox(d, IDC_HELPBTN, "Vireska Settings");
    EXPECT_NE(box, nullptr) << "the dialog hangs with the wallpaper";
    EXPECT_TRUE(CloseBox(box, "Vireska Settings"));
    EXPECT_TRUE(IsWindow(hung.Host));
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

// A comma would end a preset's name in its record and shift every field: it
// cannot be typed, and one that comes another way is taken out.
TEST_F(DialogTest, ACommaNeverReachesAPresetName) {
    SaverProcess dialog("");
    HWND d = OpenInFront(dialog);
    ASSERT_NE(d, nullptr);
    HWND name = GetDlgItem(d, IDC_EDIT1);
    RECT r;
    GetWindowRect(name, &r);
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(d) == name; }, 10000));
    for (WORD key : {WORD('A'), WORD(VK_OEM_COMMA), WORD('B')}) PressKeys({key});
    WaitUntil([&] { return Text(name) == "ab"; }, 10000);
    EXPECT_EQ(Text(name), "ab") << "typed";
    // Pasted over the whole text.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(text), "Sun,set", 8);
    GlobalUnlock(text);
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();
    SendMessageA(name, EM_SETSEL, 0, -1);
    PressKeys({VK_CONTROL, 'V'});
    WaitUntil([&] { return Text(name) == "Sunset"; }, 10000);
    EXPECT_EQ(Text(name), "Sunset") << "pasted";
    Press(d, IDC_BTNADD);
    EXPECT_NE(ReadSettingsFile().find("Set37=Sunset,0,200,7,25,2,1,1,5,15,\r\n"), std::string::npos);
    // Set by another program.
    SetText(name, ",x,y,");
    EXPECT_EQ(Text(name), "xy") << "set by another program";
    Press(d, IDC_BTNADD);
    EXPECT_NE(ReadSettingsFile().find("Set38=xy,0,200,7,25,2,1,1,5,15,\r\n"), std::string::npos);
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

TEST_F(DialogTest, OnDesktopWritesTheValuesReplacesTheWallpaperAndGivesTheCallerBack) {
    TestDesktop desktop(DesktopShape::Windows10);
    SaverProcess older("-r");
    ASSERT_NE(desktop.WaitForWallpaper(), nullptr);
    TestWindow caller("DisplaySettings", "Display", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200);
    BringToForeground(caller.Hwnd);
    SaverProcess dialog("/c");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    SetText(Spin(d, 3), "12");  // unsaved
    Press(d, IDC_BUTTON1);
    EXPECT_EQ(older.WaitExit(10000), std::optional<DWORD>(0)) << "the running wallpaper is closed";
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << "the dialog closes";
    EXPECT_EQ(SettingsValue("EckenZahl"), std::optional<std::string>("12")) << "the values are written first";
    HWND host = desktop.WaitForWallpaper();
    ASSERT_NE(host, nullptr) << "a new wallpaper runs";
    EXPECT_EQ(GetParent(host), desktop.WallpaperPlace()) << "behind the icons, where the old one was";
    EXPECT_NE(desktop.WallpaperPlace(), desktop.Icons);
    ProcessOfWindow newer(host);
    EXPECT_NE(newer.Id, older.Id());
    EXPECT_FALSE(newer.Ends(500)) << "the wallpaper goes on after the dialog has ended";
    EXPECT_TRUE(IsWindowEnabled(caller.Hwnd));
    EXPECT_TRUE(WaitForForeground(caller.Hwnd, 10000));

    SaverProcess later("");
    d = Open(later);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(Spin(d, 3)), "12");
    Press(d, IDC_BUTTON2);
    EXPECT_TRUE(newer.Ends(10000)) << "Terminate in a later run stops it";
    Press(d, IDCANCEL);
    EXPECT_EQ(later.WaitExit(10000), std::optional<DWORD>(0));
}

// A file that has been through OK once, with these settings lines.
std::string SavedFile(const std::string& settings) {
    return FactoryPresetsText() + "[Vireska Settings]\r\n" + settings + "[Registration]\r\nVersion=330\r\n";
}

TEST_F(DialogTest, TheLoadLimitsFieldsAndResetsTheGeometryWhenTheChecksumFails) {
    struct Case { const char* name; std::string settings; std::vector<std::string> want; LRESULT selected; } cases[] = {
        {"lines above the field's range", "LinZahl=1000\r\nindikator=16507\r\nBoxIndex=3\r\n",
         {"200", "7", "25", "2", "1", "1"}, 3},
        {"stored values kept", "LinZahl=312\r\nEckenZahl=399\r\nLinL\xe4nge=0\r\nSpinit=1\r\nindikator=-1530\r\nBoxIndex=-1\r\n",
         {"312", "399", "0", "1", "1", "1"}, CB_ERR},
        {"selection beyond the list", "BoxIndex=37\r\ncontinue=2\r\n", {"200", "7", "25", "2", "1", "1"}, CB_ERR},
    };
    for (const auto& c : cases) {
        WriteSettingsFile(SavedFile(c.settings));
        SaverProcess dialog("");
        HWND d = Open(dialog);
        ASSERT_NE(d, nullptr) << c.name;
        std::vector<std::string> geometry;
        for (int k = 2; k <= 7; ++k) geometry.push_back(Text(Spin(d, k)));
        EXPECT_EQ(geometry, c.want) << c.name;
        EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_GETCURSEL, 0, 0), c.selected) << c.name;
        EXPECT_EQ(SendMessageA(GetDlgItem(d, IDC_CHECKBOX1), BM_GETCHECK, 0, 0), BST_UNCHECKED) << c.name;
        Press(d, IDCANCEL);
        EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << c.name;
    }
}

// Enter confirms as a click on OK does: a value typed beyond its field's
// range is stored limited, so the next dialog takes the stored geometry as it
// stands instead of resetting it.
TEST_F(DialogTest, EnterStoresATypedValueLimitedAndTheNextDialogShowsIt) {
    SaverProcess dialog("");
    HWND d = OpenInFront(dialog);
    ASSERT_NE(d, nullptr);
    SetText(Spin(d, 3), "9");
    PressKeys({VK_MENU, 'L'});
    WaitUntil([&] { return FocusOf(d) == Spin(d, 2); }, 10000);
    ASSERT_EQ(FocusOf(d), Spin(d, 2)) << "Alt+L gives the keyboard to Lines";
    SendMessageA(Spin(d, 2), EM_SETSEL, 0, -1);
    for (WORD key : {'1', '0', '0', '0'}) PressKeys({key});
    WaitUntil([&] { return Text(Spin(d, 2)) == "1000"; }, 10000);
    EXPECT_EQ(Text(Spin(d, 2)), "1000") << "typed, the value stays as typed";
    PressKeys({VK_RETURN});
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(SettingsValue("LinZahl"), std::optional<std::string>("800"));
    EXPECT_EQ(SettingsValue("EckenZahl"), std::optional<std::string>("9"));
    EXPECT_EQ(SettingsValue("indikator"), std::optional<std::string>(std::to_string((800 - 9 - 25 - 2 - 1 - 1) * 17)));

    SaverProcess again("");
    d = Open(again);
    ASSERT_NE(d, nullptr);
    std::vector<std::string> geometry;
    for (int k = 2; k <= 7; ++k) geometry.push_back(Text(Spin(d, k)));
    EXPECT_EQ(geometry, (std::vector<std::string>{"800", "9", "25", "2", "1", "1"}));
    Press(d, IDCANCEL);
    EXPECT_EQ(again.WaitExit(10000), std::optional<DWORD>(0));
}

// "Monitors:" offers the three ways of a desk of several monitors, shows the
// stored one (anything but 0, 1 and 2 as "every monitor"), is reached by its
// underlined letter, and OK stores the choice after the keys that were there
// before it. It is not part of the checksum: no geometry falls back.
TEST_F(DialogTest, TheMonitorsChoiceIsShownAndStoredWithTheOtherFields) {
    struct Case { const char* stored; const char* shown; } cases[] = {
        {"Monitors=2\r\n", "across all"}, {"Monitors=0\r\n", "primary only"}, {"Monitors=abc\r\n", "every monitor"},
        {"", "every monitor"}};
    for (const auto& c : cases) {
        WriteSettingsFile(SavedFile(SettingsText(5, 0, 0, 300, 9).substr(sizeof "[Vireska Settings]\r\n" - 1) + c.stored));
        SaverProcess dialog("");
        HWND d = Open(dialog);
        ASSERT_NE(d, nullptr) << c.stored;
        HWND monitors = GetDlgItem(d, IDC_COMBOBOX4);
        EXPECT_EQ(Text(monitors), c.shown) << c.stored;
        EXPECT_EQ(Text(Spin(d, 2)), "300") << c.stored << ": the geometry stays";
        Press(d, IDCANCEL);
        EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    }
    SaverProcess dialog("");
    HWND d = OpenInFront(dialog);
    ASSERT_NE(d, nullptr);
    HWND monitors = GetDlgItem(d, IDC_COMBOBOX4);
    std::vector<std::string> entries;
    for (int i = 0; i < SendMessageA(monitors, CB_GETCOUNT, 0, 0); ++i) {
        SendMessageA(monitors, CB_SETCURSEL, i, 0);
        entries.push_back(Text(monitors));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"primary only", "every monitor", "across all"}));
    SendMessageA(monitors, CB_SETCURSEL, 1, 0);
    PressKeys({VK_MENU, 'M'});
    WaitUntil([&] { return FocusOf(d) == monitors; }, 10000);
    ASSERT_EQ(FocusOf(d), monitors) << "Alt+M gives the keyboard to Monitors";
    PressKeys({VK_HOME});
    WaitUntil([&] { return Text(monitors) == "primary only"; }, 10000);
    Press(d, IDOK);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    const std::string file = ReadSettingsFile();
    EXPECT_EQ(SettingsValue("Monitors"), std::optional<std::string>("0"));
    EXPECT_GT(file.find("Monitors="), file.find("indikator=")) << "after the keys there were before";
    EXPECT_EQ(SettingsValue("indikator"), std::optional<std::string>("4454"));
}

// A saver that stores its position while the dialog's OK writes every key:
// the program's writers take turns, so the file stays whole, with every
// preset and every key the dialog wrote, and "continueat" from one of the two.
TEST_F(DialogTest, ASaverClosingAsOkWritesLeavesTheFileWhole) {
    // As the dialog writes them (with "Monitors"), or without "Monitors", as an earlier release did.
    const auto settingsLines = [](int corners, const std::string& continueAt, bool written = false) {
        return "BoxIndex=0\r\nDelay=0\r\nmsDelay=5\r\nLinZahl=200\r\nEckenZahl=" + std::to_string(corners) +
               "\r\nLinL\xe4nge=25\r\nSpinit=2\r\nErase=1\r\nAutoLength=1\r\nZoom=15\r\ncontinueat=" + continueAt +
               "\r\ncontinue=1\r\nindikator=" + std::to_string((200 - corners - 25 - 2 - 1 - 1) * 17) + "\r\n" +
               (written ? "Monitors=1\r\n" : "");
    };
    for (int round = 0; round < 60; ++round) {
        WriteSettingsFile(SavedFile(settingsLines(7, "5000")));
        SaverProcess dialog("");
        HWND d = Open(dialog);
        ASSERT_NE(d, nullptr) << "round " << round
                              << (dialog.WaitExit(0) ? ": the dialog ended without a window" : ": no dialog shows");
        const int corners = 8 + round;
        SetText(Spin(d, 3), std::to_string(corners).c_str());
        SetText(Spin(d, 10), "123400");
        SaverProcess saver("/s");
        HWND w = WaitForWindow(kSaverClass, kSaverTitle, 15000);
        ASSERT_NE(w, nullptr) << "round " << round;
        // It draws over the dialog, so it has a position to store.
        ASSERT_TRUE(WaitForDrawing(100, 15000)) << "round " << round;
        // The two ends of the round, from 30 ms apart one way to 30 ms the other.
        const int offset = (round * 37) % 61 - 30;
        const std::function<void()> closeSaver = [&] { PostMessageA(w, WM_KEYDOWN, 'A', 0); };
        const std::function<void()> pressOk = [&] { PostMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); };
        (offset < 0 ? closeSaver : pressOk)();
        Sleep(static_cast<DWORD>(offset < 0 ? -offset : offset));
        (offset < 0 ? pressOk : closeSaver)();
        EXPECT_EQ(saver.WaitExit(10000), std::optional<DWORD>(0)) << "round " << round;
        EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << "round " << round;
        const std::string file = ReadSettingsFile();
        const auto stored = SettingsValueIn(file, "continueat");
        ASSERT_TRUE(stored) << "round " << round << ":\n" << file;
        EXPECT_EQ(file, SavedFile(settingsLines(corners, *stored, true))) << "round " << round << ", " << offset << " ms";
        const bool number = !stored->empty() && stored->find_first_not_of("0123456789") == std::string::npos;
        EXPECT_TRUE(*stored == "123400" || (number && std::stol(*stored) > 5000)) << "round " << round << ": " << *stored;
        // Wine keeps a closed window findable for a moment; while the saver's
        // is, the next round's dialog would end at once, and the dialog's
        // would be taken for the next one.
        ASSERT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 10000)) << "round " << round;
        ASSERT_TRUE(WaitForNoWindow(nullptr, kDialogTitle, 10000)) << "round " << round;
    }
}

TEST_F(DialogTest, TestStartsASaverWithTheDialogsUnsavedValues) {
    ASSERT_EQ(ReadFileBytes(Folder->File("vireska.exe")), "") << "no executable copy yet";
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    SetText(Spin(d, 3), "12");
    Press(d, IDC_BITBTN1);  // "&Test"
    HWND saver = WaitForWindow(kSaverClass, kSaverTitle, 15000);
    ASSERT_NE(saver, nullptr) << "the test run starts";
    EXPECT_EQ(ReadFileBytes(Folder->File("vireska.exe")), ReadFileBytes(Folder->File("vireska.scr")))
        << "the missing executable copy is made from the program";
    EXPECT_EQ(SettingsValue("EckenZahl"), std::optional<std::string>("12"));
    EXPECT_TRUE(IsWindow(d)) << "the dialog stays open";
    PostMessageA(saver, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 10000));
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(SettingsValue("EckenZahl"), std::optional<std::string>("12")) << "Cancel keeps what Test wrote";
}

// The command line that the older copy standing in the program folder was started with.
std::string StartedWith(const std::string& argsFile) {
    std::string got;
    for (int i = 0; i < 200 && got.empty(); ++i) {
        PumpFor(50);
        got = ReadFileBytes(argsFile);
    }
    return got;
}

TEST_F(DialogTest, AnOlderExecutableCopyIsStartedAndNeverReplaced) {
    const std::string copy = Folder->File("vireska.exe");
    ASSERT_TRUE(CopyFileA(RecordStartProgram.c_str(), copy.c_str(), FALSE));
    const std::string older = ReadFileBytes(copy);
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    struct Case { int button; const char* argument; } cases[] = {{IDC_BITBTN1, " /s"}, {IDC_BUTTON1, " -r"}};
    for (const auto& c : cases) {
        DeleteFileA((copy + ".args").c_str());
        Press(d, c.button);
        const std::string got = StartedWith(copy + ".args");
        ASSERT_GE(got.size(), 3u) << c.argument;
        EXPECT_EQ(got.substr(got.size() - 3), c.argument);
        EXPECT_EQ(ReadFileBytes(copy), older) << c.argument << ": the copy stays as it was";
    }
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << "on Desktop closes the dialog";
}

// Where the upper (+1) or lower (-1) arrow of field k is, in the arrows' client area.
LPARAM ArrowAt(HWND arrows, int direction) {
    RECT rc;
    GetClientRect(arrows, &rc);
    return MAKELPARAM(rc.right / 2, direction > 0 ? rc.bottom / 4 : rc.bottom * 3 / 4);
}

// A press and release of the upper (+1) or lower (-1) arrow of field k; back once both are handled.
void PressArrow(HWND d, int k, int direction) {
    HWND arrows = GetDlgItem(d, IDC_UPDOWN1 + k - 1);
    SendMessageA(arrows, WM_LBUTTONDOWN, MK_LBUTTON, ArrowAt(arrows, direction));
    SendMessageA(arrows, WM_LBUTTONUP, 0, ArrowAt(arrows, direction));
}

TEST_F(DialogTest, SpinFieldsStepLimitAndRepeat) {
    WriteSettingsFile(SavedFile("msDelay=0\r\n"));
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    SetText(Spin(d, 1), "999900");
    PressArrow(d, 1, +1);
    EXPECT_EQ(Text(Spin(d, 1)), "1000000") << "a step past the upper limit stops at it";
    PressArrow(d, 1, +1);
    EXPECT_EQ(Text(Spin(d, 1)), "1000000");
    PressArrow(d, 8, +1);
    EXPECT_EQ(Text(Spin(d, 8)), "5") << "msDelay steps by 5";
    EXPECT_FALSE(IsWindowEnabled(Spin(d, 1)));
    PressArrow(d, 8, -1);
    EXPECT_TRUE(IsWindowEnabled(Spin(d, 1)));
    SetText(Spin(d, 9), "-1");
    PressArrow(d, 9, -1);
    EXPECT_EQ(Text(Spin(d, 9)), "-2") << "Zoom has no limits";
    SetText(Spin(d, 9), "5000");
    SendMessageA(Spin(d, 9), WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Text(Spin(d, 9)), "5000");
    SetText(Spin(d, 2), "1000");
    EXPECT_EQ(Text(Spin(d, 2)), "1000") << "a typed value stays until the focus leaves";
    SendMessageA(Spin(d, 2), WM_KILLFOCUS, 0, 0);
    WaitUntil([&] { return Text(Spin(d, 2)) == "800"; }, 10000);
    EXPECT_EQ(Text(Spin(d, 2)), "800");
    // Held down, an arrow steps at once and then again and again; released, it stops.
    SetText(Spin(d, 3), "10");
    HWND arrows = GetDlgItem(d, IDC_UPDOWN1 + 2);
    PostMessageA(arrows, WM_LBUTTONDOWN, MK_LBUTTON, ArrowAt(arrows, +1));
    EXPECT_TRUE(WaitUntil([&] { return std::stoi(Text(Spin(d, 3))) >= 13; }, 10000)) << "it repeats while held";
    PostMessageA(arrows, WM_LBUTTONUP, 0, ArrowAt(arrows, +1));
    // A later press of another field's arrow shows that the release has been handled.
    PostMessageA(GetDlgItem(d, IDC_UPDOWN1 + 3), WM_LBUTTONDOWN, MK_LBUTTON, ArrowAt(arrows, +1));
    PostMessageA(GetDlgItem(d, IDC_UPDOWN1 + 3), WM_LBUTTONUP, 0, ArrowAt(arrows, +1));
    ASSERT_TRUE(WaitUntil([&] { return Text(Spin(d, 4)) == "26"; }, 10000));
    const std::string released = Text(Spin(d, 3));
    EXPECT_FALSE(WaitUntil([&] { return Text(Spin(d, 3)) != released; }, 600)) << "released, it stops";
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

// A real click on the upper (+1) or lower (-1) arrow of field k.
void ClickArrow(HWND d, int k, int direction) {
    RECT r;
    GetWindowRect(GetDlgItem(d, IDC_UPDOWN1 + k - 1), &r);
    ClickAt((r.left + r.right) / 2, direction > 0 ? r.top + (r.bottom - r.top) / 4 : r.bottom - (r.bottom - r.top) / 4);
}

TEST_F(DialogTest, ADisabledFieldsArrowsAreDisabledWithItAndTakeNoClick) {
    WriteSettingsFile(SavedFile("msDelay=5\r\nDelay=400\r\ncontinue=0\r\ncontinueat=700\r\n"));
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    for (int k : {1, 10}) {
        EXPECT_FALSE(IsWindowEnabled(Spin(d, k))) << "SpinEdit" << k;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_UPDOWN1 + k - 1))) << "the arrows of SpinEdit" << k;
    }
    ClickArrow(d, 1, +1);
    ClickArrow(d, 10, -1);
    // Down to msDelay 0: "Delay (fine):" and its arrows come alive together.
    // Input is handled in order, so by then the clicks before it have been too.
    ClickArrow(d, 8, -1);
    WaitUntil([&] { return Text(Spin(d, 8)) == "0"; }, 10000);
    EXPECT_EQ(Text(Spin(d, 8)), "0");
    EXPECT_EQ(Text(Spin(d, 1)), "400");
    EXPECT_EQ(Text(Spin(d, 10)), "700");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_UPDOWN1)));
    ClickArrow(d, 1, +1);
    WaitUntil([&] { return Text(Spin(d, 1)) == "600"; }, 10000);
    EXPECT_EQ(Text(Spin(d, 1)), "600");
    Press(d, IDOK);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(SettingsValue("Delay"), std::optional<std::string>("600"));
    EXPECT_EQ(SettingsValue("continueat"), std::optional<std::string>("700"));
}

TEST_F(DialogTest, UnderlinedLettersAndCtrlTabDoWhatTheyPromise) {
    SaverProcess dialog("");
    HWND d = OpenInFront(dialog);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(FocusOf(d), GetDlgItem(d, IDC_NOTEBOOK)) << "the dialog has the keyboard";
    struct Field { WORD letter; int k; } fields[] = {{'L', 2}, {'C', 3}, {'E', 4}, {'L', 2}};
    for (const auto& f : fields) {
        PressKeys({VK_MENU, f.letter});
        WaitUntil([&] { return FocusOf(d) == Spin(d, f.k); }, 10000);
        EXPECT_EQ(FocusOf(d), Spin(d, f.k)) << "Alt+" << static_cast<char>(f.letter);
    }
    struct Keys { std::vector<WORD> keys; LRESULT page; } steps[] = {
        {{VK_MENU, 'A'}, kAboutPage}, {{VK_MENU, 'R'}, kRotationPage}, {{VK_MENU, 'S'}, kSettingsPage},
        {{VK_CONTROL, VK_TAB}, kRotationPage}, {{VK_CONTROL, VK_TAB}, kAboutPage}, {{VK_CONTROL, VK_TAB}, kSettingsPage},
        {{VK_CONTROL, VK_SHIFT, VK_TAB}, kAboutPage}, {{VK_CONTROL, VK_SHIFT, VK_TAB}, kRotationPage},
    };
    for (const auto& step : steps) {
        PressKeys(step.keys);
        WaitUntil([&] { return Page(d) == step.page && FocusOf(d) == GetDlgItem(d, IDC_NOTEBOOK); }, 10000);
        EXPECT_EQ(Page(d), step.page);
        EXPECT_EQ(IsWindowVisible(Spin(d, 2)) != FALSE, step.page == kSettingsPage);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(d, IDC_LISTVIEW1)) != FALSE, step.page == kRotationPage);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(d, IDC_BTNEMAIL)) != FALSE, step.page == kAboutPage);
        EXPECT_EQ(FocusOf(d), GetDlgItem(d, IDC_NOTEBOOK)) << "the focus is on the tabs, not on a hidden field";
    }
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

TEST_F(DialogTest, NoRoleShowsATaskbarButton) {
    TestWindow caller("DisplaySettings", "Display", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200);
    struct Case { const char* args; const char* cls; const char* title; } cases[] = {
        {"", nullptr, kDialogTitle}, {"/c", nullptr, kDialogTitle}, {"/s", kSaverClass, kSaverTitle}};
    for (const auto& c : cases) {
        BringToForeground(caller.Hwnd);
        SaverProcess process(c.args);
        HWND w = WaitForWindow(c.cls, c.title, 15000);
        ASSERT_NE(w, nullptr) << c.args;
        EXPECT_TRUE(WaitForForeground(w, 10000)) << "[" << c.args << "] the window comes to the front";
        const auto windows = VisibleWindowsOf(process.Id());
        EXPECT_FALSE(windows.empty()) << c.args;
        for (HWND v : windows)
            EXPECT_TRUE(GetWindow(v, GW_OWNER) || (GetWindowLongA(v, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
                << "[" << c.args << "] \"" << Text(v) << "\" has a taskbar button";
        PostMessageA(w, WM_CLOSE, 0, 0);
        EXPECT_EQ(process.WaitExit(10000), std::optional<DWORD>(0)) << c.args;
    }
}

TEST_F(DialogTest, HelpShowsThePagesTextAndUpdateReadsTheStoredPosition) {
    WriteSettingsFile(SavedFile("continueat=100\r\n"));
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    const std::string second =
        "\r\rThis is the first screen saver, which introduces the Murmura(TM) technology, which enables the screen "
        "saver to run as animated wallpaper at the windows desktop.";
    struct HelpOf { LRESULT page; const char* title; std::string text; } pages[] = {
        {kSettingsPage, "Vireska Settings", "Here you can adjust the speed and geometrical parameters as you like it. " + second},
        {kRotationPage, "Vireska Rotation",
         "Here you can let the presets take turns: a new one at each start, or every few minutes, from those you tick "
         "(none ticked: all of them). " + second},
        {kAboutPage, "Vireska Author", "You can contact the author by e-mail, or check the web-page for updates." + second},
    };
    for (const auto& page : pages) {
        ASSERT_TRUE(ShowPage(d, page.page)) << page.title;
        HWND box = PressForBox(d, IDC_HELPBTN, page.title);
        ASSERT_NE(box, nullptr) << page.title;
        EXPECT_EQ(Text(GetDlgItem(box, 0xFFFF)), page.text);
        EXPECT_TRUE(CloseBox(box, page.title));
    }
    ASSERT_TRUE(ShowPage(d, kSettingsPage));
    // Enter on a focused picture button presses that button, not OK.
    SendMessageA(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDC_HELPBTN)), TRUE);
    ASSERT_TRUE(WaitForForeground(d, 10000));
    PressKeys({VK_RETURN});
    HWND box = WaitForWindow(kMessageBoxClass, "Vireska Settings", 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(CloseBox(box, "Vireska Settings"));
    EXPECT_TRUE(IsWindow(d));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_BUTTON4))) << "update is off while continue is not ticked";
    Press(d, IDC_CHECKBOX1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_BUTTON4)));
    WriteSettingsFile(SavedFile("continueat=4200\r\n"));
    Press(d, IDC_BUTTON4);
    EXPECT_EQ(Text(Spin(d, 10)), "4200");
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

TEST_F(DialogTest, ABadNumberInAPresetStopsThePickWithTheConversionError) {
    WriteSettingsFile("[Presets]\r\nSet0=a,b,0,200,7,25,2,1,1,5,15,\r\n[Vireska Settings]\r\nBoxIndex=-1\r\nDelay=400\r\n"
                      "[Registration]\r\nVersion=330\r\n");
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    // Posted: the pick shows a message box, which a sent message would wait for.
    SendMessageA(GetDlgItem(d, IDC_COMBOBOX1), CB_SETCURSEL, 0, 0);
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_COMBOBOX1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_COMBOBOX1)));
    HWND box = WaitForWindow(kMessageBoxClass, "Vireska", 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Text(GetDlgItem(box, 0xFFFF)), "'b' ist kein g\xfcltiger Integerwert.");
    EXPECT_TRUE(CloseBox(box, "Vireska"));
    EXPECT_EQ(Text(Spin(d, 1)), "400") << "no field was applied";
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

// The screen's resolution, as the dialog sees it.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The controls of the page on display that Tab reaches (visible, enabled tab
// stops other than the form's), in the order a reader takes them in: row by
// row from the top, each row from the left. Controls whose tops lie within a
// few pixels of a row's first control stand in that row.
std::vector<int> PageInReadingOrder(HWND d, const std::vector<int>& form) {
    struct Place { int id; RECT r; };
    std::vector<Place> places;
    for (HWND w = GetWindow(d, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(w);
        if (!IsWindowVisible(w) || !IsWindowEnabled(w) || !(GetWindowLongA(w, GWL_STYLE) & WS_TABSTOP)) continue;
        if (std::find(form.begin(), form.end(), id) != form.end()) continue;
        RECT r;
        GetWindowRect(w, &r);
        places.push_back({id, r});
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.r.top < b.r.top; });
    const int sameRow = MulDiv(6, ScreenDpi(), 96);
    for (auto row = places.begin(); row != places.end();) {
        auto end = std::find_if(row, places.end(), [&](const Place& p) { return p.r.top - row->r.top > sameRow; });
        std::sort(row, end, [](const Place& a, const Place& b) { return a.r.left < b.r.left; });
        row = end;
    }
    std::vector<int> ids;
    for (const Place& p : places) ids.push_back(p.id);
    return ids;
}

TEST_F(DialogTest, TabWalksEachPageInReadingOrderThenTheForm) {
    // msDelay 0, continue ticked, a rotation every few minutes: only Add is
    // disabled; Windows starts no screen saver, so "Choose Vireska" shows.
    WriteSettingsFile(SettingsText(0, 1, 0) + "Rotation=2\r\n");
    WindowsSaverSetup windows;
    windows.User(true, 600, std::nullopt);
    SaverProcess dialog("");
    HWND d = OpenInFront(dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FocusOf(d), GetDlgItem(d, IDC_NOTEBOOK)) << "the focus starts on the notebook";
    const std::vector<int> form = {IDOK, IDCANCEL, IDC_HELPBTN, IDC_BUTTON1, IDC_BUTTON2, IDC_NOTEBOOK};
    for (LRESULT page : {kSettingsPage, kRotationPage, kAboutPage}) {
        ASSERT_TRUE(ShowPage(d, page));
        std::vector<int> expected = PageInReadingOrder(d, form), seen;
        EXPECT_GE(expected.size(), 4u) << "page " << page;
        expected.insert(expected.end(), form.begin(), form.end());
        for (size_t i = 0; i < expected.size(); ++i) {
            const HWND before = FocusOf(d);
            PressKeys({VK_TAB});
            WaitUntil([&] { return FocusOf(d) != before; }, 10000);
            seen.push_back(GetDlgCtrlID(FocusOf(d)));
        }
        EXPECT_EQ(seen, expected) << "page " << page;
    }
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

// The label that names a control without a text of its own (an edit field,
// a drop-down list), found as Windows documents it: the nearest static
// control before it in z-order, which is the reverse tab order, unless a
// control that starts a group of tab stops comes first; "&" left out.
std::string LabelName(HWND control) {
    for (HWND w = GetWindow(control, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
        char cls[16] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") == 0) {
            std::string text = Text(w);
            if (const size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
            return text;
        }
        if ((GetWindowLongA(w, GWL_STYLE) & (WS_GROUP | WS_TABSTOP)) == (WS_GROUP | WS_TABSTOP)) break;
    }
    return std::string();
}

// The name that a screen reader announces for a control, from the system's
// accessibility proxy, which asks the control through window messages: a
// button's or an up-down's own text, an edit field's or a drop-down list's
// label before it; "&" left out. Empty for a control without a name.
std::string AccessibleName(HWND control) {
    // IID_IAccessible, declared here: the toolchain's symbol resolves to a thunk under Wine.
    static const GUID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    IAccessible* object = nullptr;
    // (AccessibleObjectFromWindow gives the same proxy, but not for another process's window under Wine.)
    if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, kIAccessible, reinterpret_cast<void**>(&object))) || !object)
        return "(no accessible object)";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT result = object->get_accName(self, &name);
    object->Release();
    std::string text;
    if (result == S_OK && name) {
        const int length = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<size_t>(length > 0 ? length : 1));
        WideCharToMultiByte(CP_ACP, 0, name, -1, text.data(), length, nullptr, nullptr);
        text.resize(std::strlen(text.c_str()));
    }
    SysFreeString(name);
    return text;
}

// The labels on display that cover another control on display, each with
// the id of a control it covers. (The notebook and the strip lie beneath
// other controls.)
std::vector<std::pair<std::string, int>> LabelsCoveringControls(HWND d) {
    std::vector<HWND> shown;
    for (HWND w = GetWindow(d, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w) && w != GetDlgItem(d, IDC_NOTEBOOK) && w != GetDlgItem(d, IDC_SHAPE1)) shown.push_back(w);
    std::vector<std::pair<std::string, int>> covering;
    for (HWND label : shown) {
        char cls[16] = {};
        GetClassNameA(label, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") != 0) continue;
        RECT r, o, both;
        GetWindowRect(label, &r);
        for (HWND other : shown) {
            GetWindowRect(other, &o);
            if (other != label && IntersectRect(&both, &r, &o)) covering.emplace_back(Text(label), GetDlgCtrlID(other));
        }
    }
    return covering;
}

// Every control that takes input, and each spin field's arrows, has a name
// that says what it is for: a field the label before it, the arrows their
// field's label. The labels that only name a field stay out of sight: on no
// page does a label that shows cover a control.
TEST_F(DialogTest, EveryControlIsNamedForScreenReaders) {
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    struct Named { LRESULT page; int id; std::string name; };
    std::vector<Named> names = {
        {kSettingsPage, IDC_BITBTN1, "Test"}, {kSettingsPage, IDC_CHECKBOX1, "continue"},
        {kSettingsPage, IDC_BUTTON4, "update"}, {kSettingsPage, IDC_BTNDELETE, "Delete"},
        {kSettingsPage, IDC_COMBOBOX1, "Saved Presets:"}, {kSettingsPage, IDC_BTNSAVE, "Save"},
        {kSettingsPage, IDC_BTNRESTORE, "Restore"}, {kSettingsPage, IDC_EDIT1, "New preset name:"},
        {kSettingsPage, IDC_BTNADD, "Add"}, {kSettingsPage, IDC_COMBOBOX4, "Monitors:"},
        {kSettingsPage, IDOK, "OK"}, {kSettingsPage, IDCANCEL, "Cancel"}, {kSettingsPage, IDC_HELPBTN, "Help"},
        {kSettingsPage, IDC_BUTTON1, "on Desktop"}, {kSettingsPage, IDC_BUTTON2, "Terminate"},
        {kRotationPage, IDC_COMBOBOX5, "Rotation:"}, {kRotationPage, IDC_COMBOBOX6, "Order:"},
        {kRotationPage, IDC_CHECKBOX2, "a different preset on each monitor"},
        {kRotationPage, IDC_LISTVIEW1, "Presets that take turns (none ticked: all of them)"},
        {kAboutPage, IDC_BTNEMAIL, "Send Mail:"}, {kAboutPage, IDC_COMBOBOX2, "Mail address:"},
        {kAboutPage, IDC_BUTTON3, "Visit:"}, {kAboutPage, IDC_COMBOBOX3, "Web page:"},
    };
    // A spin field is named by its label, its arrows by the label without the colon.
    const struct { LRESULT page; int edit, arrows; const char* label; } spinFields[] = {
        {kSettingsPage, IDC_SPINEDIT1, IDC_UPDOWN1, "Delay (fine)"},
        {kSettingsPage, IDC_SPINEDIT1 + 7, IDC_UPDOWN1 + 7, "Delay (ms)"},
        {kSettingsPage, IDC_SPINEDIT1 + 4, IDC_UPDOWN1 + 4, "Spin it"},
        {kSettingsPage, IDC_SPINEDIT1 + 1, IDC_UPDOWN1 + 1, "Lines"},
        {kSettingsPage, IDC_SPINEDIT1 + 5, IDC_UPDOWN1 + 5, "Erase"},
        {kSettingsPage, IDC_SPINEDIT1 + 2, IDC_UPDOWN1 + 2, "Corners"},
        {kSettingsPage, IDC_SPINEDIT1 + 6, IDC_UPDOWN1 + 6, "Auto-Length"},
        {kSettingsPage, IDC_SPINEDIT1 + 3, IDC_UPDOWN1 + 3, "Length"},
        {kSettingsPage, IDC_SPINEDIT1 + 8, IDC_UPDOWN1 + 8, "Zoom"},
        {kSettingsPage, IDC_SPINEDIT10, IDC_UPDOWN1 + 9, "Continue at step"},
        {kRotationPage, IDC_SPINEDIT11, IDC_UPDOWN11, "Minutes"},
    };
    for (const auto& f : spinFields) {
        names.push_back({f.page, f.edit, std::string(f.label) + ":"});
        names.push_back({f.page, f.arrows, f.label});
    }
    for (const Named& c : names) {
        ASSERT_TRUE(ShowPage(d, c.page));
        HWND control = GetDlgItem(d, c.id);
        char cls[16] = {};
        GetClassNameA(control, cls, sizeof cls);
        const bool dropDown = lstrcmpiA(cls, "ComboBox") == 0;
        if (dropDown || lstrcmpiA(cls, "Edit") == 0) {
            EXPECT_EQ(LabelName(control), c.name) << "the label of control " << c.id << " on page " << c.page;
        }
        // Wine 8's proxy names a drop-down list by its selected entry, Windows' by its label.
        if (!dropDown) {
            EXPECT_EQ(AccessibleName(control), c.name) << "control " << c.id << " on page " << c.page;
        }
    }
    for (LRESULT page : {kSettingsPage, kRotationPage, kAboutPage}) {
        ASSERT_TRUE(ShowPage(d, page));
        EXPECT_EQ(LabelsCoveringControls(d), (std::vector<std::pair<std::string, int>>{})) << "page " << page;
    }
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

// The text of the dialog's tooltip while it is shown; empty while none is.
std::string ShownHint(HWND d) {
    for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, TOOLTIPS_CLASSA, nullptr)) != nullptr;)
        if (GetWindow(w, GW_OWNER) == d && IsWindowVisible(w)) return Text(w);
    return std::string();
}

TEST_F(DialogTest, HintsShowWhileThePointerRestsOnAControl) {
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    struct Case { LRESULT page; int id; const char* hint; } cases[] = {
        {kSettingsPage, IDC_BUTTON1, "really COOL !"}, {kSettingsPage, IDOK, "exit, save changes"},
        {kSettingsPage, IDC_BITBTN1, "see the preview fullscreen"},
        {kSettingsPage, IDC_EDIT1, "Enter a new name for a new preset"}, {kSettingsPage, IDC_HELPBTN, ""},
        {kSettingsPage, IDC_COMBOBOX1, ""},
        {kSettingsPage, IDC_COMBOBOX4, "where the rosette goes on a desk of several monitors"},
        {kRotationPage, IDC_COMBOBOX5, "a new preset at each start of Vireska, or every few minutes"},
        {kRotationPage, IDC_COMBOBOX6, "the presets in the list's order, or shuffled: each once before any comes again"},
        {kRotationPage, IDC_CHECKBOX2, "each monitor shows the next preset of the rotation (with Monitors: every monitor)"},
        {kRotationPage, IDC_LISTVIEW1, "tick the presets that take turns; none ticked: all of them"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ShowPage(d, c.page));
        RECT r;
        GetWindowRect(GetDlgItem(d, c.id), &r);
        MovePointerTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        std::string shown;
        // A hint comes within its delay; a control without one shows none for 3 s.
        WaitUntil([&] { return !(shown = ShownHint(d)).empty(); }, *c.hint ? 15000 : 3000);
        EXPECT_EQ(shown, c.hint) << "control " << c.id;
        MovePointerTo(0, 0);  // away from the dialog, so the hint goes
        WaitUntil([&] { return ShownHint(d).empty(); }, 3000);
    }
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

// A picture of resources/ drawn for this resolution: 18 x 18 pixels at 96
// dpi ("ok.bmp"), 18 * dpi / 96 at the others ("ok-36.bmp" at 192 dpi), with
// the colour of its lower-left pixel.
struct Picture {
    int Size = 0;
    std::vector<COLORREF> Pixels;  // top-down rows
    COLORREF Transparent = 0;
    COLORREF At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Size + x]; }
};

Picture LoadPicture(const std::string& name, int dpi) {
    Picture p;
    const int size = MulDiv(18, dpi, 96);
    const std::string path = WindowsPath(VIRESKA_RESOURCES_DIR) + "\\" + name +
                             (size == 18 ? std::string() : "-" + std::to_string(size)) + ".bmp";
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap) return p;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> bgra(static_cast<size_t>(size) * size);
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, size, bgra.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    if (rows != size) return p;
    p.Size = size;
    for (uint32_t v : bgra) p.Pixels.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    p.Transparent = p.At(0, size - 1);
    return p;
}

// Whether the picture stands on the screen with its top-left corner at (x, y):
// every opaque pixel in its colour (or, greyed, in a grey other than it) and
// every transparent pixel in one colour, not the picture's transparent one.
bool PictureAt(const Screen& s, const Picture& p, int x, int y, bool greyed = false) {
    const int last = p.Size - 1;
    const COLORREF face = s.At(x, y + last);
    if (face == p.Transparent) return false;
    for (int py = 0; py < p.Size; ++py)
        for (int px = 0; px < p.Size; ++px) {
            const COLORREF want = p.At(px, py), got = s.At(x + px, y + py);
            if (want == p.Transparent) {
                if (got != face) return false;
            } else if (!greyed ? got != want
                               : got == want || GetRValue(got) != GetGValue(got) || GetGValue(got) != GetBValue(got)) {
                return false;
            }
        }
    return true;
}

// Whether the picture stands somewhere along the middle row of `button`.
bool PictureOnButton(const Screen& s, const Picture& p, HWND button) {
    if (p.Size == 0) return false;
    RECT r;
    GetWindowRect(button, &r);
    const int y = r.top + (r.bottom - r.top - p.Size) / 2;
    for (int x = r.left; x + p.Size <= r.right; ++x)
        if (PictureAt(s, p, x, y)) return true;
    return false;
}

// The pictures are drawn for the screen's resolution, beside their captions:
// "&Test"'s 4 pixels from the left edge and 8 before the caption (at 96 dpi,
// scaled like the dialog), the others centred with their captions.
TEST_F(DialogTest, ButtonsShowTheirPicturesDrawnForTheResolution) {
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    const int dpi = ScreenDpi();
    const int margin = MulDiv(4, dpi, 96), gap = MulDiv(8, dpi, 96);
    struct Case { int id; const char* name; } cases[] = {
        {IDOK, "ok"}, {IDCANCEL, "cancel"}, {IDC_HELPBTN, "help"}, {IDC_BITBTN1, "test"}};
    // The dialog as painted, once every picture shows.
    Screen screen;
    WaitUntil([&] {
        screen = CaptureScreen();
        for (const Case& c : cases)
            if (!PictureOnButton(screen, LoadPicture(c.name, dpi), GetDlgItem(d, c.id))) return false;
        return true;
    }, 10000);
    for (const Case& c : cases) {
        const Picture p = LoadPicture(c.name, dpi);
        ASSERT_GT(p.Size, 0) << c.name << " at " << dpi << " dpi";
        RECT r;
        GetWindowRect(GetDlgItem(d, c.id), &r);
        const int y = r.top + (r.bottom - r.top - p.Size) / 2;
        if (c.id == IDC_BITBTN1) {
            ASSERT_TRUE(PictureAt(screen, p, r.left + margin, y)) << c.name << " at " << dpi << " dpi";
            const COLORREF face = screen.At(r.left + margin, y + p.Size - 1);
            const int gapStart = r.left + margin + p.Size;
            bool gapClear = true, captionThere = false;
            for (int py = y; py < y + p.Size; ++py) {
                for (int px = gapStart; px < gapStart + gap; ++px) gapClear &= screen.At(px, py) == face;
                for (int px = gapStart + gap; px < gapStart + gap + margin; ++px) captionThere |= screen.At(px, py) != face;
            }
            EXPECT_TRUE(gapClear);
            EXPECT_TRUE(captionThere);
        } else {
            EXPECT_TRUE(PictureOnButton(screen, p, GetDlgItem(d, c.id))) << c.name << " at " << dpi << " dpi";
        }
    }
    const Picture test = LoadPicture("test", dpi);
    // Focused from the keyboard, "&Test" shows its focus rectangle round the
    // caption, and the picture stays whole. (Tab from "L&ength:", the field
    // left of it.)
    SendMessageA(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Spin(d, 4)), TRUE);
    ASSERT_TRUE(WaitForForeground(d, 10000));
    PressKeys({VK_TAB});
    WaitUntil([&] { return FocusOf(d) == GetDlgItem(d, IDC_BITBTN1); }, 10000);
    ASSERT_EQ(FocusOf(d), GetDlgItem(d, IDC_BITBTN1));
    RECT r;
    GetWindowRect(GetDlgItem(d, IDC_BITBTN1), &r);
    const int y = r.top + (r.bottom - r.top - test.Size) / 2;
    {
        // Inside the frame (which a focused button draws as the default one).
        const auto changedInside = [&](const Screen& focused) {
            size_t changed = 0;
            for (int py = r.top + 4; py < r.bottom - 4; ++py)
                for (int px = r.left + 4; px < r.right - 4; ++px) changed += focused.At(px, py) != screen.At(px, py);
            return changed;
        };
        Screen focused;
        WaitUntil([&] {
            focused = CaptureScreen();
            return changedInside(focused) > 20 && PictureAt(focused, test, r.left + margin, y);
        }, 10000);
        EXPECT_TRUE(PictureAt(focused, test, r.left + margin, y)) << "the focus rectangle leaves the picture alone";
        EXPECT_GT(changedInside(focused), 20u) << "a focus rectangle is drawn";
    }
    // Disabled, "&Test" shows the grey variant in the same place.
    EnableWindow(GetDlgItem(d, IDC_BITBTN1), FALSE);
    WaitUntil([&] {
        screen = CaptureScreen();
        return PictureAt(screen, test, r.left + margin, y, true);
    }, 10000);
    EXPECT_TRUE(PictureAt(screen, test, r.left + margin, y, true));
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

// A picture button drawn in high contrast's colours, in the test's own
// process (Wine has no high contrast to switch on): each picture is its shape
// in the caption's colour on the button's face (in grey text's when disabled),
// and the focused button's frame is in the selection's colour.
TEST(PictureButtonTest, WithHighContrastAPictureIsItsShapeInTheCaptionsColour) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);  // the face the system's button frame fills
    const SystemColours system{RGB(250, 240, 200), RGB(120, 0, 0), face, RGB(0, 0, 160), RGB(90, 90, 40), RGB(0, 200, 0)};
    const DialogColours colours = ChooseDialogColours(true, system);
    const int dpi = ScreenDpi(), width = MulDiv(77, dpi, 96), height = MulDiv(27, dpi, 96);
    struct Case { int id; const char* name; } pictures[] = {
        {IDB_OK, "ok"}, {IDB_CANCEL, "cancel"}, {IDB_HELP, "help"}, {IDB_TEST, "test"}};
    struct State { UINT flags; COLORREF shape; const char* what; } states[] = {
        {ODS_FOCUS, system.ButtonText, "focused"}, {ODS_DISABLED, system.GrayText, "disabled"}};
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(canvas, nullptr);
    HGDIOBJ before = SelectObject(dc, canvas);
    for (const Case& c : pictures) {
        const Picture p = LoadPicture(c.name, dpi);
        ASSERT_GT(p.Size, 0) << c.name;
        HWND button = CreateWindowExA(0, "BUTTON", "Caption", WS_POPUP | BS_OWNERDRAW, 0, 0, width, height, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
        MakePictureButton(button, c.id, PictureLayout::AtMargin, false);
        for (const State& st : states) {
            const DRAWITEMSTRUCT item{ODT_BUTTON, 1, 0, ODA_DRAWENTIRE, st.flags, button, dc, {0, 0, width, height}, 0};
            ASSERT_TRUE(DrawPictureButton(item, colours));
            GdiFlush();
            const auto at = [&](int x, int y) {
                const uint32_t v = static_cast<const uint32_t*>(bits)[static_cast<size_t>(y) * width + x];
                return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
            };
            // The shape: its pixels in the colour, the rest of its square the face.
            const auto shapeAt = [&](int left, int top) {
                for (int y = 0; y < p.Size; ++y)
                    for (int x = 0; x < p.Size; ++x)
                        if (at(left + x, top + y) != (p.At(x, y) == p.Transparent ? face : st.shape)) return false;
                return true;
            };
            bool found = false;
            for (int x = 0; !found && x + p.Size <= width; ++x) found = shapeAt(x, (height - p.Size) / 2);
            EXPECT_TRUE(found) << c.name << " " << st.what;
            if (st.flags & ODS_FOCUS) {
                EXPECT_EQ(at(0, 0), system.Highlight) << c.name << " " << st.what;
            }
        }
        DestroyWindow(button);
    }
    SelectObject(dc, before);
    DeleteObject(canvas);
    DeleteDC(dc);
}

// System colours set for a test and given back as they were, however it ends
// (SetSysColors tells every window, as a change in the display settings does).
class SystemColoursSet {
public:
    SystemColoursSet(std::initializer_list<std::pair<int, COLORREF>> colours) {
        for (const auto& [element, colour] : colours) {
            Elements.push_back(element);
            Before.push_back(GetSysColor(element));
            After.push_back(colour);
        }
        SetSysColors(static_cast<int>(Elements.size()), Elements.data(), After.data());
    }
    ~SystemColoursSet() { SetSysColors(static_cast<int>(Elements.size()), Elements.data(), Before.data()); }
    SystemColoursSet(const SystemColoursSet&) = delete;
    SystemColoursSet& operator=(const SystemColoursSet&) = delete;

private:
    std::vector<int> Elements;
    std::vector<COLORREF> Before, After;
};

// How many pixels of `area` (screen coordinates) are `colour`.
size_t PixelsOf(const Screen& s, const RECT& area, COLORREF colour) {
    size_t n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += s.At(x, y) == colour;
    return n;
}

// What the parts that the dialog draws itself show on a screen: for each
// picture button (OK, Cancel, Help, "&Test") a point of its face (above its
// picture and caption, inside its frame), how many of its pixels are
// `text`, whether its picture shows in its own colours; the strip's fill
// and outline, and how many of its label's pixels are white.
struct DrawnParts {
    std::vector<COLORREF> Faces;
    std::vector<size_t> TextPixels;
    std::vector<bool> Pictures;
    COLORREF StripFill = 0, StripOutline = 0;
    size_t LabelWhite = 0;
};

DrawnParts PartsOn(const Screen& s, HWND d, COLORREF text) {
    struct Case { int id; const char* name; } buttons[] = {
        {IDOK, "ok"}, {IDCANCEL, "cancel"}, {IDC_HELPBTN, "help"}, {IDC_BITBTN1, "test"}};
    const auto rectOf = [&](int id) {
        RECT r;
        GetWindowRect(GetDlgItem(d, id), &r);
        return r;
    };
    DrawnParts parts;
    for (const Case& c : buttons) {
        const RECT r = rectOf(c.id);
        parts.Faces.push_back(s.At(r.left + 4, r.top + 4));
        parts.TextPixels.push_back(PixelsOf(s, r, text));
        parts.Pictures.push_back(PictureOnButton(s, LoadPicture(c.name, ScreenDpi()), GetDlgItem(d, c.id)));
    }
    const RECT strip = rectOf(IDC_SHAPE1);
    parts.StripFill = s.At(strip.left + 4, strip.top + 4);
    parts.StripOutline = s.At(strip.left, strip.top);
    parts.LabelWhite = PixelsOf(s, rectOf(IDC_LABEL15), RGB(255, 255, 255));
    return parts;
}

// Runs the dialog in the test's own process, with `tick` called every 100 ms
// from its loop until it closes; its settings file (this program's own) goes with it.
void RunDialogHere(TIMERPROC tick) {
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, tick);
    RunSettingsDialog(nullptr, nullptr);
    KillTimer(nullptr, timer);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    DeleteFileA((std::string(windows) + "\\saver_e2e_tests.ini").c_str());
}

// New system colours set while the dialog shows. Wine keeps each process's
// system colours apart (another process is told of SetSysColors but keeps
// its colours), so the dialog runs in the test's own process, and the
// colours are set from a timer of its loop.
struct ColourChange {
    COLORREF Face = RGB(200, 160, 210), Text = RGB(0, 0, 160);
    DWORD Start = 0;
    bool Busy = false, Done = false;
    DrawnParts Before, After;
};
ColourChange* TheColourChange = nullptr;

void CALLBACK ChangeTheColours(HWND, UINT, UINT_PTR, DWORD) {
    ColourChange& c = *TheColourChange;
    if (c.Busy) return;
    HWND d = FindWindowA(nullptr, kDialogTitle);
    if (!d) return;
    if (!c.Done && GetTickCount() - c.Start < 30000 && SendMessageA(GetDlgItem(d, IDC_COMBOBOX2), CB_GETCURSEL, 0, 0) != 0)
        return;  // not loaded yet
    c.Busy = true;
    if (!c.Done) {
        c.Done = true;
        SetCursorPos(0, 0);  // no hint over the buttons
        const auto allPictures = [](const DrawnParts& p) { return p.Pictures == std::vector<bool>(p.Pictures.size(), true); };
        WaitUntil([&] { return allPictures(c.Before = PartsOn(CaptureScreen(), d, c.Text)); }, 10000);
        SystemColoursSet set{{COLOR_BTNFACE, c.Face},           {COLOR_BTNTEXT, c.Text},
                             {COLOR_GRAYTEXT, RGB(90, 90, 40)},  {COLOR_WINDOW, RGB(250, 240, 200)},
                             {COLOR_WINDOWTEXT, RGB(120, 0, 0)}, {COLOR_HIGHLIGHT, RGB(0, 200, 0)}};
        WaitUntil([&] {
            c.After = PartsOn(CaptureScreen(), d, c.Text);
            return c.After.Faces == std::vector<COLORREF>(c.After.Faces.size(), c.Face) && allPictures(c.After);
        }, 10000);
    }
    PostMessageA(d, WM_CLOSE, 0, 0);
    c.Busy = false;
}

// Without high contrast (Wine has none) the parts the dialog draws keep the
// colours the dialog gives them (the strip: fill 8422144, black outline,
// white text; the pictures) and take the system's where buttons always did
// (face and caption): system colours set anew show on the open dialog at once,
// and only there.
TEST_F(DialogTest, NewSystemColoursReachTheButtonsFacesAndCaptionsButNotTheStripOrThePictures) {
    HIGHCONTRASTA contrast{};
    contrast.cbSize = sizeof(contrast);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0));
    ASSERT_FALSE(contrast.dwFlags & HCF_HIGHCONTRASTON);
    ColourChange c;
    c.Start = GetTickCount();
    TheColourChange = &c;
    RunDialogHere(ChangeTheColours);
    TheColourChange = nullptr;

    ASSERT_TRUE(c.Done);
    const std::vector<bool> all(4, true);
    EXPECT_EQ(c.Before.Pictures, all) << "every picture shows";
    EXPECT_EQ(c.Before.TextPixels, std::vector<size_t>(4, 0)) << "no caption in the new colour yet";
    EXPECT_EQ(c.After.Faces, std::vector<COLORREF>(4, c.Face)) << "the buttons' faces in the new colour";
    for (size_t n : c.After.TextPixels) EXPECT_GT(n, 0u) << "a caption in the new colour";
    EXPECT_EQ(c.After.Pictures, all) << "the pictures in their own colours";
    for (const DrawnParts& p : {c.Before, c.After}) {
        EXPECT_EQ(p.StripFill, COLORREF{8422144}) << "the strip's fill";
        EXPECT_EQ(p.StripOutline, RGB(0, 0, 0)) << "the strip's outline";
        EXPECT_GT(p.LabelWhite, 0u) << "the strip's white text";
    }
}

// The dialog moved to a monitor of another scale looks as it does when it is
// opened there: its fonts, its pictures and its size are those of that
// resolution; moved back, it is exactly as it was. WM_DPICHANGED carries a
// pointer, so the test runs the dialog in its own process (as the wallpaper's
// picture test runs the host) and moves it from a timer of the dialog's loop.
struct DpiMove {
    int From = 96, To = 192;
    int Phase = 0;
    DWORD Start = 0;
    HWND Dialog = nullptr;
    RECT Placed{};
    Screen Before, Moved, After;
    SIZE BeforeClient{}, MovedClient{};
    std::vector<LONG> MovedFonts;  // the text heights of the strip, the tabs, the addresses, a label
};
DpiMove* TheMove = nullptr;

// The dialog as painted now, as far as the screen shows it (at twice the
// scale it is taller than a monitor 768 pixels high).
Screen Painted(HWND dialog) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT r, shown;
    GetWindowRect(dialog, &r);
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    IntersectRect(&shown, &r, &screen);
    return CaptureArea(shown);
}

LONG FontHeight(HWND control) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

void CALLBACK MoveTheDialog(HWND, UINT, UINT_PTR, DWORD) {
    DpiMove& m = *TheMove;
    if (GetTickCount() - m.Start > 30000) m.Phase = 3;
    if (!m.Dialog) {
        m.Dialog = FindWindowA(nullptr, kDialogTitle);
        return;
    }
    const auto move = [&](int dpi, const RECT& to) {
        SendMessageA(m.Dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&to));
    };
    const auto client = [&] {
        RECT c;
        GetClientRect(m.Dialog, &c);
        return SIZE{c.right, c.bottom};
    };
    switch (m.Phase++) {
    case 0: {
        if (SendMessageA(GetDlgItem(m.Dialog, IDC_COMBOBOX2), CB_GETCURSEL, 0, 0) != 0) {
            --m.Phase;  // not loaded yet
            return;
        }
        // In the corner, where it fits on the screen at either scale; no hint over it.
        SetWindowPos(m.Dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT r;
        GetWindowRect(m.Dialog, &r);
        SetCursorPos(r.right + 5, r.bottom + 5);
        GetWindowRect(m.Dialog, &m.Placed);
        m.Before = Painted(m.Dialog);
        m.BeforeClient = client();
        return;
    }
    case 1: {
        // Where the system would put it: the same corner, the client area of
        // the other scale in the frame that the platform draws (Wine draws
        // frames at one scale).
        RECT to{0, 0, MulDiv(m.BeforeClient.cx, m.To, m.From), MulDiv(m.BeforeClient.cy, m.To, m.From)};
        AdjustWindowRectEx(&to, static_cast<DWORD>(GetWindowLongA(m.Dialog, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongA(m.Dialog, GWL_EXSTYLE)));
        OffsetRect(&to, m.Placed.left - to.left, m.Placed.top - to.top);
        move(m.To, to);
        m.Moved = Painted(m.Dialog);
        m.MovedClient = client();
        for (int id : {IDC_BUTTON1, IDC_NOTEBOOK, IDC_COMBOBOX2, IDC_LABEL2}) m.MovedFonts.push_back(FontHeight(GetDlgItem(m.Dialog, id)));
        return;
    }
    case 2:
        move(m.From, m.Placed);
        m.After = Painted(m.Dialog);
        return;
    default:
        PostMessageA(m.Dialog, WM_CLOSE, 0, 0);
        return;
    }
}

TEST_F(DialogTest, ADialogMovedToAMonitorOfAnotherScaleLooksAsItDoesThere) {
    DpiMove m;
    m.From = ScreenDpi();
    m.To = m.From == 96 ? 192 : 96;
    m.Start = GetTickCount();
    TheMove = &m;
    RunDialogHere(MoveTheDialog);
    TheMove = nullptr;

    ASSERT_GE(m.Phase, 3) << "the dialog was moved there and back";
    EXPECT_NEAR(m.MovedClient.cx, MulDiv(m.BeforeClient.cx, m.To, m.From), 3) << "its width at " << m.To << " dpi";
    EXPECT_NEAR(m.MovedClient.cy, MulDiv(m.BeforeClient.cy, m.To, m.From), 3) << "its height at " << m.To << " dpi";
    EXPECT_EQ(m.MovedFonts, (std::vector<LONG>{MulDiv(11, m.To, 96), MulDiv(12, m.To, 96), MulDiv(13, m.To, 96),
                                              -MulDiv(8, m.To, 72)}))
        << "the strip, the tabs, the mail addresses and the labels written at " << m.To << " dpi";
    struct Case { int id; const char* name; } pictures[] = {
        {IDOK, "ok"}, {IDCANCEL, "cancel"}, {IDC_HELPBTN, "help"}, {IDC_BITBTN1, "test"}};
    for (const Case& c : pictures) {
        const Picture p = LoadPicture(c.name, m.To);
        ASSERT_GT(p.Size, 0);
        // The button's place on the moved dialog, from the dialog's own corner.
        bool found = false;
        for (int y = 0; !found && y + p.Size <= m.Moved.Height; ++y)
            for (int x = 0; !found && x + p.Size <= m.Moved.Width; ++x) found = PictureAt(m.Moved, p, x, y);
        EXPECT_TRUE(found) << "the " << p.Size << "-pixel picture of " << c.name << " at " << m.To << " dpi";
    }
    EXPECT_TRUE(m.After.Pixels == m.Before.Pixels) << "moved back, the dialog is as it was";
}

// A standard user's dialog reads and writes an existing user copy instead
// of the file; an elevated one never touches the copy, which lies in the
// user's own folder.
TEST_F(DialogTest, AnExistingUserCopyIsReadAndWrittenInsteadOfTheFileButNotWhenElevated) {
    for (bool elevated : {false, true}) {
        const char* name = elevated ? "elevated" : "a standard user's";
        const std::string file = SavedFile("msDelay=5\r\n");
        const std::string copy = SavedFile(SettingsText(5, 0, 0, 200, 9).substr(sizeof "[Vireska Settings]\r\n" - 1));
        WriteSettingsFile(file);
        WriteUserCopy(copy);
        SaverProcess dialog("", "", elevated ? Elevated() : StartHow{});
        HWND d = Open(dialog);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(Text(Spin(d, 3)), elevated ? "7" : "9") << name << ": the file read";
        SetText(Spin(d, 2), "300");
        Press(d, IDOK);
        EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << name;
        const std::string written = elevated ? ReadSettingsFile() : ReadUserCopy();
        EXPECT_EQ(SettingsValueIn(written, "LinZahl"), std::optional<std::string>("300")) << name;
        EXPECT_EQ(elevated ? ReadUserCopy() : ReadSettingsFile(), elevated ? copy : file)
            << name << ": the other file stays as it was";
    }
}

// Run by protected_settings.sh with the settings file in the Windows
// directory refusing writes (chattr +i), as for a standard user.
TEST_F(DialogTest, WindowsDirectoryRefusesSoOkWritesTheUserCopy) {
    const std::string before = ReadSettingsFile();
    ASSERT_FALSE(before.empty()) << "the script writes the file first";
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    SetText(Spin(d, 3), "12");
    Press(d, IDOK);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << "OK closes without an error";
    EXPECT_EQ(ReadSettingsFile(), before);
    const std::string copy = ReadUserCopy();
    EXPECT_EQ(SettingsValueIn(copy, "EckenZahl"), std::optional<std::string>("12"));
    EXPECT_NE(copy.find("Set0=All in One,"), std::string::npos) << "the copy keeps the file's presets";

    // The next start reads the copy.
    SaverProcess again("");
    d = Open(again);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(Spin(d, 3)), "12");
    Press(d, IDCANCEL);
    EXPECT_EQ(again.WaitExit(10000), std::optional<DWORD>(0));
}

// Run by protected_settings.sh with both the settings file and its user copy
// refusing writes.
TEST_F(DialogTest, WindowsDirectoryAndUserCopyBothRefuseSoTheWriteErrorShows) {
    const std::string before = ReadSettingsFile();
    ASSERT_FALSE(before.empty()) << "the script writes the file first";
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    HWND box = PressForBox(d, IDOK, "Vireska");
    ASSERT_NE(box, nullptr) << "the error box, titled with the application title";
    EXPECT_EQ(Text(GetDlgItem(box, 0xFFFF)), "Kann nicht nach " + SettingsFilePath() + " schreiben.");
    EXPECT_TRUE(CloseBox(box, "Vireska"));
    EXPECT_TRUE(IsWindow(d)) << "the dialog stays open";
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(ReadSettingsFile(), before);
}

// While another program of Vireska holds the settings file, OK says so
// within its wait and offers to try again; it never writes without the file,
// and Cancel leaves the dialog with what the user set.
TEST_F(DialogTest, OkWhileAnotherProgramWritesTheSettingsAsksToTryAgainAndLosesNothing) {
    for (bool retry : {false, true}) {
        const char* name = retry ? "tried again once the file is free" : "cancelled, then OK again";
        WriteSettingsFile(SavedFile("msDelay=5\r\n"));
        SaverProcess dialog("");
        HWND d = Open(dialog);
        ASSERT_NE(d, nullptr) << name;
        const std::string before = ReadSettingsFile();
        SetText(Spin(d, 3), "12");
        HANDLE busy = CreateMutexA(nullptr, TRUE, kSettingsFileMutex);
        ASSERT_NE(busy, nullptr);
        HWND box = PressForBox(d, IDOK, "Vireska");
        ASSERT_NE(box, nullptr) << name << ": the user is told";
        EXPECT_EQ(Text(GetDlgItem(box, 0xFFFF)), "Another Vireska program is writing the settings. Try again?") << name;
        EXPECT_EQ(ReadSettingsFile(), before) << name << ": nothing is written without the file";
        if (retry) {
            ReleaseMutex(busy);
            PostMessageA(GetDlgItem(box, IDRETRY), BM_CLICK, 0, 0);
        } else {
            PostMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
            ASSERT_TRUE(WaitForNoWindow(kMessageBoxClass, "Vireska", 10000)) << name;
            EXPECT_TRUE(IsWindow(d)) << name << ": the dialog stays";
            EXPECT_EQ(Text(Spin(d, 3)), "12") << name << ": with what the user set";
            EXPECT_EQ(ReadSettingsFile(), before) << name;
            ReleaseMutex(busy);
            Press(d, IDOK);
        }
        EXPECT_EQ(dialog.WaitExit(15000), std::optional<DWORD>(0)) << name;
        EXPECT_EQ(SettingsValue("EckenZahl"), std::optional<std::string>("12")) << name;
        CloseHandle(busy);
    }
}

// The links open the way every program opens one: with the program the
// system has for such addresses (here a recorder registered for "mailto"
// and "https"), started by the dialog itself where it runs as a standard
// user, and by the desktop's shell, as the signed-in user, where it runs
// elevated.
TEST_F(DialogTest, MailAndWebLinksOpenTheAddressWithTheProgramTheSystemHasForIt) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string record = std::string(temp) + "vireska-link.txt";
    struct Case { const char* key; int button; int choose; const char* address; } cases[] = {
        {"mailto\\shell\\open\\command", IDC_BTNEMAIL, 0, "mailto:vireska@example.org"},
        {"mailto\\shell\\open\\command", IDC_BTNEMAIL, 2, "mailto:support@example.org"},
        {"https\\shell\\open\\command", IDC_BUTTON3, 0, "https://www.example.org/vireska/"},
    };
    for (bool elevated : {false, true}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.address) + (elevated ? ", elevated" : "");
            HKEY k;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, c.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
            const std::string command = RecorderCommand(record) + " \"%1\"";
            RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), static_cast<DWORD>(command.size() + 1));
            RegCloseKey(k);
            DeleteFileA(record.c_str());
            SaverProcess dialog("", "", elevated ? Elevated() : StartHow{});
            HWND d = Open(dialog);
            ASSERT_NE(d, nullptr) << name;
            SendMessageA(GetDlgItem(d, IDC_COMBOBOX2), CB_SETCURSEL, c.choose, 0);
            Press(d, c.button);
            std::string got;
            WaitUntil([&] { return (got = ReadFileBytes(record)).find("\nparent=") != std::string::npos; }, 15000);
            const size_t end = got.find("\nparent=");
            ASSERT_NE(end, std::string::npos) << name << ": the program for the address was started";
            EXPECT_NE(got.find(std::string("\nlast=") + c.address + "\n"), std::string::npos) << name << ": " << got;
            const DWORD parent = static_cast<DWORD>(std::stoul(got.substr(end + 8)));
            if (elevated)
                EXPECT_NE(parent, dialog.Id()) << name << ": the dialog started nothing itself";
            else
                EXPECT_EQ(parent, dialog.Id()) << name;
            Press(d, IDCANCEL);
            EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << name;
            RegDeleteKeyA(HKEY_CLASSES_ROOT, c.key);
        }
    }
}

// Memory in the process of another program's window, for a common control's
// message whose parameter points to a structure (the platform copies none
// across processes). Both programs are built alike, so the structures have
// one layout.
class RemoteMemory {
public:
    RemoteMemory(HWND w, size_t size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        Process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (Process) At = static_cast<char*>(VirtualAllocEx(Process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteMemory() {
        if (At) VirtualFreeEx(Process, At, 0, MEM_RELEASE);
        if (Process) CloseHandle(Process);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    bool Write(const void* data, size_t size, size_t offset = 0) {
        return At && WriteProcessMemory(Process, At + offset, data, size, nullptr);
    }
    bool Read(void* data, size_t size, size_t offset = 0) const {
        return At && ReadProcessMemory(Process, At + offset, data, size, nullptr);
    }
    char* At = nullptr;  // in the other process

private:
    HANDLE Process = nullptr;
};

// The list of presets that take turns: the names of its rows, in order, and
// those of the ticked rows (a ticked row shows the second state picture).
struct SetList {
    std::vector<std::string> Names, Ticked;
};
SetList SetListOf(HWND list) {
    SetList rows;
    constexpr int kText = 256;
    RemoteMemory m(list, sizeof(LVITEMA) + kText);
    const LRESULT count = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LVITEMA item{};
        item.pszText = m.At + sizeof item;
        item.cchTextMax = kText;
        char text[kText] = {};
        if (!m.Write(&item, sizeof item)) return rows;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(m.At));
        m.Read(text, kText - 1, sizeof item);
        rows.Names.emplace_back(text);
        if ((SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
            INDEXTOSTATEIMAGEMASK(2))
            rows.Ticked.emplace_back(text);
    }
    return rows;
}

// The names of the preset list of a settings file's text: the text before
// the first comma of "Set0", "Set1", ... up to the first missing one.
std::vector<std::string> PresetNamesIn(const std::string& file) {
    std::vector<std::string> names;
    for (int n = 0;; ++n) {
        const auto record = SettingsValueIn(file, "Set" + std::to_string(n), "Presets");
        if (!record || record->empty()) return names;
        names.push_back(record->substr(0, record->find(',')));
    }
}

// What the rotation page shows.
struct RotationShown {
    std::string Rotation, Minutes, Order;
    bool MinutesOn = false, MonitorPresets = false, MonitorPresetsOn = false;
    std::vector<std::string> Ticked;
    bool operator==(const RotationShown& o) const {
        return Rotation == o.Rotation && Minutes == o.Minutes && Order == o.Order && MinutesOn == o.MinutesOn &&
               MonitorPresets == o.MonitorPresets && MonitorPresetsOn == o.MonitorPresetsOn && Ticked == o.Ticked;
    }
};
void PrintTo(const RotationShown& r, std::ostream* out) {
    *out << "{\"" << r.Rotation << "\", \"" << r.Minutes << "\" " << (r.MinutesOn ? "on" : "off") << ", \"" << r.Order
         << "\", monitor presets " << r.MonitorPresets << " " << (r.MonitorPresetsOn ? "on" : "off") << ", ticked:";
    for (const std::string& name : r.Ticked) *out << " \"" << name << "\"";
    *out << "}";
}
RotationShown RotationShownIn(HWND d) {
    return {Text(GetDlgItem(d, IDC_COMBOBOX5)), Text(GetDlgItem(d, IDC_SPINEDIT11)), Text(GetDlgItem(d, IDC_COMBOBOX6)),
            IsWindowEnabled(GetDlgItem(d, IDC_SPINEDIT11)) != FALSE,
            SendMessageA(GetDlgItem(d, IDC_CHECKBOX2), BM_GETCHECK, 0, 0) == BST_CHECKED,
            IsWindowEnabled(GetDlgItem(d, IDC_CHECKBOX2)) != FALSE, SetListOf(GetDlgItem(d, IDC_LISTVIEW1)).Ticked};
}

// What a dialog on a file nobody changed the rotation in shows.
const RotationShown kRotationUntouched{"off", "10", "in the list's order", false, false, true, {}};

// The page shows the stored choices, each value out of its range as its
// default, and the preset list's names, ticked where the stored set holds
// the name: a preset deleted or renamed since drops out of the set.
TEST_F(DialogTest, TheRotationPageShowsTheStoredChoicesAndTheSetsPresetsThatStillExist) {
    std::string renamed = FactoryPresetsText();
    renamed.replace(renamed.find("Set11=Peace,"), 12, "Set11=Peace II,");
    struct Case { const char* name; std::string file; RotationShown shown; } cases[] = {
        {"no file", "", kRotationUntouched},
        {"every 45 minutes, shuffled, a preset on each monitor",
         renamed + "[Vireska Settings]\r\nRotation=2\r\nRotationMinutes=45\r\nRotationOrder=1\r\nMonitorPresets=1\r\n"
                   "[Registration]\r\nVersion=330\r\n"
                   "[Vireska Rotation]\r\nPreset0=Trinity\r\nPreset1=Gone\r\nPreset2=Peace\r\nPreset3=Quarks\r\n",
         {"a new preset every few minutes", "45", "shuffled", true, true, true, {"Trinity", "Quarks"}}},
        {"each value out of its range",
         SavedFile("Rotation=3\r\nRotationMinutes=1441\r\nRotationOrder=-1\r\nMonitorPresets=2\r\n"), kRotationUntouched},
        {"at each start, on the primary monitor only",
         SavedFile("Rotation=1\r\nRotationMinutes=0\r\nMonitorPresets=1\r\nMonitors=0\r\n"),
         {"a new preset at each start", "10", "in the list's order", false, true, false, {}}},
    };
    for (const auto& c : cases) {
        if (c.file.empty()) RemoveSettingsFile();
        else WriteSettingsFile(c.file);
        SaverProcess dialog("");
        HWND d = Open(dialog);
        ASSERT_NE(d, nullptr) << c.name;
        const std::string file = ReadSettingsFile();
        EXPECT_EQ(RotationShownIn(d), c.shown) << c.name;
        EXPECT_EQ(SetListOf(GetDlgItem(d, IDC_LISTVIEW1)).Names, PresetNamesIn(file)) << c.name;
        EXPECT_EQ(file, c.file.empty() ? FactoryPresetsText() : c.file) << c.name << ": the load writes nothing else";
        Press(d, IDCANCEL);
        EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << c.name;
    }
}

// Choices and ticks made on the page (the ticks with the keyboard) reach the
// file through OK, the keys after those there were before, and the next
// dialog shows them; Cancel stores nothing.
TEST_F(DialogTest, TheRotationPagesChoicesAndSetAreStoredByOkOnly) {
    const RotationShown chosen{"a new preset every few minutes", "45", "shuffled", true, true, true, {"Trinity", "Quarks"}};
    const std::string storedSettings =
        FactoryPresetsText() +
        "[Vireska Settings]\r\nBoxIndex=0\r\nDelay=0\r\nmsDelay=5\r\nLinZahl=200\r\nEckenZahl=7\r\nLinL\xe4nge=25\r\n"
        "Spinit=2\r\nErase=1\r\nAutoLength=1\r\nZoom=15\r\ncontinueat=0\r\ncontinue=0\r\nindikator=2788\r\nMonitors=1\r\n"
        "Rotation=2\r\nRotationMinutes=45\r\nRotationOrder=1\r\nMonitorPresets=1\r\n[Registration]\r\nVersion=330\r\n";
    struct Case { int button; bool stored; } cases[] = {{IDCANCEL, false}, {IDOK, true}};
    for (const auto& c : cases) {
        RemoveSettingsFile();
        SaverProcess dialog("");
        HWND d = OpenInFront(dialog);
        ASSERT_NE(d, nullptr);
        const std::string afterLoad = ReadSettingsFile();
        ASSERT_TRUE(ShowPage(d, kRotationPage));
        Choose(d, IDC_COMBOBOX5, 2);
        SetText(GetDlgItem(d, IDC_SPINEDIT11), "45");
        Choose(d, IDC_COMBOBOX6, 1);
        Press(d, IDC_CHECKBOX2);
        HWND list = GetDlgItem(d, IDC_LISTVIEW1);
        PressKeys({VK_MENU, 'P'});
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(d) == list; }, 10000));
        // "Trinity" and "Quarks", the seventh and the tenth preset.
        for (WORD key : {VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_SPACE, VK_DOWN, VK_DOWN,
                         VK_DOWN, VK_SPACE})
            PressKeys({key});
        WaitUntil([&] { return RotationShownIn(d) == chosen; }, 10000);
        ASSERT_EQ(RotationShownIn(d), chosen);
        Press(d, c.button);
        EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
        const std::string file = ReadSettingsFile();
        EXPECT_EQ(file.substr(0, file.find("[Vireska Rotation]")), c.stored ? storedSettings : afterLoad);
        const auto ticked = [](const char* key) { return SettingsValue(key, "Vireska Rotation"); };
        EXPECT_EQ(ticked("Preset0"), c.stored ? std::optional<std::string>("Trinity") : std::nullopt);
        EXPECT_EQ(ticked("Preset1"), c.stored ? std::optional<std::string>("Quarks") : std::nullopt);
        EXPECT_EQ(ticked("Preset2"), std::nullopt);

        SaverProcess again("");
        d = Open(again);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(RotationShownIn(d), c.stored ? chosen : kRotationUntouched);
        Press(d, IDCANCEL);
        EXPECT_EQ(again.WaitExit(10000), std::optional<DWORD>(0));
    }
}

// The list follows the preset list: a deleted preset leaves the list and
// the set; an added one comes unticked, unless a ticked preset has its name:
// the set knows presets by name, so a tick given or taken goes to every
// preset of that name. Restore shows the file's list and set again.
TEST_F(DialogTest, TheRotationsListFollowsAddDeleteAndRestore) {
    WriteSettingsFile(SavedFile("") + "[Vireska Rotation]\r\nPreset0=Trinity\r\nPreset1=Quarks\r\n");
    SaverProcess dialog("");
    HWND d = OpenInFront(dialog);
    ASSERT_NE(d, nullptr);
    HWND list = GetDlgItem(d, IDC_LISTVIEW1);
    const std::vector<std::string> factory = PresetNamesIn(FactoryPresetsText());
    std::vector<std::string> names = factory;
    const auto add = [&](const char* name) {
        SetText(GetDlgItem(d, IDC_EDIT1), name);
        Press(d, IDC_BTNADD);
        names.push_back(name);
    };
    using Names = std::vector<std::string>;
    struct Step { const char* what; std::function<void()> act; Names ticked; } steps[] = {
        {"the stored set", [] {}, {"Trinity", "Quarks"}},
        {"Delete", [&] {
             Pick(d, 6);  // "Trinity"
             Press(d, IDC_BTNDELETE);
             names.erase(names.begin() + 6);
         }, {"Quarks"}},
        {"Add of the deleted name", [&] { add("Trinity"); }, {"Quarks"}},
        {"Add of a ticked name", [&] { add("Quarks"); }, {"Quarks", "Quarks"}},
        {"Restore", [&] {
             Press(d, IDC_BTNRESTORE);
             names = factory;  // the factory presets over the first 37, the rest left
             names.push_back("Quarks");
         }, {"Trinity", "Quarks", "Quarks"}},
        {"the last unticked with the keyboard", [&] {
             PressKeys({VK_MENU, 'R'});
             WaitUntil([&] { return Page(d) == kRotationPage; }, 10000);
             PressKeys({VK_MENU, 'P'});
             WaitUntil([&] { return FocusOf(d) == list; }, 10000);
             PressKeys({VK_END});
             PressKeys({VK_SPACE});
             WaitUntil([&] { return SetListOf(list).Ticked.size() == 1; }, 10000);
         }, {"Trinity"}},
    };
    for (const auto& step : steps) {
        step.act();
        const SetList shown = SetListOf(list);
        EXPECT_EQ(shown.Names, names) << step.what;
        EXPECT_EQ(shown.Ticked, step.ticked) << step.what;
    }
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

// Alt and each label's underlined letter reach every control of the page;
// the keys then work the control, and the fields that count only in one
// case are there exactly then.
TEST_F(DialogTest, EveryControlOfTheRotationPageAnswersTheKeyboard) {
    WriteSettingsFile(SavedFile("Rotation=2\r\n"));
    SaverProcess dialog("");
    HWND d = OpenInFront(dialog);
    ASSERT_NE(d, nullptr);
    const auto item = [&](int id) { return GetDlgItem(d, id); };
    const auto text = [&](int id) { return Text(item(id)); };
    PressKeys({VK_MENU, 'R'});
    ASSERT_TRUE(WaitUntil([&] { return Page(d) == kRotationPage; }, 10000)) << "Alt+R shows the page";
    struct Step { std::vector<WORD> keys; int focus; std::function<bool()> effect; const char* what; } steps[] = {
        {{VK_MENU, 'I'}, IDC_COMBOBOX5, [] { return true; }, "Alt+I"},
        {{VK_HOME}, IDC_COMBOBOX5, [&] { return !IsWindowEnabled(item(IDC_SPINEDIT11)); }, "off: no minutes"},
        {{VK_END}, IDC_COMBOBOX5, [&] { return IsWindowEnabled(item(IDC_SPINEDIT11)) != FALSE; }, "every few minutes"},
        {{VK_MENU, 'U'}, IDC_SPINEDIT11, [] { return true; }, "Alt+U"},
        {{VK_UP}, IDC_SPINEDIT11, [&] { return text(IDC_SPINEDIT11) == "11"; }, "a minute more"},
        {{VK_MENU, 'D'}, IDC_COMBOBOX6, [] { return true; }, "Alt+D"},
        {{VK_END}, IDC_COMBOBOX6, [&] { return text(IDC_COMBOBOX6) == "shuffled"; }, "shuffled"},
        {{VK_MENU, 'N'}, IDC_CHECKBOX2, [&] { return SendMessageA(item(IDC_CHECKBOX2), BM_GETCHECK, 0, 0) == BST_CHECKED; }, "Alt+N ticks"},
        {{VK_MENU, 'P'}, IDC_LISTVIEW1, [] { return true; }, "Alt+P"},
        {{VK_HOME}, IDC_LISTVIEW1, [] { return true; }, "the first preset"},
        {{VK_SPACE}, IDC_LISTVIEW1,
         [&] { return SetListOf(item(IDC_LISTVIEW1)).Ticked == std::vector<std::string>{"All in One"}; }, "Space ticks"},
    };
    for (const auto& step : steps) {
        PressKeys(step.keys);
        WaitUntil([&] { return FocusOf(d) == item(step.focus) && step.effect(); }, 10000);
        EXPECT_EQ(FocusOf(d), item(step.focus)) << step.what;
        EXPECT_TRUE(step.effect()) << step.what;
    }
    // A preset of each monitor's own counts only while every monitor shows a rosette of its own.
    for (int monitors : {0, 2, 1}) {
        Choose(d, IDC_COMBOBOX4, monitors);
        EXPECT_EQ(IsWindowEnabled(item(IDC_CHECKBOX2)) != FALSE, monitors == 1) << "Monitors " << monitors;
    }
    PressKeys({VK_RETURN});
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0)) << "Enter in the list is OK";
    const struct { const char* key; const char* value; } stored[] = {
        {"Rotation", "2"}, {"RotationMinutes", "11"}, {"RotationOrder", "1"}, {"MonitorPresets", "1"}};
    for (const auto& s : stored) EXPECT_EQ(SettingsValue(s.key), std::optional<std::string>(s.value)) << s.key;
    EXPECT_EQ(SettingsValue("Preset0", "Vireska Rotation"), std::optional<std::string>("All in One"));
}

// The page at the screen's resolution (the suite runs at 96 and at 192 dpi):
// every control on the page's area, none over another (a spin field's arrows
// stand on its right edge) or over the form's buttons, and every caption
// whole in its control, in the dialog's font at that resolution.
TEST_F(DialogTest, TheRotationPageLaysOutWithoutOverlapsAtTheScreensResolution) {
    SaverProcess dialog("");
    HWND d = Open(dialog);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ShowPage(d, kRotationPage));
    const int dpi = ScreenDpi();
    HWND tabs = GetDlgItem(d, IDC_NOTEBOOK);
    RECT area;
    GetWindowRect(tabs, &area);
    RemoteMemory m(tabs, sizeof area);
    ASSERT_TRUE(m.Write(&area, sizeof area));
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(m.At));
    ASSERT_TRUE(m.Read(&area, sizeof area));
    const int page[] = {IDC_LABEL21, IDC_COMBOBOX5, IDC_LABEL22, IDC_SPINEDIT11, IDC_UPDOWN11, IDC_LABEL23,
                        IDC_COMBOBOX6, IDC_CHECKBOX2, IDC_LABEL24, IDC_LISTVIEW1};
    const auto rect = [&](int id) {
        RECT r;
        GetWindowRect(GetDlgItem(d, id), &r);
        return r;
    };
    for (int id : page) {
        const RECT r = rect(id);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, id))) << id;
        EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom)
            << id << " lies outside the page at " << dpi << " dpi";
        std::vector<int> others(std::begin(page), std::end(page));
        others.insert(others.end(), {IDOK, IDCANCEL, IDC_HELPBTN});
        for (int other : others) {
            const bool arrows = (id == IDC_SPINEDIT11 && other == IDC_UPDOWN11) || (id == IDC_UPDOWN11 && other == IDC_SPINEDIT11);
            const RECT o = rect(other);
            RECT both;
            if (other == id || arrows) continue;
            EXPECT_FALSE(IntersectRect(&both, &r, &o)) << id << " over " << other << " at " << dpi << " dpi";
        }
    }
    // The dialog's font, as the dialog manager makes it from the resource: 8 points of "MS Sans Serif".
    HFONT font = CreateFontA(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // A check box's box and the gap after it: 13 and 4 pixels at 96 dpi.
    const struct { int id; int before; } captions[] = {{IDC_LABEL21, 0}, {IDC_LABEL22, 0}, {IDC_LABEL23, 0}, {IDC_LABEL24, 0},
                                                       {IDC_CHECKBOX2, MulDiv(13 + 4, dpi, 96)}};
    for (const auto& c : captions) {
        const std::string caption = Text(GetDlgItem(d, c.id));
        RECT need{0, 0, 0, 0}, client;
        DrawTextA(dc, caption.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
        GetClientRect(GetDlgItem(d, c.id), &client);
        EXPECT_LE(c.before + need.right, client.right) << "\"" << caption << "\" at " << dpi << " dpi";
        EXPECT_LE(need.bottom, client.bottom) << "\"" << caption << "\" at " << dpi << " dpi";
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    Press(d, IDCANCEL);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}


// The first page says what Windows will do, from Windows' own settings and
// the policies that override them, and offers "Choose Vireska" only where
// Windows does not start Vireska and no policy decides.
TEST_F(DialogTest, TheStatusLineSaysWhatWindowsWillDoAndWhoDecides) {
    WindowsSaverSetup windows;
    using Values = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        bool active;
        unsigned seconds;
        std::optional<std::string> saver;
        bool secure;
        Values policies;
        const char* line;
        bool choose;
    } cases[] = {
        {true, 600, "C:\\Windows\\System32\\VIRESKA.SCR", false, {},
         "Windows starts Vireska after 10 minutes without input.", false},
        {true, 90, "D:\\Savers\\vireska.scr", false, {}, "Windows starts Vireska after 90 seconds without input.", false},
        {true, 300, "vireska.scr", true, {},
         "Windows starts Vireska after 5 minutes without input. Windows shows the sign-in screen when Vireska ends.", false},
        {false, 600, "C:\\Windows\\System32\\vireska.scr", false, {}, "Windows starts no screen saver.", true},
        {true, 600, std::nullopt, false, {}, "Windows starts no screen saver.", true},
        {true, 600, "C:\\Windows\\System32\\Mystify.scr", false, {},
         "Windows starts another screen saver: Mystify.scr.", true},
        {true, 600, "C:\\Windows\\System32\\vireska.scr", false, {{"SCRNSAVE.EXE", "C:\\Savers\\corporate.scr"}},
         "Windows starts another screen saver: corporate.scr (set by your organisation).", false},
        {true, 600, "C:\\Windows\\System32\\vireska.scr", false, {{"ScreenSaveActive", "0"}},
         "Windows starts no screen saver (set by your organisation).", false},
        {true, 600, "C:\\Windows\\System32\\vireska.scr", false, {{"ScreenSaveTimeOut", "900"}},
         "Windows starts Vireska after 15 minutes without input (set by your organisation).", false},
        {false, 600, std::nullopt, false, {{"ScreenSaveActive", "1"}, {"SCRNSAVE.EXE", "vireska.scr"}, {"ScreenSaverIsSecure", "1"}},
         "Windows starts Vireska after 10 minutes without input (set by your organisation). Windows shows the sign-in "
         "screen when Vireska ends.",
         false},
    };
    for (const Case& c : cases) {
        windows.User(c.active, c.seconds, c.saver, c.secure);
        RegDeleteTreeA(HKEY_CURRENT_USER, WindowsSaverSetup::kPolicy);
        for (const auto& [name, value] : c.policies) WindowsSaverSetup::Policy(name, std::string(value));
        SaverProcess dialog("");
        HWND d = Open(dialog);
        ASSERT_NE(d, nullptr) << c.line;
        EXPECT_EQ(Text(GetDlgItem(d, IDC_LABEL25)), c.line);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(d, IDC_BTNCHOOSE)) != FALSE, c.choose) << c.line;
        ASSERT_TRUE(ShowPage(d, kRotationPage));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_BTNCHOOSE))) << c.line << ": the button is the first page's";
        PostMessageA(d, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitForNoWindow(nullptr, kDialogTitle, 10000)) << c.line;
    }
}

// The line follows Windows' settings while the dialog is open: at once when
// the system announces a change, and when the dialog becomes active again.
TEST_F(DialogTest, TheStatusLineFollowsChangesOfWindowsSettings) {
    WindowsSaverSetup windows;
    windows.User(true, 600, "C:\\Windows\\System32\\vireska.scr");
    SaverProcess dialog("");
    HWND d = OpenInFront(dialog);
    ASSERT_NE(d, nullptr);
    HWND line = GetDlgItem(d, IDC_LABEL25);
    EXPECT_EQ(Text(line), "Windows starts Vireska after 10 minutes without input.");
    WindowsSaverSetup::Policy("SCRNSAVE.EXE", std::string("corporate.scr"));
    WindowsSaverSetup::Announce();
    EXPECT_TRUE(WaitUntil([&] { return Text(line) == "Windows starts another screen saver: corporate.scr (set by your organisation)."; },
                          10000))
        << Text(line);
    // Changed without a word, then the dialog is activated again by a click of the user's.
    RegDeleteTreeA(HKEY_CURRENT_USER, WindowsSaverSetup::kPolicy);
    TestWindow other("OtherWindow", "another program", nullptr, WS_POPUP | WS_VISIBLE, 200, 100);
    ASSERT_TRUE(BringToForeground(other.Hwnd));
    windows.User(true, 600, "C:\\Windows\\System32\\Mystify.scr");
    RECT r;
    GetWindowRect(GetDlgItem(d, IDC_LABEL15), &r);
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(WaitUntil([&] { return Text(line) == "Windows starts another screen saver: Mystify.scr."; }, 10000))
        << Text(line);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(GetDlgItem(d, IDC_BTNCHOOSE)) != FALSE; }, 10000));
}

}  // namespace
}  // namespace vireska::e2e
