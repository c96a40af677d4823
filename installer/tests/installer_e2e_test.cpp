// The installer end to end, and the version resources and icon of the built
// programs. The installer runs from a folder of the test's own (with a blank
// in its name, as download folders have); the display control panel is a
// test desk.cpl in the system directory that records what rundll32 handed
// it. What the installer did is seen through the platform only: files, the
// registry, message boxes, processes and exit codes.
// Usage: installer_e2e_tests INSTALLER.EXE VIRESKA.SCR DESK.CPL RECORD-START.EXE [INSTALLER32.EXE] [gtest flags]
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "saver_harness.h"

namespace vireska::e2e {
namespace {

std::string Installer, Saver, DeskCpl, RecordStart, Installer32;  // the 32-bit installer, for the 64-bit run

constexpr char kCaption[] = "Hi - Orvanta is presenting you Vireska";
constexpr char kQuestion[] = "This will install Vireska Screen Saver 3.3 with Murmura(TM) technology. Continue ?";
// The caption of the installer's other message boxes.
constexpr char kTitle[] = "Vireska Screen Saver";
constexpr char kEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vireska";
constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// The exit codes that the README lists.
constexpr DWORD kDone = 0, kSaverMissing = 2, kDeclined = 1602, kFileFailed = 1603, kWrongWindows = 1633,
                kUnknownSwitch = 1639, kDoneAtRestart = 3010;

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
    }
    void TearDown() override {
        Clean();
        DeleteFileA(SystemFile("desk.cpl").c_str());
    }
    void Clean() {
        for (const char* f :
             {"vireska.scr", "vireska.exe", "desk-cpl-record.txt", "vireska.scr.args", "vireska.exe.args"})
            DeleteFileA(SystemFile(f).c_str());
        RemoveFolder(Folder);
        RemoveFolder(KeptFolder());
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kEntry, view, 0);
        RemoveSettingsFile();
        RemoveUserCopy();
    }
    static std::string Record() { return SystemFile("desk-cpl-record.txt"); }
    void PutInstaller(const std::string& installer) {
        ASSERT_TRUE(CopyFileA(installer.c_str(), (Folder + "\\installer.exe").c_str(), FALSE));
    }
    void PutBesideInstaller(const std::string& saver) {
        ASSERT_TRUE(CopyFileA(saver.c_str(), (Folder + "\\vireska.scr").c_str(), FALSE));
    }
    std::optional<DWORD> RunSilently(const std::string& switches) {
        SaverProcess installer(switches, Folder + "\\installer.exe");
        return installer.WaitExit(30000);
    }

    // Runs the installer, checks its question and answers it with `button`;
    // the box that follows, if any, is `then`'s to read.
    std::optional<DWORD> RunAndAnswer(int button, const std::function<void()>& then = {}) {
        SaverProcess installer("", Folder + "\\installer.exe");
        EXPECT_TRUE(installer.Started());
        HWND box = WaitForWindow(kMessageBoxClass, kCaption, 15000);
        EXPECT_NE(box, nullptr) << "the question";
        if (!box) return std::nullopt;
        EXPECT_EQ(Text(GetDlgItem(box, 0xFFFF)), kQuestion);
        for (int id : {IDYES, IDNO, IDCANCEL}) EXPECT_NE(GetDlgItem(box, id), nullptr) << id;
        EXPECT_EQ(GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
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
    // The user's screen saver and the system's deletions at restart are the
    // prefix's own: each test puts them back as they were.
    SavedValue ScreenSaver{HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE"};
    SavedValue Pending{HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations"};
};

TEST_F(InstallerTest, YesCopiesBothFilesOverOldOnesEntersTheProgramAndStartsTheControlPanelStep) {
    PutBesideInstaller(Saver);
    WriteBytes(SystemFile("vireska.scr"), "old saver");
    WriteBytes(SystemFile("vireska.exe"), "old copy");
    EXPECT_EQ(RunAndAnswer(IDYES), std::optional<DWORD>(kDone));
    const std::string saver = FileBytes(Saver);
    EXPECT_TRUE(FileBytes(SystemFile("vireska.scr")) == saver) << "vireska.scr replaced by the saver";
    EXPECT_TRUE(FileBytes(SystemFile("vireska.exe")) == saver) << "vireska.exe replaced by the saver";
    EXPECT_TRUE(FileBytes(KeptCopy()) == FileBytes(Installer)) << "the installer keeps a copy of itself";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kEntry)) << "the entry in Apps & Features";
    EXPECT_EQ(WaitForRecord(15000), std::optional<std::string>("vireska.scr\n" + SystemDir() + "\n"));
}

TEST_F(InstallerTest, NoAndCancelChangeNothingAndStartNothing) {
    PutBesideInstaller(Saver);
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

TEST_F(InstallerTest, WithoutTheSaverBesideItNothingIsInstalledAndTheUserIsTold) {
    // Asked: after Yes, a message names the missing file and the folder.
    std::string told;
    EXPECT_EQ(RunAndAnswer(IDYES, [&] { told = ReadBoxAndPress(IDOK); }), std::optional<DWORD>(kSaverMissing));
    EXPECT_NE(told.find("vireska.scr"), std::string::npos) << told;
    EXPECT_NE(told.find(Folder), std::string::npos) << told;
    ExpectNothingInstalled("asked");
    EXPECT_EQ(WaitForRecord(1500), std::nullopt) << "no control panel step";
    // Silent: the exit code alone (a message box would keep it running).
    EXPECT_EQ(RunSilently("/S"), std::optional<DWORD>(kSaverMissing));
    ExpectNothingInstalled("silent");
}

TEST_F(InstallerTest, SilentlyItAsksNothingAndEntersTheProgramInAppsAndFeatures) {
    PutBesideInstaller(Saver);
    // A question or message box would keep it running.
    EXPECT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    const std::string saver = FileBytes(Saver);
    EXPECT_TRUE(FileBytes(SystemFile("vireska.scr")) == saver);
    EXPECT_TRUE(FileBytes(SystemFile("vireska.exe")) == saver);
    EXPECT_TRUE(FileBytes(KeptCopy()) == FileBytes(Installer)) << "the kept copy is the installer";

    const std::string kept = KeptCopy();
    // Apps & Features shows the size in KB: the two copies and the kept installer.
    const DWORD bytes = static_cast<DWORD>(2 * saver.size() + FileBytes(Installer).size());
    struct Value {
        const char* name;
        RegValue want;
    } values[] = {
        {"DisplayName", Sz("Vireska Screen Saver")},
        {"DisplayVersion", Sz("3.3.0")},
        {"Publisher", Sz("The Vireska project")},
        {"DisplayIcon", Sz(kept + ",0")},
        {"UninstallString", Sz("\"" + kept + "\" /uninstall")},
        {"QuietUninstallString", Sz("\"" + kept + "\" /uninstall /S")},
    };
    for (const Value& v : values) {
        const auto got = ReadValue(HKEY_LOCAL_MACHINE, kEntry, v.name);
        ASSERT_TRUE(got) << v.name;
        EXPECT_EQ(got->Type, static_cast<DWORD>(REG_SZ)) << v.name;
        EXPECT_EQ(got->Text(), v.want.Text()) << v.name;
    }
    struct Number {
        const char* name;
        DWORD want;
    } numbers[] = {{"EstimatedSize", (bytes + 1023) / 1024}, {"NoModify", 1}, {"NoRepair", 1}};
    for (const Number& n : numbers) {
        const auto got = ReadValue(HKEY_LOCAL_MACHINE, kEntry, n.name);
        ASSERT_TRUE(got) << n.name;
        EXPECT_EQ(got->Type, static_cast<DWORD>(REG_DWORD)) << n.name;
        EXPECT_EQ(got->Number(), n.want) << n.name;
    }
    if (sizeof(void*) == 8) {
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry, KEY_WOW64_32KEY)) << "the 64-bit view only";
    }
    EXPECT_EQ(WaitForRecord(1500), std::nullopt) << "no control panel step";
}

// Apps & Features runs the entry's command after the downloaded folder is long gone.
TEST_F(InstallerTest, TheQuietUninstallOfTheEntryRemovesAllButTheSettings) {
    PutBesideInstaller(Saver);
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
    PutBesideInstaller(Saver);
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

// An update while the wallpaper and the full-screen saver of the installed
// release run, which hold their files (the system refuses to replace a
// running program's file). The new release beside the installer is a
// program that records how it was started.
TEST_F(InstallerTest, AnUpdateEndsTheRunningProgramsAndStartsTheNewWallpaper) {
    PutBesideInstaller(RecordStart);
    for (bool running : {true, false}) {
        const char* name = running ? "over a running wallpaper and saver" : "with nothing running";
        for (const char* record : {"vireska.scr.args", "vireska.exe.args"}) DeleteFileA(SystemFile(record).c_str());
        // The installed release (once the recording program of the case before has ended).
        ASSERT_TRUE(WaitUntil(
            [&] {
                return CopyFileA(Saver.c_str(), SystemFile("vireska.scr").c_str(), FALSE) &&
                       CopyFileA(Saver.c_str(), SystemFile("vireska.exe").c_str(), FALSE);
            },
            10000));
        TestDesktop desktop(DesktopShape::Windows10);
        std::optional<SaverProcess> wallpaper, saver;
        if (running) {
            wallpaper.emplace("-r", SystemFile("vireska.exe"));
            ASSERT_NE(desktop.WaitForWallpaper(), nullptr);
            saver.emplace("/s", SystemFile("vireska.scr"));
            ASSERT_NE(WaitForWindow(kSaverClass, kSaverTitle, 15000), nullptr);
        }
        EXPECT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone)) << name;
        const std::string release = FileBytes(RecordStart);
        EXPECT_TRUE(FileBytes(SystemFile("vireska.scr")) == release) << name;
        EXPECT_TRUE(FileBytes(SystemFile("vireska.exe")) == release) << name;
        if (running) {
            EXPECT_EQ(wallpaper->WaitExit(0), std::optional<DWORD>(0)) << "the old wallpaper has ended";
            EXPECT_EQ(saver->WaitExit(0), std::optional<DWORD>(0)) << "the saver has ended";
            const std::string args = SystemFile("vireska.exe.args");
            ASSERT_TRUE(WaitUntil([&] { return Exists(args); }, 15000)) << "the new wallpaper runs";
            const std::string commandLine = FileBytes(args);
            EXPECT_EQ(commandLine.substr(commandLine.size() - 3), " -r") << commandLine;
        } else {
            EXPECT_FALSE(WaitUntil([&] { return Exists(SystemFile("vireska.exe.args")); }, 1500))
                << "no wallpaper ran, none is started";
        }
        EXPECT_FALSE(Exists(SystemFile("vireska.scr.args"))) << name << ": the saver is not started again";
    }
}

// Removal while the installed wallpaper and full-screen saver run: both end,
// so that their files go at once.
TEST_F(InstallerTest, TheRemovalEndsTheRunningWallpaperAndSaver) {
    PutBesideInstaller(Saver);
    ASSERT_EQ(RunSilently("/S"), std::optional<DWORD>(kDone));
    TestDesktop desktop(DesktopShape::Windows10);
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
    PutBesideInstaller(Saver);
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

TEST_F(InstallerTest, UnknownSwitchesShowTheUsageAndChangeNothing) {
    PutBesideInstaller(Saver);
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
    PutBesideInstaller(Saver);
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

int main(int argc, char** argv) {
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
