// The installer end to end, and the version resources and icon of the built
// programs. The installer runs from a folder of the test's own (with a blank
// in its name, as download folders have); the display control panel is a
// test desk.cpl in the system directory that records what rundll32 handed
// it. What the installer did is seen through the platform only: files, the
// registry, message boxes, processes and exit codes. The saver it installs is
// the one it carries: the built VIRESKA.SCR.
// Usage: installer_e2e_tests INSTALLER.EXE VIRESKA.SCR DESK.CPL RECORD-START.EXE [INSTALLER32.EXE] [gtest flags]
//        installer_e2e_tests --slow-wallpaper   (started by the tests themselves)
//        installer_e2e_tests --stranger
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "saver_harness.h"
#include "step_stopper.h"

namespace vireska::e2e {
namespace {

std::string Installer, Saver, DeskCpl, RecordStart, Installer32;  // the 32-bit installer, for the 64-bit run

constexpr char kCaption[] = "Hi - Orvanta is presenting you Vireska";
constexpr char kQuestion[] = "This will install Vireska Screen Saver 3.3 with Murmura(TM) technology. Continue ?";
// The caption of the installer's other message boxes.
constexpr char kTitle[] = "Vireska Screen Saver";
constexpr char kEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vireska";
// The value by which the installer remembers a wallpaper that an update
// ended, in the settings of the user it ran for, until it runs again.
constexpr char kRestartKey[] = "Software\\Vireska";
constexpr char kRestartValue[] = "Wallpaper ended for an update";
constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// The exit codes that the README lists.
constexpr DWORD kDone = 0, kDeclined = 1602, kFileFailed = 1603, kWrongWindows = 1633, kUnknownSwitch = 1639,
                kDoneAtRestart = 3010;

std::string SystemDir() {
    char dir[MAX_PATH] = {};
    GetSystemDirectoryA(dir, sizeof dir);
    return dir;
}

std::string ProgramFilesDir() {
    char dir[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, dir);
    return dir;
}

// Where the installer keeps its copy for the removal.
std::string KeptFolder() { return ProgramFilesDir() + "\\Vireska"; }
std::string KeptCopy() { return KeptFolder() + "\\uninstall.exe"; }

std::string SystemFile(const std::string& name) { return SystemDir() + "\\" + name; }

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every file in a folder, then the folder.
void RemoveFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// The system's wording of an error, as a message box of the installer shows it.
std::string SystemReason(DWORD error) {
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                   nullptr);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// A registry value: its type and its bytes.
struct RegValue {
    DWORD Type = 0;
    std::string Data;
    // A text without its closing NUL.
    std::string Text() const { return Data.substr(0, Data.find('\0')); }
    DWORD Number() const { return Data.size() == 4 ? *reinterpret_cast<const DWORD*>(Data.data()) : 0xFFFFFFFF; }
};

// The 64-bit view on 64-bit Windows, which Apps & Features reads; ignored on 32-bit Windows.
constexpr REGSAM kView64 = KEY_WOW64_64KEY;

std::optional<RegValue> ReadValue(HKEY root, const char* key, const char* name, REGSAM view = kView64) {
    HKEY k;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE | view, &k) != ERROR_SUCCESS) return std::nullopt;
    std::optional<RegValue> value;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string data(size, '\0');
        if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS)
            value = RegValue{type, data.substr(0, size)};
    }
    RegCloseKey(k);
    return value;
}

void WriteValue(HKEY root, const char* key, const char* name, const std::optional<RegValue>& value,
                REGSAM view = kView64) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &k, nullptr), ERROR_SUCCESS);
    if (value)
        RegSetValueExA(k, name, 0, value->Type, reinterpret_cast<const BYTE*>(value->Data.data()),
                       static_cast<DWORD>(value->Data.size()));
    else
        RegDeleteValueA(k, name);
    RegCloseKey(k);
}

RegValue Sz(const std::string& text, DWORD type = REG_SZ) { return RegValue{type, text + '\0'}; }
RegValue Dword(DWORD number) { return RegValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)}; }

bool KeyExists(HKEY root, const char* key, REGSAM view = kView64) {
    HKEY k;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE | view, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// A registry value as the test found it, put back at the end.
class SavedValue {
public:
    SavedValue(HKEY root, const char* key, const char* name)
        : Root(root), Key(key), Name(name), Before(ReadValue(root, key, name)) {}
    ~SavedValue() { WriteValue(Root, Key, Name, Before); }
    const std::optional<RegValue>& Value() const { return Before; }

private:
    HKEY Root;
    const char *Key, *Name;
    std::optional<RegValue> Before;
};

// What the system does with files when it restarts: (file, new name) pairs,
// an empty new name deleting the file.
using Renames = std::vector<std::pair<std::string, std::string>>;
Renames PendingRenames() {
    Renames renames;
    const auto value = ReadValue(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations");
    if (!value) return renames;
    std::vector<std::string> texts;
    for (size_t at = 0; at < value->Data.size();) {
        const size_t end = value->Data.find('\0', at);
        texts.push_back(value->Data.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    for (size_t i = 0; i + 1 < texts.size() && !texts[i].empty(); i += 2) renames.emplace_back(texts[i], texts[i + 1]);
    return renames;
}

// The deletions at restart that were not there `before`, their paths without the "\??\" mark.
std::vector<std::string> NewDeletionsAtRestart(const Renames& before) {
    std::vector<std::string> paths;
    for (const auto& rename : PendingRenames()) {
        bool known = false;
        for (const auto& old : before) known = known || old == rename;
        if (!known && rename.second.empty())
            paths.push_back(rename.first.rfind("\\??\\", 0) == 0 ? rename.first.substr(4) : rename.first);
    }
    return paths;
}

// Runs a command line as the system's programs do (Apps & Features the
// entry's commands); its exit code, or nothing while it still runs after `ms`.
std::optional<DWORD> RunCommand(const std::string& commandLine, DWORD ms) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return std::nullopt;
    CloseHandle(pi.hThread);
    std::optional<DWORD> code;
    if (WaitUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, ms)) {
        DWORD c = 0;
        GetExitCodeProcess(pi.hProcess, &c);
        code = c;
    } else {
        TerminateProcess(pi.hProcess, 99);
    }
    CloseHandle(pi.hProcess);
    return code;
}

// The entry in Apps & Features, every value of it as the README lists them.
void ExpectWholeEntry(const std::string& when) {
    const std::string kept = KeptCopy();
    // Apps & Features shows the size in KB: the two copies and the kept installer.
    const DWORD bytes = static_cast<DWORD>(2 * FileBytes(Saver).size() + FileBytes(Installer).size());
    const struct {
        const char* name;
        RegValue want;
    } values[] = {
        {"DisplayName", Sz("Vireska Screen Saver")},
        {"DisplayVersion", Sz("3.3.0")},
        {"Publisher", Sz("The Vireska project")},
        {"DisplayIcon", Sz(kept + ",0")},
        {"UninstallString", Sz("\"" + kept + "\" /uninstall")},
        {"QuietUninstallString", Sz("\"" + kept + "\" /uninstall /S")},
        {"EstimatedSize", Dword((bytes + 1023) / 1024)},
        {"NoModify", Dword(1)},
        {"NoRepair", Dword(1)},
    };
    for (const auto& v : values) {
        const auto got = ReadValue(HKEY_LOCAL_MACHINE, kEntry, v.name);
        EXPECT_TRUE(got && got->Type == v.want.Type && got->Data == v.want.Data)
            << when << ": the entry's " << v.name << " is " << (got ? got->Text() : "missing");
    }
}
// Whether Apps & Features lists the program: its entry has a name.
bool Listed() { return ReadValue(HKEY_LOCAL_MACHINE, kEntry, "DisplayName").has_value(); }

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFileA(DeskCpl.c_str(), SystemFile("desk.cpl").c_str(), FALSE)) << "error " << GetLastError();
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        Folder = std::string(temp) + "vireska installer test";
        Clean();
        CreateDirectoryA(Folder.c_str(), nullptr);
        PutInstaller(Installer);
        ASSERT_TRUE(NewDesktop().Shell) << "the test's desktop plays the shell";
    }
    void TearDown() override {
        Clean();
        DeleteFileA(SystemFile("desk.cpl").c_str());
        Desktop.reset();
    }
    static void EndProgramsOf(const std::vector<std::string>& files) {
        const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(all, &entry); more; more = Process32Next(all, &entry)) {
            const HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                         entry.th32ProcessID);
            if (!p) continue;
            char image[MAX_PATH * 2];
            DWORD size = sizeof image;
            if (QueryFullProcessImageNameA(p, 0, image, &size))
                for (const std::string& f : files)
                    if (lstrcmpiA(image, f.c_str()) == 0 && TerminateProcess(p, 1)) WaitForSingleObject(p, 15000);
            CloseHandle(p);
        }
        CloseHandle(all);
    }
    // The signed-in user's desktop, whose shell (this test's process) has the
    // token that the installer starts the control panel's step and the
    // wallpaper with; a new one for every test and each round of a test.
    TestDesktop& NewDesktop() {
        Desktop.reset();
        Desktop.emplace(DesktopShape::Windows10);
        return *Desktop;
    }
    void Clean() {
        // A program of the installed files that a test left (a wallpaper the
        // installer started again, perhaps still starting) holds its file.
        EndProgramsOf({SystemFile("vireska.scr"), SystemFile("vireska.exe")});
        RemoveInstallation();
        for (const char* f : {"desk-cpl-record.txt", "vireska.scr.args", "vireska.exe.args"})
            DeleteFileA(SystemFile(f).c_str());
        RemoveFolder(Folder);
        RemoveSettingsFile();
        RemoveUserCopy();
        RegDeleteTreeA(HKEY_CURRENT_USER, kRestartKey);
    }
    // Nothing installed: no file in the system directory, no kept copy, no entry.
    static void RemoveInstallation() {
        // A program started from the system directory may take a moment to let go of its file.
        for (const char* f : {"vireska.scr", "vireska.exe"})
            WaitUntil([&] { return DeleteFileA(SystemFile(f).c_str()) || !Exists(SystemFile(f)); }, 10000);
        for (const std::string& left : Leftovers()) DeleteFileA(left.c_str());
        RemoveFolder(KeptFolder());
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kEntry, view, 0);
    }
    static std::string Record() { return SystemFile("desk-cpl-record.txt"); }
    void PutInstaller(const std::string& installer) {
        ASSERT_TRUE(CopyFileA(installer.c_str(), (Folder + "\\installer.exe").c_str(), FALSE));
    }
    std::string InstallerFile() const { return Folder + "\\installer.exe"; }
    // Files that the installer left beside its own (under temporary names):
    // in the system directory any file named after the saver but the two
    // copies (and the recording programs' files), in the kept copy's folder
    // any file but the kept copy.
    static std::vector<std::string> Leftovers() {
        std::vector<std::string> found;
        const auto look = [&](const std::string& folder, const std::string& pattern,
                              std::initializer_list<const char*> expected) {
            WIN32_FIND_DATAA entry;
            HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &entry);
            if (search == INVALID_HANDLE_VALUE) return;
            do {
                bool known = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
                for (const char* name : expected) known = known || lstrcmpiA(entry.cFileName, name) == 0;
                if (!known) found.push_back(folder + "\\" + entry.cFileName);
            } while (FindNextFileA(search, &entry));
            FindClose(search);
        };
        look(SystemDir(), "vireska*", {"vireska.scr", "vireska.exe", "vireska.scr.args", "vireska.exe.args"});
        look(KeptFolder(), "*", {"uninstall.exe"});
        return found;
    }
    // The release this installer carries, in place: both copies of the
    // saver, the kept installer and the whole entry.
    void ExpectInstalled(const std::string& when) {
        const std::string saver = FileBytes(Saver);
        EXPECT_TRUE(FileBytes(SystemFile("vireska.scr")) == saver) << when << ": vireska.scr is the carried saver";
        EXPECT_TRUE(FileBytes(SystemFile("vireska.exe")) == saver) << when << ": vireska.exe is the carried saver";
        EXPECT_TRUE(FileBytes(KeptCopy()) == FileBytes(Installer)) << when << ": the kept copy is the installer";
        ExpectWholeEntry(when);
    }
    std::optional<DWORD> RunSilently(const std::string& switches, const StartHow& how = {}) {
        SaverProcess installer(switches, InstallerFile(), how);
        return installer.WaitExit(30000);
    }

    // Runs the installer, checks its question, does `meanwhile` while it
    // shows and answers it with `button`; the box that follows, if any, is
    // `then`'s to read.
    std::optional<DWORD> RunAndAnswer(int button, const std::function<void()>& then = {},
                                      const std::function<void()>& meanwhile = {}, const StartHow& how = {}) {
        SaverProcess installer("", InstallerFile(), how);
        EXPECT_TRUE(installer.Started());
        HWND box = WaitForWindow(kMessageBoxClass, kCaption, 15000);
        EXPECT_NE(box, nullptr) << "the question";
        if (!box) return std::nullopt;
        EXPECT_EQ(Text(GetDlgItem(box, 0xFFFF)), kQuestion);
        for (int id : {IDYES, IDNO, IDCANCEL}) EXPECT_NE(GetDlgItem(box, id), nullptr) << id;
        EXPECT_EQ(GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        if (meanwhile) meanwhile();
        PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
        if (then) then();
        return installer.WaitExit(30000);
    }
    // The text of the installer's message box (caption kTitle), which is then
    // answered with `button` and gone; empty when none shows.
    static std::string ReadBoxAndPress(int button) {
        HWND box = WaitForWindow(kMessageBoxClass, kTitle, 30000);
        if (!box) return "";
        const std::string text = Text(GetDlgItem(box, 0xFFFF));
        EXPECT_NE(GetDlgItem(box, button), nullptr) << text;
        PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10000)) << text;
        return text;
    }
    // What the control panel step was given: its argument and working
    // directory, once it has run; nothing if it has not within `ms`.
    std::optional<std::string> WaitForRecord(DWORD ms) {
        std::optional<std::string> record;
        WaitUntil(
            [&] {
                const std::string r = FileBytes(Record());
                if (r != "<missing>" && r.find('\n') != r.rfind('\n')) record = r;
                return record.has_value();
            },
            ms);
        return record;
    }
    // Nothing installed: no file in the system directory, no kept copy, no entry.
    void ExpectNothingInstalled(const std::string& when) {
        EXPECT_EQ(FileBytes(SystemFile("vireska.scr")), "<missing>") << when;
        EXPECT_EQ(FileBytes(SystemFile("vireska.exe")), "<missing>") << when;
        EXPECT_FALSE(Exists(KeptCopy())) << when;
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry)) << when;
    }
    std::string Folder;
    std::optional<TestDesktop> Desktop;
    // The user's screen saver and the system's deletions at restart are the
    // prefix's own: each test puts them back as they were.
    SavedValue ScreenSaver{HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE"};
    SavedValue Pending{HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations"};
};

TEST_F(InstallerTest, YesCopiesBothFilesOverOldOnesEntersTheProgramAndStartsTheControlPanelStep) {
    WriteBytes(SystemFile("vireska.scr"), "old saver");
    WriteBytes(SystemFile("vireska.exe"), "old copy");
    EXPECT_EQ(RunAndAnswer(IDYES), std::optional<DWORD>(kDone));
    ExpectInstalled("over old files");
    EXPECT_EQ(WaitForRecord(15000), std::optional<std::string>("vireska.scr\n" + SystemDir() + "\n"));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "no temporary file stays";
}

// Where a policy of the user's names the screen saver or turns screen savers
// off, the last step says so instead of opening the control panel; and the
// installer changes none of Windows' screen saver settings.
TEST_F(InstallerTest, APolicyThatDecidesTheScreenSaverIsToldOfInsteadOfOpeningTheControlPanel) {
    const char* user = "Control Panel\\Desktop";
    const char* policy = "Software\\Policies\\Microsoft\\Windows\\Control Panel\\Desktop";
    SavedValue active{HKEY_CURRENT_USER, user, "ScreenSaveActive"}, timeout{HKEY_CURRENT_USER, user, "ScreenSaveTimeOut"},
        secure{HKEY_CURRENT_USER, user, "ScreenSaverIsSecure"};
    const std::pair<const char*, const char*> settings[] = {
        {"ScreenSaveActive", "1"}, {"ScreenSaveTimeOut", "600"}, {"ScreenSaverIsSecure", "1"}};
    for (const auto& [name, value] : settings) WriteValue(HKEY_CURRENT_USER, user, name, Sz(value));
    const std::pair<const char*, const char*> policies[] = {{"SCRNSAVE.EXE", "C:\\Savers\\corporate.scr"},
                                                            {"ScreenSaveActive", "0"}};
    for (const auto& [name, value] : policies) {
        RegDeleteTreeA(HKEY_CURRENT_USER, policy);
        WriteValue(HKEY_CURRENT_USER, policy, name, Sz(value));
        std::string told;
        EXPECT_EQ(RunAndAnswer(IDYES, [&] { told = ReadBoxAndPress(IDOK); }), std::optional<DWORD>(kDone)) << name;
        EXPECT_EQ(told, "Vireska Screen Saver has been installed.\r\n\r\nYour organisation decides which screen saver "
                        "Windows starts, so Windows' screen saver settings were not opened. Ask your administrator if "
                        "you would like Vireska.")
            << name;
        EXPECT_EQ(WaitForRecord(1500), std::nullopt) << name << ": the control panel's step is not started";
        for (const auto& [setting, before] : settings) {
            const auto after = ReadValue(HKEY_CURRENT_USER, user, setting);
            EXPECT_EQ(after ? after->Text() : "<none>", before) << name << ": " << setting << " as it was";
        }
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, policy);
}

// The installed saver's dialog says that Windows starts another screen saver
// and offers "Choose Vireska", which opens the control panel's step with the
// installed file, as the installer's last step does.
TEST_F(InstallerTest, TheInstalledDialogsChooseVireskaOpensTheControlPanelWithTheInstalledSaver) {
    WriteValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", Sz(SystemFile("ribbons.scr")));
    SavedValue active{HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive"};
    WriteValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive", Sz("1"));
    ASSERT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    SaverProcess dialog("/c", SystemFile("vireska.scr"));
    HWND d = WaitForWindow(nullptr, "Settings for Vireska - Screen Saver", 15000);
    ASSERT_NE(d, nullptr);
    // (The dialog's window is there before its controls are.)
    HWND choose = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            choose = FindWindowExA(d, nullptr, "Button", "Choose Vireska");
            return choose && IsWindowVisible(choose);
        },
        10000));
    PostMessageA(choose, BM_CLICK, 0, 0);
    EXPECT_EQ(WaitForRecord(15000), std::optional<std::string>("vireska.scr\n" + SystemDir() + "\n"));
    PostMessageA(d, WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog.WaitExit(10000), std::optional<DWORD>(0));
}

TEST_F(InstallerTest, NoAndCancelChangeNothingAndStartNothing) {
    for (int button : {IDNO, IDCANCEL}) {
        WriteBytes(SystemFile("vireska.scr"), "old saver");
        EXPECT_EQ(RunAndAnswer(button), std::optional<DWORD>(kDeclined)) << button;
        EXPECT_EQ(FileBytes(SystemFile("vireska.scr")), "old saver") << button;
        EXPECT_EQ(FileBytes(SystemFile("vireska.exe")), "<missing>") << button;
        EXPECT_FALSE(Exists(KeptCopy())) << button;
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry)) << button;
        EXPECT_EQ(WaitForRecord(1500), std::nullopt) << button;
    }
}

// The installer runs with administrator rights from a downloads folder,
// which belongs to the user: a program of the user may change it meanwhile.
// What it installs is what it was started as: while it runs, its own file
// can be neither renamed nor overwritten, and another program beside it, at
// the place earlier releases took the saver from, is never installed.
TEST_F(InstallerTest, WhatLiesInItsFolderWhileTheQuestionShowsIsNeverInstalled) {
    ASSERT_TRUE(CopyFileA(RecordStart.c_str(), (Folder + "\\vireska.scr").c_str(), FALSE));
    const std::string moved = Folder + "\\moved.exe";
    const auto tryToSwap = [&] {
        EXPECT_FALSE(MoveFileA(InstallerFile().c_str(), moved.c_str())) << "renamed while it runs";
        EXPECT_FALSE(CopyFileA(RecordStart.c_str(), InstallerFile().c_str(), FALSE)) << "overwritten while it runs";
    };
    EXPECT_EQ(RunAndAnswer(IDYES, {}, tryToSwap), std::optional<DWORD>(kDone));
    ExpectInstalled("after the swaps");
    EXPECT_NE(WaitForRecord(15000), std::nullopt) << "the control panel step";
}

// Its file replaced before it could read it (the test makes it and holds it
// before it runs), the installer sees that the file is not the program that
// runs: it installs nothing and says so.
TEST_F(InstallerTest, AnInstallerReplacedBeforeItReadItselfInstallsNothing) {
    for (bool silent : {true, false}) {
        PutInstaller(Installer);
        SaverProcess installer(silent ? "/S" : "", InstallerFile(), {CREATE_SUSPENDED, nullptr, {}});
        ASSERT_TRUE(installer.Started());
        ASSERT_TRUE(MoveFileExA(InstallerFile().c_str(), (Folder + "\\moved.exe").c_str(), MOVEFILE_REPLACE_EXISTING));
        ASSERT_TRUE(CopyFileA(RecordStart.c_str(), InstallerFile().c_str(), FALSE));
        installer.Resume();
        if (!silent) {
            const std::string told = ReadBoxAndPress(IDOK);
            EXPECT_NE(told.find("not the program that was started"), std::string::npos) << told;
        }
        EXPECT_EQ(installer.WaitExit(30000), std::optional<DWORD>(kFileFailed)) << silent;
        ExpectNothingInstalled(silent ? "silent" : "asked");
        EXPECT_EQ(WaitForRecord(1500), std::nullopt) << "no control panel step";
    }
}

// This test program, started as "--slow-wallpaper" from the installed
// vireska.exe's place, stands for a running wallpaper that takes its time to
// end: a top-level "WorkerW" holding a window of the wallpaper's class and
// title. Asked to close, it sets the event kAskedToClose and ends once the
// test sets kMayEnd.
constexpr char kAskedToClose[] = "VireskaTestAskedToClose", kMayEnd[] = "VireskaTestMayEnd";

// While a silent installer waits for running programs to end, its folder is
// the user's too: the same holds as while the question shows.
TEST_F(InstallerTest, WhatLiesInItsFolderWhileASilentInstallerWaitsIsNeverInstalled) {
    const HANDLE asked = CreateEventA(nullptr, TRUE, FALSE, kAskedToClose);
    const HANDLE mayEnd = CreateEventA(nullptr, TRUE, FALSE, kMayEnd);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    // It runs from the installed file's place, as a wallpaper does: the
    // installer ends no other program's window.
    ASSERT_TRUE(CopyFileA(self, SystemFile("vireska.exe").c_str(), FALSE));
    SaverProcess wallpaper("--slow-wallpaper", SystemFile("vireska.exe"));
    ASSERT_NE(WaitForWindow("WorkerW", "slow", 15000), nullptr) << "the wallpaper runs";
    SaverProcess installer("/S", InstallerFile());
    ASSERT_EQ(WaitForSingleObject(asked, 15000), WAIT_OBJECT_0) << "the installer asks the wallpaper to close";
    EXPECT_FALSE(MoveFileA(InstallerFile().c_str(), (Folder + "\\moved.exe").c_str())) << "renamed while it waits";
    EXPECT_FALSE(CopyFileA(RecordStart.c_str(), InstallerFile().c_str(), FALSE)) << "overwritten while it waits";
    SetEvent(mayEnd);
    EXPECT_EQ(installer.WaitExit(30000), std::optional<DWORD>(kDone));
    EXPECT_EQ(wallpaper.WaitExit(5000), std::optional<DWORD>(0));
    ExpectInstalled("after the swaps");
    CloseHandle(asked);
    CloseHandle(mayEnd);
}

// Any program may make windows of the wallpaper's and the saver's class and
// title: a program that does not run from the installed files is neither
// asked to close nor ended by an update or a removal.
TEST_F(InstallerTest, AnotherProgramsWindowsOfTheProgramsNamesAreLeftAlone) {
    const HANDLE asked = CreateEventA(nullptr, TRUE, FALSE, kAskedToClose);
    const HANDLE mayEnd = CreateEventA(nullptr, TRUE, FALSE, kMayEnd);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    SaverProcess stranger("--stranger", self);
    ASSERT_NE(WaitForWindow("WorkerW", "slow", 15000), nullptr);
    ASSERT_NE(WaitForWindow(kSaverClass, kSaverTitle, 15000), nullptr);
    for (const char* switches : {"/S", "/uninstall /S"}) {
        EXPECT_EQ(RunSilently(switches), std::optional<DWORD>(kDone)) << switches;
        EXPECT_EQ(WaitForSingleObject(asked, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << switches << ": it was asked to close";
        EXPECT_EQ(stranger.WaitExit(0), std::nullopt) << switches << ": it was ended";
    }
    SetEvent(mayEnd);
    EXPECT_EQ(stranger.WaitExit(15000), std::optional<DWORD>(0));
    CloseHandle(asked);
    CloseHandle(mayEnd);
}

TEST_F(InstallerTest, SilentlyItAsksNothingAndEntersTheProgramInAppsAndFeatures) {
    // A question or message box would keep it running.
    EXPECT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    ExpectInstalled("silent");
    if (sizeof(void*) == 8) {
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry, KEY_WOW64_32KEY)) << "the 64-bit view only";
    }
    EXPECT_EQ(WaitForRecord(1500), std::nullopt) << "no control panel step";
}

// Apps & Features runs the entry's command after the downloaded folder is long gone.
TEST_F(InstallerTest, TheQuietUninstallOfTheEntryRemovesAllButTheSettings) {
    ASSERT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    RemoveFolder(Folder);
    ASSERT_FALSE(Exists(Folder));
    const std::string settings = SettingsText(5, 1, 4711);
    WriteSettingsFile(settings);
    WriteUserCopy(settings + "; the user's own\r\n");
    WriteValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", Sz(SystemFile("vireska.scr")));
    const Renames before = PendingRenames();
    const auto command = ReadValue(HKEY_LOCAL_MACHINE, kEntry, "QuietUninstallString");
    ASSERT_TRUE(command);

    EXPECT_EQ(RunCommand(command->Text(), 30000), std::optional<DWORD>(kDone));
    EXPECT_FALSE(Exists(SystemFile("vireska.scr")));
    EXPECT_FALSE(Exists(SystemFile("vireska.exe")));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry)) << "the entry";
    EXPECT_FALSE(Exists(KeptCopy())) << "the kept copy's name";
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE"), std::nullopt)
        << "the screen saver is none";
    EXPECT_EQ(ReadSettingsFile(), settings) << "the settings file stays";
    EXPECT_EQ(ReadUserCopy(), settings + "; the user's own\r\n") << "the user's copy stays";
    // The running copy cannot delete itself: it and then its folder go when
    // Windows restarts; until then it lies in its folder under another name.
    const std::vector<std::string> doomed = NewDeletionsAtRestart(before);
    ASSERT_EQ(doomed.size(), 2u);
    EXPECT_EQ(doomed[0].rfind(KeptFolder() + "\\", 0), 0u) << doomed[0];
    EXPECT_TRUE(FileBytes(doomed[0]) == FileBytes(Installer)) << doomed[0] << " is the kept copy";
    EXPECT_EQ(doomed[1], KeptFolder());
}

TEST_F(InstallerTest, AskedToRemoveItAsksOnceAndSaysThatTheSettingsStay) {
    ASSERT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    const std::string settings = SettingsText(5, 1, 815);
    WriteSettingsFile(settings);
    const Renames before = PendingRenames();
    struct Case {
        int answer;
        DWORD exit;
        bool removed;
    } cases[] = {{IDNO, kDeclined, false}, {IDYES, kDone, true}};
    for (const Case& c : cases) {
        SaverProcess uninstall("/uninstall", Folder + "\\installer.exe");
        const std::string question = ReadBoxAndPress(c.answer);
        EXPECT_NE(question.find("remove"), std::string::npos) << question;
        if (c.removed) {
            const std::string told = ReadBoxAndPress(IDOK);
            EXPECT_NE(told.find("removed"), std::string::npos) << told;
            EXPECT_NE(told.find(SettingsFilePath() + " "), std::string::npos) << told;
            EXPECT_NE(told.find("stay"), std::string::npos) << told;
        }
        EXPECT_EQ(uninstall.WaitExit(30000), std::optional<DWORD>(c.exit)) << c.answer;
        EXPECT_EQ(Exists(SystemFile("vireska.scr")), !c.removed) << c.answer;
        EXPECT_EQ(Exists(SystemFile("vireska.exe")), !c.removed) << c.answer;
        EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kEntry), !c.removed) << c.answer;
        EXPECT_EQ(ReadSettingsFile(), settings) << c.answer;
    }
    // Not run from there, the kept copy goes at once, with its folder.
    EXPECT_FALSE(Exists(KeptFolder()));
    EXPECT_TRUE(NewDeletionsAtRestart(before).empty());
}

TEST_F(InstallerTest, TheScreenSaverBecomesNoneOnlyWhereItWasThisOne) {
    struct Case {
        const char* name;
        std::optional<RegValue> before;
        bool none;
        const char* switches;  // spellings that callers use
    } cases[] = {
        {"the installed saver", Sz(SystemFile("vireska.scr")), true, "/uninstall /S"},
        {"another copy of it, in capitals", Sz("C:\\Saver Collection\\VIRESKA.SCR"), true, "-UNINSTALL -s"},
        {"quoted", Sz("\"" + SystemFile("vireska.scr") + "\""), true, "/uninstall /S"},
        {"through the system's variables", Sz("%SystemRoot%\\System32\\vireska.scr", REG_EXPAND_SZ), true,
         "/S /Uninstall"},
        {"another saver", Sz(SystemFile("ribbons.scr")), false, "/uninstall /S"},
        {"a name that only ends like it", Sz(SystemFile("notvireska.scr")), false, "/uninstall /S"},
        {"another saver in a folder of its name", Sz("C:\\vireska.scr\\ribbons.scr"), false, "/uninstall /S"},
        {"none", std::nullopt, true, "/uninstall /S"},
    };
    for (const Case& c : cases) {
        WriteValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", c.before);
        EXPECT_EQ(RunSilently(c.switches), std::optional<DWORD>(kDone)) << c.name;
        const auto after = ReadValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE");
        EXPECT_EQ(after ? after->Text() : "<none>", c.none ? "<none>" : c.before->Text()) << c.name;
    }
}

// Removed by a deployment tool (as SYSTEM, or as another administrator),
// the removal finds the choice of every signed-in user in that user's own
// settings, which Windows has loaded under HKEY_USERS, and sets it to none
// where it is this screen saver. A user's programs may store any bytes
// there: a text of an odd length without its closing NUL is read as its
// whole characters, and the removal reads nothing beyond it.
TEST_F(InstallerTest, TheScreenSaverBecomesNoneForEverySignedInUserWhoChoseIt) {
    const auto system = [](const char* name) {
        const std::string path = SystemFile(name);
        return std::wstring(path.begin(), path.end());
    };
    struct User {
        std::string sid;
        DWORD type;
        std::wstring choice;
        bool odd;  // stored without its closing NUL and its last character's second byte
        bool none;
        // The choice's bytes as stored.
        std::string Stored() const {
            const std::string bytes(reinterpret_cast<const char*>(choice.c_str()), 2 * (choice.size() + 1));
            return bytes.substr(0, odd ? bytes.size() - 3 : bytes.size());
        }
    } users[] = {
        {"S-1-5-21-3623811015-3361044348-30300820-1001", REG_SZ, system("vireska.scr"), false, true},
        {"S-1-5-21-3623811015-3361044348-30300820-1002", REG_EXPAND_SZ, L"%SystemRoot%\\System32\\VIRESKA.SCR", false, true},
        {"S-1-5-21-3623811015-3361044348-30300820-1003", REG_SZ, system("ribbons.scr"), false, false},
        {"S-1-5-21-3623811015-3361044348-30300820-1004", REG_SZ, system("ribbons.scrx"), true, false},
        {"S-1-5-21-3623811015-3361044348-30300820-1005", REG_SZ, system("vireska.scrx"), true, true},
    };
    struct Hives {  // the users' settings go again, however the test ends
        const User* Begin;
        const User* End;
        ~Hives() {
            for (const User* u = Begin; u != End; ++u) RegDeleteTreeA(HKEY_USERS, u->sid.c_str());
        }
    } hives{std::begin(users), std::end(users)};
    const auto storedNow = [](const User& u) {
        std::optional<std::string> bytes;
        HKEY k;
        if (RegOpenKeyExA(HKEY_USERS, (u.sid + "\\Control Panel\\Desktop").c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
            return bytes;
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(k, L"SCRNSAVE.EXE", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::string data(size, '\0');
            if (RegQueryValueExW(k, L"SCRNSAVE.EXE", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
                    ERROR_SUCCESS &&
                type == u.type)
                bytes = data.substr(0, size);
        }
        RegCloseKey(k);
        return bytes;
    };
    for (const User& u : users) {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(HKEY_USERS, (u.sid + "\\Control Panel\\Desktop").c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        const std::string bytes = u.Stored();
        RegSetValueExW(k, L"SCRNSAVE.EXE", 0, u.type, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()));
        RegCloseKey(k);
    }
    WriteValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", Sz(SystemFile("vireska.scr")));
    EXPECT_EQ(RunSilently("/uninstall /S"), std::optional<DWORD>(kDone));
    for (const User& u : users)
        EXPECT_EQ(storedNow(u), u.none ? std::nullopt : std::optional<std::string>(u.Stored())) << u.sid;
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE"), std::nullopt)
        << "the one who removes it";
}

bool SameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The path of a process's program file.
std::string ImageOf(DWORD pid) {
    char path[MAX_PATH] = {};
    DWORD size = sizeof path;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return "";
    QueryFullProcessImageNameA(process, 0, path, &size);
    CloseHandle(process);
    return path;
}

// An installed release that runs as the saver does, and differs from the carried one.
std::string EarlierRelease() { return FileBytes(Saver) + "an earlier release"; }

// An update while the settings dialog, the wallpaper and the full-screen
// saver of the installed release run from its files: the wallpaper and the
// saver end, and the wallpaper starts again from the new vireska.exe as the
// user it ran as; the dialog goes on, its program file set aside under
// another name until Windows restarts.
TEST_F(InstallerTest, AnUpdateEndsTheWallpaperAndSaverStartsTheNewWallpaperAndLeavesTheDialog) {
    for (bool running : {true, false}) {
        const char* name = running ? "over a running dialog, wallpaper and saver" : "with nothing running";
        WriteBytes(SystemFile("vireska.scr"), EarlierRelease());
        WriteBytes(SystemFile("vireska.exe"), EarlierRelease());
        TestDesktop& desktop = NewDesktop();
        const Renames before = PendingRenames();
        std::optional<SaverProcess> dialog, wallpaper, saver;
        if (running) {
            // In this order: while a full-screen saver runs, no other start does anything.
            dialog.emplace("", SystemFile("vireska.exe"));
            ASSERT_NE(WaitForWindow(nullptr, kDialogTitle, 15000), nullptr);
            wallpaper.emplace("-r", SystemFile("vireska.exe"));
            ASSERT_NE(desktop.WaitForWallpaper(), nullptr);
            saver.emplace("/s", SystemFile("vireska.scr"));
            ASSERT_NE(WaitForWindow(kSaverClass, kSaverTitle, 15000), nullptr);
        }
        EXPECT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone)) << name;
        ExpectInstalled(name);
        if (!running) {
            EXPECT_EQ(desktop.WaitForWallpaper(1500), nullptr) << "no wallpaper ran, none is started";
            EXPECT_EQ(NewDeletionsAtRestart(before), std::vector<std::string>{}) << name;
            EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << name << ": no temporary file stays";
            continue;
        }
        EXPECT_EQ(wallpaper->WaitExit(0), std::optional<DWORD>(0)) << "the old wallpaper has ended";
        EXPECT_EQ(saver->WaitExit(0), std::optional<DWORD>(0)) << "the saver has ended";
        HWND host = desktop.WaitForWallpaper();
        ASSERT_NE(host, nullptr) << "the new wallpaper runs";
        DWORD pid = 0;
        GetWindowThreadProcessId(host, &pid);
        EXPECT_TRUE(SameText(ImageOf(pid), SystemFile("vireska.exe"))) << ImageOf(pid);
        EXPECT_EQ(dialog->WaitExit(0), std::nullopt) << "the dialog goes on";
        const std::vector<std::string> doomed = NewDeletionsAtRestart(before);
        ASSERT_EQ(doomed.size(), 1u) << "the dialog's program file goes when Windows restarts";
        EXPECT_EQ(doomed[0].rfind(SystemDir() + "\\", 0), 0u) << doomed[0];
        EXPECT_TRUE(FileBytes(doomed[0]) == EarlierRelease()) << doomed[0] << " is the dialog's program file";
        SendMessageA(host, WM_CLOSE, 0, 0);
        PostMessageA(WaitForWindow(nullptr, kDialogTitle, 0), WM_CLOSE, 0, 0);
        EXPECT_EQ(dialog->WaitExit(15000), std::optional<DWORD>(0));
        DeleteFileA(doomed[0].c_str());  // as Windows would at its restart
    }
}

// Lets nobody ask the token of process `id` anything (the system then gives
// nobody its user).
bool RefuseTokenQueries(DWORD id) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    HANDLE token = nullptr;
    PSECURITY_DESCRIPTOR refusing = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    const bool done = process && OpenProcessToken(process, WRITE_DAC, &token) &&
                      ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;0x8;;;WD)(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                           &refusing, nullptr) &&
                      GetSecurityDescriptorDacl(refusing, &present, &dacl, &defaulted) &&
                      SetSecurityInfo(token, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                                      nullptr) == ERROR_SUCCESS;
    if (refusing) LocalFree(refusing);
    if (token) CloseHandle(token);
    if (process) CloseHandle(process);
    HANDLE asked = nullptr;
    const HANDLE again = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    const bool refused = again && !OpenProcessToken(again, TOKEN_QUERY, &asked);
    if (asked) CloseHandle(asked);
    if (again) CloseHandle(again);
    return done && refused;
}

// A wallpaper whose user the installer cannot learn (the system does not let
// it ask that process's token) is not started again with the installer's
// administrator rights: it stays off, and the installer says how to start it.
TEST_F(InstallerTest, AWallpaperWhoseUserCannotBeHadStaysOffAndTheUserIsToldHowToStartIt) {
    for (bool silent : {true, false}) {
        const char* name = silent ? "silent" : "asked";
        WriteBytes(SystemFile("vireska.scr"), EarlierRelease());
        WriteBytes(SystemFile("vireska.exe"), EarlierRelease());
        TestDesktop& desktop = NewDesktop();
        SaverProcess wallpaper("-r", SystemFile("vireska.exe"));
        ASSERT_NE(desktop.WaitForWallpaper(), nullptr) << name;
        // Anybody may see which file it runs from and end it; nobody may ask its token who runs it.
        ASSERT_TRUE(RefuseTokenQueries(wallpaper.Id())) << name;
        std::string told;
        if (silent)
            EXPECT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
        else
            EXPECT_EQ(RunAndAnswer(IDYES, [&] { told = ReadBoxAndPress(IDOK); }), std::optional<DWORD>(kDone));
        EXPECT_EQ(wallpaper.WaitExit(0), std::optional<DWORD>(0)) << name << ": the wallpaper has ended";
        ExpectInstalled(name);
        EXPECT_EQ(desktop.WaitForWallpaper(3000), nullptr) << name << ": no wallpaper is started";
        if (!silent) {
            EXPECT_NE(told.find("\"on Desktop\""), std::string::npos) << told;
            EXPECT_NE(WaitForRecord(15000), std::nullopt) << "the control panel step";
        }
    }
}

// Where the shell's token is an administrator's (Wine's one token read as it
// is: full, of high integrity, its linked token good for identification
// only), the installer starts nothing with it: the wallpaper stays off,
// remembered for its user, who is told how to start it again, and the
// control panel's step is not started either.
TEST_F(InstallerTest, AShellWithAnAdministratorsTokenGetsNoWallpaperAndNoControlPanelStep) {
    const StartHow wineTokenAsItIs = Elevated();
    for (bool silent : {true, false}) {
        const char* name = silent ? "silent" : "asked";
        WriteBytes(SystemFile("vireska.scr"), EarlierRelease());
        WriteBytes(SystemFile("vireska.exe"), EarlierRelease());
        RegDeleteTreeA(HKEY_CURRENT_USER, kRestartKey);
        TestDesktop& desktop = NewDesktop();
        ASSERT_TRUE(desktop.Shell) << name;
        SaverProcess wallpaper("-r", SystemFile("vireska.exe"));
        ASSERT_NE(desktop.WaitForWallpaper(), nullptr) << name;
        std::string toldOff, toldChoose;
        if (silent)
            EXPECT_EQ(RunSilently("/S", wineTokenAsItIs), std::optional<DWORD>(kDone));
        else
            EXPECT_EQ(RunAndAnswer(
                          IDYES, [&] { toldOff = ReadBoxAndPress(IDOK), toldChoose = ReadBoxAndPress(IDOK); }, {},
                          wineTokenAsItIs),
                      std::optional<DWORD>(kDone));
        EXPECT_EQ(wallpaper.WaitExit(0), std::optional<DWORD>(0)) << name << ": the wallpaper has ended";
        ExpectInstalled(name);
        EXPECT_EQ(desktop.WaitForWallpaper(3000), nullptr) << name << ": no wallpaper is started";
        EXPECT_NE(ReadValue(HKEY_CURRENT_USER, kRestartKey, kRestartValue), std::nullopt)
            << name << ": remembered for the user's next settings dialog";
        if (!silent) {
            EXPECT_NE(toldOff.find("\"on Desktop\""), std::string::npos) << toldOff;
            EXPECT_NE(toldChoose.find("choose \"Vireska\""), std::string::npos) << toldChoose;
            EXPECT_EQ(WaitForRecord(1500), std::nullopt) << "the control panel's step is not started";
        }
    }
}

// Closes the wallpaper shown in `desktop` and waits until its process has ended.
void CloseWallpaper(const TestDesktop& desktop) {
    HWND host = desktop.WaitForWallpaper(0);
    if (!host) return;
    ProcessOfWindow process(host);
    SendMessageA(host, WM_CLOSE, 0, 0);
    EXPECT_TRUE(process.Ends(15000)) << "the wallpaper ends";
}

// What a user can see between a killed run and the next: each installed
// file missing or whole (`earlier` or this release), never cut; the kept
// copy missing or whole; Apps & Features listing the program only with the
// whole entry, which names a kept copy that is there.
void ExpectNothingHalfDone(const std::string& when, const std::string& earlier) {
    for (const char* name : {"vireska.scr", "vireska.exe"}) {
        const std::string bytes = FileBytes(SystemFile(name));
        EXPECT_TRUE(bytes == "<missing>" || bytes == FileBytes(Saver) || bytes == earlier)
            << when << ": " << name << " is " << bytes.size() << " bytes of something else";
    }
    const std::string kept = FileBytes(KeptCopy());
    EXPECT_TRUE(kept == "<missing>" || kept == FileBytes(Installer)) << when << ": the kept copy is " << kept.size() << " bytes";
    if (Listed()) {
        ExpectWholeEntry(when);
        EXPECT_NE(kept, "<missing>") << when << ": the entry names a kept copy that is gone";
    }
}

// A run killed at any step of its work (as a deployment tool's time limit,
// a power cut or a user would) leaves nothing half done that a user sees,
// and the next run puts everything right: the files and the entry whole, no
// temporary file left, and a wallpaper that ran before an update runs again.
// The run is stopped at each step in turn: each file written, renamed or
// deleted, each registry value written or deleted, each program asked to
// close or started.
TEST_F(InstallerTest, ARunKilledAtAnyStepLeavesNothingHalfDoneAndTheNextRunRepairsAll) {
    const std::vector<Step> steps = InstallerSteps();
    const std::string earlier = EarlierRelease();
    struct Flow {
        const char* name;
        const char* arguments;
        bool installed, wallpaper;  // before the run: an earlier release installed; its wallpaper running
    } flows[] = {
        {"an install", "/S", false, false},
        {"an update over a running wallpaper", "/S", true, true},
        {"a removal with the wallpaper running", "/uninstall /S", true, true},
    };
    for (const Flow& flow : flows) {
        for (int stopAt = 0, total = 0; stopAt <= total; ++stopAt) {
            std::string name = std::string(flow.name) + " stopped at step " + std::to_string(stopAt);
            const bool removal = std::string(flow.arguments) == "/uninstall /S";
            RemoveInstallation();
            if (flow.installed) {
                ASSERT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone)) << name;
                WriteBytes(SystemFile("vireska.scr"), earlier);
                WriteBytes(SystemFile("vireska.exe"), earlier);
            }
            TestDesktop& desktop = NewDesktop();
            std::optional<SaverProcess> wallpaper;
            if (flow.wallpaper) {
                wallpaper.emplace("-r", SystemFile("vireska.exe"));
                ASSERT_NE(desktop.WaitForWallpaper(), nullptr) << name;
            }
            const SteppedRun run = RunToStep(InstallerFile(), flow.arguments, steps, stopAt, 60000);
            ASSERT_EQ(run.Failure, "") << name;
            name += " (" + run.Trace + ")";
            if (stopAt == 0) {
                // Run whole, it shows how many steps there are.
                total = run.Steps;
                ASSERT_GT(total, 5) << name;
                EXPECT_TRUE(run.Exit == std::optional<DWORD>(kDone) || (removal && run.Exit == kDoneAtRestart)) << name;
            } else if (!run.Stopped && run.Exit && run.Steps < stopAt) {
                // This run ended by itself before the step: it went a shorter
                // way than the whole one (the wallpaper had fewer windows to
                // ask, or had ended when asked), or Wine now and then tells the
                // debugger nothing of a program, which then runs unwatched (no
                // step seen). It is checked as a whole run.
                EXPECT_TRUE(run.Exit == std::optional<DWORD>(kDone) || (removal && run.Exit == kDoneAtRestart))
                    << name << ": ended by itself after " << run.Steps << " steps";
            } else {
                ASSERT_TRUE(run.Stopped) << name << ": " << run.Steps << " steps"
                                         << (run.Exit ? ", ended with " + std::to_string(*run.Exit) : "");
                ExpectNothingHalfDone(name, earlier);
                const auto next = RunSilently(flow.arguments);
                EXPECT_TRUE(next == std::optional<DWORD>(kDone) || (removal && next == kDoneAtRestart))
                    << name << ": the next run";
            }
            if (removal) {
                EXPECT_FALSE(Exists(SystemFile("vireska.scr"))) << name;
                EXPECT_FALSE(Exists(SystemFile("vireska.exe"))) << name;
                EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry)) << name;
                EXPECT_EQ(desktop.WaitForWallpaper(0), nullptr) << name << ": no wallpaper";
            } else {
                ExpectInstalled(name);
                if (flow.wallpaper) {
                    EXPECT_NE(desktop.WaitForWallpaper(), nullptr) << name << ": the wallpaper runs again";
                    CloseWallpaper(desktop);
                }
            }
            if (wallpaper) {
                EXPECT_EQ(wallpaper->WaitExit(10000), std::optional<DWORD>(0)) << name << ": the old wallpaper";
            }
            EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << name << ": no temporary file stays";
            EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, kRestartKey, kRestartValue), std::nullopt)
                << name << ": no wallpaper is still remembered";
        }
        WriteValue(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations", Pending.Value());
    }
}

// A wallpaper that an update ended and could not start again (the update was
// killed, or the wallpaper's user could not be had) comes back when its user
// next opens Vireska's settings, and is forgotten.
TEST_F(InstallerTest, ARememberedWallpaperComesBackWithTheUsersNextSettingsDialog) {
    ASSERT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    TestDesktop& desktop = NewDesktop();
    const DWORD session = 1;
    WriteValue(HKEY_CURRENT_USER, kRestartKey, kRestartValue,
               RegValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&session), 4)});
    SaverProcess dialog("", SystemFile("vireska.exe"));
    HWND d = WaitForWindow(nullptr, kDialogTitle, 15000);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(desktop.WaitForWallpaper(), nullptr) << "the wallpaper runs again";
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, kRestartKey, kRestartValue), std::nullopt) << "and is forgotten";
    CloseWallpaper(desktop);
    PostMessageA(d, WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog.WaitExit(15000), std::optional<DWORD>(0));
}

// A program of the installed files that hangs while it starts has no window
// yet: it is ended after the wait for the others, so that the removal
// deletes its file at once.
TEST_F(InstallerTest, AProgramThatHangsWhileItStartsIsEnded) {
    ASSERT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    SaverProcess hung("/s", SystemFile("vireska.exe"), {CREATE_SUSPENDED, nullptr, {}});
    ASSERT_TRUE(hung.Started());
    const Renames before = PendingRenames();
    EXPECT_EQ(RunSilently("/uninstall /S"), std::optional<DWORD>(kDone));
    EXPECT_NE(hung.WaitExit(0), std::nullopt) << "it was ended";
    EXPECT_FALSE(Exists(SystemFile("vireska.exe")));
    EXPECT_EQ(NewDeletionsAtRestart(before), std::vector<std::string>{}) << "nothing left for the restart";
}

// Removal while the installed wallpaper and full-screen saver run: both end,
// so that their files go at once.
TEST_F(InstallerTest, TheRemovalEndsTheRunningWallpaperAndSaver) {
    ASSERT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    TestDesktop& desktop = NewDesktop();
    SaverProcess wallpaper("-r", SystemFile("vireska.exe"));
    ASSERT_NE(desktop.WaitForWallpaper(), nullptr);
    SaverProcess saver("/s", SystemFile("vireska.scr"));
    ASSERT_NE(WaitForWindow(kSaverClass, kSaverTitle, 15000), nullptr);
    const Renames before = PendingRenames();

    EXPECT_EQ(RunSilently("/uninstall /S"), std::optional<DWORD>(kDone));
    EXPECT_EQ(wallpaper.WaitExit(0), std::optional<DWORD>(0)) << "the wallpaper has ended";
    EXPECT_EQ(saver.WaitExit(0), std::optional<DWORD>(0)) << "the saver has ended";
    EXPECT_FALSE(Exists(SystemFile("vireska.scr")));
    EXPECT_FALSE(Exists(SystemFile("vireska.exe")));
    EXPECT_TRUE(NewDeletionsAtRestart(before).empty()) << "nothing left for the restart";
}

// Run by refused_file.sh with the system directory's vireska.exe refusing
// every write (chattr +i).
class RefusedFileTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        HANDLE f = CreateFileA(SystemFile("vireska.exe").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
        ASSERT_EQ(f, INVALID_HANDLE_VALUE) << "the script makes vireska.exe refuse writes first";
        Refused = FileBytes(SystemFile("vireska.exe"));
    }
    std::string Refused;
};

TEST_F(RefusedFileTest, ARefusedCopyIsReportedNeverAsSuccess) {
    WriteBytes(SystemFile("vireska.scr"), "an older vireska.scr");
    const std::string reason = SystemReason(ERROR_ACCESS_DENIED);
    // Asked: a message names the file and the system's reason; no control panel step.
    std::string told;
    EXPECT_EQ(RunAndAnswer(IDYES, [&] { told = ReadBoxAndPress(IDOK); }), std::optional<DWORD>(kFileFailed));
    EXPECT_NE(told.find(SystemFile("vireska.exe") + ": " + reason), std::string::npos) << told;
    EXPECT_EQ(WaitForRecord(1500), std::nullopt);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry));
    // Silent: the exit code.
    EXPECT_EQ(RunSilently("/S"), std::optional<DWORD>(kFileFailed));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry));
    EXPECT_EQ(FileBytes(SystemFile("vireska.exe")), Refused);
    EXPECT_EQ(FileBytes(SystemFile("vireska.scr")), "an older vireska.scr") << "not half a release";
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "no temporary file stays";
}

// Where the system reports a deletion as done and the file stays (Wine does
// so for a file that refuses it), the removal sees the file still there:
// it goes when Windows restarts, and the exit code says so.
TEST_F(RefusedFileTest, ARemovalChecksThatEachFileIsGone) {
    const Renames before = PendingRenames();
    EXPECT_EQ(RunSilently("/uninstall /S"), std::optional<DWORD>(kDoneAtRestart));
    EXPECT_EQ(NewDeletionsAtRestart(before), std::vector<std::string>{SystemFile("vireska.exe")});
}

// Another program (a virus scanner, an indexer) holds vireska.exe open. An
// update leaves both files new (exit code 0) or both as they were (with a
// message naming the file), never a new vireska.scr beside an old
// vireska.exe. Where the holder lets others delete the file, the old one is
// set aside and the update goes through; where it does not, vireska.scr,
// already replaced, is put back.
TEST_F(InstallerTest, AnUpdateLeavesBothFilesNewOrBothAsTheyWere) {
    struct Case {
        const char* holder;
        DWORD access, share;
        bool replaced;
    } cases[] = {
        {"open to delete it, sharing everything", DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
        {"open to read it, sharing all but deleting", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
    };
    for (const Case& c : cases) {
        for (bool silent : {false, true}) {
            WriteBytes(SystemFile("vireska.scr"), "an older vireska.scr");
            WriteBytes(SystemFile("vireska.exe"), "an older vireska.exe");
            const HANDLE held =
                CreateFileA(SystemFile("vireska.exe").c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            std::string told;
            const auto code = silent ? RunSilently("/S") : RunAndAnswer(IDYES, [&] {
                if (!c.replaced) told = ReadBoxAndPress(IDOK);
            });
            CloseHandle(held);
            const std::string name = std::string(c.holder) + (silent ? ", silent" : ", asked");
            if (c.replaced) {
                EXPECT_EQ(code, std::optional<DWORD>(kDone)) << name;
                ExpectInstalled(name);
                if (!silent) {
                    EXPECT_NE(WaitForRecord(15000), std::nullopt) << name << ": the control panel step";
                }
            } else {
                EXPECT_EQ(code, std::optional<DWORD>(kFileFailed)) << name;
                if (!silent) {
                    EXPECT_NE(told.find(SystemFile("vireska.exe") + ": " + SystemReason(ERROR_SHARING_VIOLATION)),
                              std::string::npos)
                        << name << ": " << told;
                }
                EXPECT_EQ(FileBytes(SystemFile("vireska.scr")), "an older vireska.scr") << name << ": put back";
                EXPECT_EQ(FileBytes(SystemFile("vireska.exe")), "an older vireska.exe") << name;
                EXPECT_FALSE(Exists(KeptCopy())) << name;
                EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry)) << name;
                EXPECT_EQ(WaitForRecord(1500), std::nullopt) << name << ": no control panel step";
            }
            EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << name << ": no temporary file stays";
            Clean();
            CreateDirectoryA(Folder.c_str(), nullptr);
            PutInstaller(Installer);
        }
    }
}

// The settings dialog, which the uninstall leaves alone, holds the program
// file it runs from: the system refuses to delete it.
TEST_F(InstallerTest, AFileInUseIsDeletedWhenWindowsRestarts) {
    for (bool silent : {true, false}) {
        ASSERT_TRUE(CopyFileA(Saver.c_str(), SystemFile("vireska.scr").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(Saver.c_str(), SystemFile("vireska.exe").c_str(), FALSE));
        SaverProcess dialog("", SystemFile("vireska.exe"));
        HWND d = WaitForWindow(nullptr, kDialogTitle, 15000);
        ASSERT_NE(d, nullptr);
        const Renames before = PendingRenames();
        SaverProcess uninstall(silent ? "/uninstall /S" : "/uninstall", Folder + "\\installer.exe");
        if (!silent) {
            ReadBoxAndPress(IDYES);
            const std::string told = ReadBoxAndPress(IDOK);
            EXPECT_NE(told.find("restart"), std::string::npos) << told;
            EXPECT_NE(told.find(SystemFile("vireska.exe")), std::string::npos) << told;
        }
        EXPECT_EQ(uninstall.WaitExit(30000), std::optional<DWORD>(kDoneAtRestart)) << silent;
        EXPECT_FALSE(Exists(SystemFile("vireska.scr"))) << silent;
        // Out of the way under another name, so that an installation before
        // the restart keeps its own vireska.exe.
        EXPECT_FALSE(Exists(SystemFile("vireska.exe"))) << silent;
        const std::vector<std::string> doomed = NewDeletionsAtRestart(before);
        ASSERT_EQ(doomed.size(), 1u) << silent;
        EXPECT_EQ(doomed[0].rfind(SystemDir() + "\\", 0), 0u) << doomed[0];
        EXPECT_TRUE(FileBytes(doomed[0]) == FileBytes(Saver)) << doomed[0] << " is the dialog's program";
        EXPECT_EQ(dialog.WaitExit(0), std::nullopt) << "the dialog goes on";
        WriteValue(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations", Pending.Value());
        PostMessageA(d, WM_CLOSE, 0, 0);
        EXPECT_EQ(dialog.WaitExit(15000), std::optional<DWORD>(0));
        DeleteFileA(doomed[0].c_str());
    }
}

// The exit codes that a text lists: the numbers that start the lines (or
// items) after the line holding `heading`, up to the first empty one; other
// lines (a table's rule, a meaning's second line) name none.
std::vector<unsigned long> ListedCodes(const std::string& text, const std::string& heading, char itemEnd,
                                       const std::string& before) {
    std::vector<unsigned long> codes;
    const size_t at = text.find(heading);
    if (at == std::string::npos) return codes;
    std::istringstream items(text.substr(at + heading.size()));
    std::string item;
    std::getline(items, item, itemEnd);  // the rest of the heading's line
    while (std::getline(items, item, itemEnd)) {
        if (item.find_first_not_of(" \r") == std::string::npos) break;
        const size_t start = item.find_first_not_of(before);
        if (start != std::string::npos && std::isdigit(static_cast<unsigned char>(item[start])))
            codes.push_back(std::stoul(item.substr(start)));
    }
    return codes;
}

// Both READMEs list the exit codes that the installer names in its usage text.
TEST_F(InstallerTest, TheUsageNamesTheExitCodesThatBothReadmesList) {
    SaverProcess installer("/?", Folder + "\\installer.exe");
    const std::string usage = ReadBoxAndPress(IDOK);
    EXPECT_EQ(installer.WaitExit(30000), std::optional<DWORD>(kDone));
    const size_t at = usage.find("Exit codes: ");
    ASSERT_NE(at, std::string::npos) << usage;
    const std::vector<unsigned long> named = ListedCodes(", " + usage.substr(at + 12), "", ',', " ");
    EXPECT_EQ(named, (std::vector<unsigned long>{0, 740, 1013, 1602, 1603, 1633, 1639, 3010})) << usage;
    const std::string source = VIRESKA_SOURCE_DIR;
    EXPECT_EQ(ListedCodes(ReadFileBytes(WindowsPath(source + "/README.md")), "| exit code | meaning |", '\n', "|- "),
              named) << "README.md";
    EXPECT_EQ(ListedCodes(ReadFileBytes(WindowsPath(source + "/packaging/README.txt")), "\nExit codes", '\n', " "),
              named) << "packaging/README.txt";
}

TEST_F(InstallerTest, UnknownSwitchesShowTheUsageAndChangeNothing) {
    struct Case {
        const char* switches;
        bool box;
        DWORD exit;
    } cases[] = {
        {"/x", true, kUnknownSwitch},
        {"/uninstall /silent", true, kUnknownSwitch},
        {"/?", true, kDone},
        {"/S /q", false, kUnknownSwitch},
    };
    for (const Case& c : cases) {
        SaverProcess installer(c.switches, Folder + "\\installer.exe");
        if (c.box) {
            const std::string usage = ReadBoxAndPress(IDOK);
            for (const char* listed : {"/S", "/uninstall", "/uninstall /S"})
                EXPECT_NE(usage.find(listed), std::string::npos) << c.switches << ": " << listed;
        }
        EXPECT_EQ(installer.WaitExit(30000), std::optional<DWORD>(c.exit)) << c.switches;
        ExpectNothingInstalled(c.switches);
    }
}

TEST_F(InstallerTest, The32BitInstallerOn64BitWindowsSendsTheUserToThe64BitPackage) {
    ASSERT_FALSE(Installer32.empty()) << "the 64-bit run needs the 32-bit installer as its fifth argument";
    PutInstaller(Installer32);
    WriteValue(HKEY_LOCAL_MACHINE, kEntry, "DisplayName", Sz("an earlier installation"));
    char wow64[MAX_PATH] = {};
    GetSystemWow64DirectoryA(wow64, sizeof wow64);
    for (const char* switches : {"", "/S", "/uninstall /S"}) {
        SaverProcess installer(switches, Folder + "\\installer.exe");
        if (!*switches) {
            HWND box = WaitForWindow(kMessageBoxClass, kCaption, 15000);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(Text(GetDlgItem(box, 0xFFFF)),
                      "This is the 32-bit package of Vireska Screen Saver 3.3, and this Windows is 64-bit: its display "
                      "settings list only 64-bit screen savers. Please install the 64-bit package "
                      "(vireska-3.3.0-win64.zip) instead.");
            EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
            EXPECT_EQ(GetDlgItem(box, IDYES), nullptr) << "nothing to decide";
            PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        }
        EXPECT_EQ(installer.WaitExit(15000), std::optional<DWORD>(kWrongWindows)) << switches;
        EXPECT_EQ(FileBytes(SystemFile("vireska.scr")), "<missing>") << switches;
        EXPECT_EQ(FileBytes(SystemFile("vireska.exe")), "<missing>") << switches;
        EXPECT_EQ(FileBytes(std::string(wow64) + "\\vireska.scr"), "<missing>") << switches;
        EXPECT_FALSE(Exists(KeptFolder())) << switches;
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kEntry)) << switches << ": the entry stays";
        EXPECT_EQ(WaitForRecord(1500), std::nullopt) << switches;
    }
}

// The version resource of a built program, through the platform's version API.
struct Version {
    VS_FIXEDFILEINFO Fixed{};
    std::vector<char> Data;
    WORD Language = 0, CodePage = 0;
    std::string Value(const std::string& name) {
        char* text = nullptr;
        UINT size = 0;
        char key[128];
        std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", Language, CodePage, name.c_str());
        if (!VerQueryValueA(Data.data(), key, reinterpret_cast<void**>(&text), &size) || !text) return "<none>";
        return text;
    }
};

std::optional<Version> ReadVersion(const std::string& file) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    if (size == 0) return std::nullopt;
    Version v;
    v.Data.resize(size);
    if (!GetFileVersionInfoA(file.c_str(), 0, size, v.Data.data())) return std::nullopt;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(v.Data.data(), "\\", reinterpret_cast<void**>(&fixed), &len) || !fixed) return std::nullopt;
    v.Fixed = *fixed;
    WORD* translation = nullptr;
    if (!VerQueryValueA(v.Data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len) ||
        len < 4)
        return std::nullopt;
    v.Language = translation[0];
    v.CodePage = translation[1];
    return v;
}

TEST(VersionResource, OfTheSaverAndTheInstaller) {
    struct Case {
        const std::string* file;
        const char* description;
        const char* internalName;
        const char* originalName;
    } cases[] = {
        {&Saver, "Vireska Screen Saver with Murmura(TM) technology", "vireska", "vireska.scr"},
        {&Installer, "Vireska Screen Saver installer", "installer", "installer.exe"},
    };
    for (const Case& c : cases) {
        auto v = ReadVersion(*c.file);
        ASSERT_TRUE(v) << *c.file;
        EXPECT_EQ(v->Fixed.dwFileVersionMS, MAKELONG(2, 3)) << *c.file;  // 3.2
        EXPECT_EQ(v->Fixed.dwFileVersionLS, 0u);
        EXPECT_EQ(v->Fixed.dwProductVersionMS, MAKELONG(2, 3));
        EXPECT_EQ(v->Fixed.dwProductVersionLS, 0u);
        EXPECT_EQ(v->Value("FileVersion"), "3, 3, 0, 0");
        EXPECT_EQ(v->Value("ProductVersion"), "3, 3, 0, 0");
        EXPECT_EQ(v->Value("FileDescription"), c.description);
        EXPECT_EQ(v->Value("InternalName"), c.internalName);
        EXPECT_EQ(v->Value("OriginalFilename"), c.originalName);
        EXPECT_EQ(v->Value("ProductName"), "Vireska");
        for (const char* own : {"CompanyName", "LegalCopyright", "E-Mail", "Home Page"})
            EXPECT_NE(v->Value(own), "<none>") << own;
    }
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE Width, Height, ColorCount, Reserved;
    WORD Planes, BitCount;
    DWORD BytesInRes;
    WORD Id;
};
#pragma pack(pop)

TEST(ProgramIcon, IsOneImageOf32By32PixelsIn16Colours) {
    HMODULE saver = LoadLibraryExA(Saver.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(saver, nullptr);
    HRSRC group = FindResourceA(saver, MAKEINTRESOURCEA(1), reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const WORD*>(LockResource(LoadResource(saver, group)));
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir[2], 1) << "one image";
    const auto* entry = reinterpret_cast<const IconGroupEntry*>(dir + 3);
    EXPECT_EQ(entry->Width, 32);
    EXPECT_EQ(entry->Height, 32);
    EXPECT_EQ(entry->ColorCount, 16);
    EXPECT_EQ(entry->BitCount, 4);
    HICON icon = LoadIconA(saver, MAKEINTRESOURCEA(1));
    EXPECT_NE(icon, nullptr) << "the platform reads it";
    FreeLibrary(saver);
}

}  // namespace
}  // namespace vireska::e2e

namespace vireska::e2e {
namespace {

LRESULT CALLBACK SlowWallpaperProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_CLOSE) return DefWindowProcA(w, msg, wp, lp);
    HANDLE asked = OpenEventA(EVENT_MODIFY_STATE, FALSE, kAskedToClose);
    if (asked) SetEvent(asked);
    return 0;  // it ends in its own time
}

int SlowWallpaper(bool stranger) {
    const HANDLE mayEnd = OpenEventA(SYNCHRONIZE, FALSE, kMayEnd);
    if (!mayEnd) return 1;
    WNDCLASSA place{};
    place.lpfnWndProc = DefWindowProcA;
    place.hInstance = GetModuleHandleA(nullptr);
    place.lpszClassName = "WorkerW";
    WNDCLASSA host = place;
    host.lpfnWndProc = SlowWallpaperProc;
    host.lpszClassName = kHostClass;
    RegisterClassA(&place);
    RegisterClassA(&host);
    WNDCLASSA saver = host;
    saver.lpszClassName = kSaverClass;
    RegisterClassA(&saver);
    HWND worker = CreateWindowExA(WS_EX_TOOLWINDOW, "WorkerW", "slow", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  place.hInstance, nullptr);
    if (!worker || !CreateWindowExA(0, kHostClass, kHostTitle, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, worker, nullptr,
                                    place.hInstance, nullptr))
        return 1;
    // Run from anywhere else, the same windows are another program's.
    if (stranger && !CreateWindowExA(WS_EX_TOOLWINDOW, kSaverClass, kSaverTitle, WS_POPUP, 0, 0, 10, 10, nullptr,
                                     nullptr, place.hInstance, nullptr))
        return 1;
    while (MsgWaitForMultipleObjects(1, &mayEnd, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    return 0;
}

}  // namespace
}  // namespace vireska::e2e

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--slow-wallpaper") return vireska::e2e::SlowWallpaper(false);
    if (argc == 2 && std::string(argv[1]) == "--stranger") return vireska::e2e::SlowWallpaper(true);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s INSTALLER.EXE VIRESKA.SCR DESK.CPL RECORD-START.EXE [INSTALLER32.EXE]\n",
                     argv[0]);
        return 2;
    }
    vireska::e2e::Installer = vireska::e2e::WindowsPath(argv[1]);
    vireska::e2e::Saver = vireska::e2e::WindowsPath(argv[2]);
    vireska::e2e::DeskCpl = vireska::e2e::WindowsPath(argv[3]);
    vireska::e2e::RecordStart = vireska::e2e::WindowsPath(argv[4]);
    if (argc >= 6) vireska::e2e::Installer32 = vireska::e2e::WindowsPath(argv[5]);
    return RUN_ALL_TESTS();
}
