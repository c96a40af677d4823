// The installer: copies vireska.scr from its own folder into the system
// directory as vireska.scr and vireska.exe, keeps a copy of itself in
// Program Files and enters that copy in Apps & Features, which starts it
// with /uninstall to remove everything again (but the user's settings).
//
//   installer.exe                  asks once, installs, opens the screen saver settings
//   installer.exe /S               installs without a question and without the settings
//   installer.exe /uninstall [/S]  removes, asking once (or, with /S, not at all)
//   installer.exe /?               shows these switches
//
// A running wallpaper or full-screen saver holds its program file: both are
// ended first, and the wallpaper is started again after the copies. Whatever
// fails is reported (a message box naming the file and the system's reason;
// with /S none at all) and ends with an exit code of its own, never 0.
// The 32-bit installer started on 64-bit Windows changes nothing: its copies
// would land in the 32-bit system directory, where the display settings do
// not look; its one message box sends the user to the 64-bit package.
//
// It calls the platform and nothing else: no C or C++ runtime is linked in,
// and the system calls InstallerMain directly. Texts live on the process's
// local heap, each allocated at the size it needs; the process ends right after.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <initializer_list>

#include "switches.h"
#include "vireska_version.h"
#include "wallpaper_hosts.h"
#include "window_names.h"

namespace vireska {

namespace {

const char kQuestion[] = "This will install Vireska Screen Saver 3.3 with Murmura(TM) technology. Continue ?";
const char kCaption[] = "Hi - Orvanta is presenting you Vireska";
const char kUse64BitPackage[] =
    "This is the 32-bit package of Vireska Screen Saver 3.3, and this Windows is 64-bit: its display settings "
    "list only 64-bit screen savers. Please install the 64-bit package (vireska-" VIRESKA_VERSION "-win64.zip) instead.";

// The caption of every other message box.
const char kTitle[] = "Vireska Screen Saver";
const char kUsage[] =
    "installer.exe\tinstall, asking first\r\n"
    "installer.exe /S\tinstall without asking\r\n"
    "installer.exe /uninstall\tremove, asking first\r\n"
    "installer.exe /uninstall /S\tremove without asking\r\n"
    "installer.exe /?\tshow this\r\n\r\n"
    "Switches may start with / or -, in any case. /S shows no message at all.\r\n\r\n"
    "Exit codes: 0 done, 2 no vireska.scr beside the installer, 740 not an administrator, 1013 registry not "
    "written, 1602 declined, 1603 a file not copied or removed, 1633 32-bit package on 64-bit Windows, "
    "1639 unknown switch, 3010 done when Windows restarts.";
const char kRemoveQuestion[] =
    "This will remove Vireska Screen Saver from this computer; your settings stay. Continue ?";
const char kNeedsAdministrator[] = "Please start installer.exe with \"Run as administrator\".";

// Where Apps & Features finds the entry (in the 64-bit view on 64-bit Windows).
const char kEntryName[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vireska";
const char* const kEntryKey = kEntryName + sizeof "HKEY_LOCAL_MACHINE\\" - 1;  // its path under that root
const char kScreenSaverName[] = "HKEY_CURRENT_USER\\Control Panel\\Desktop\\SCRNSAVE.EXE";

// The exit codes, listed in both READMEs: the system's own numbers for these
// cases, which deployment tools know.
enum ExitCode : UINT {
    kDone = ERROR_SUCCESS,
    kSaverMissing = ERROR_FILE_NOT_FOUND,         // 2: no vireska.scr beside the installer
    kNotAdministrator = 740,                       // ERROR_ELEVATION_REQUIRED (not in the toolchain's headers)
    kRegistryFailed = ERROR_CANTWRITE,             // 1013: the entry or the screen saver setting
    kDeclined = ERROR_INSTALL_USEREXIT,            // 1602: No or Cancel
    kFileFailed = ERROR_INSTALL_FAILURE,           // 1603: a file not copied or not removed
    kWrongWindows = ERROR_INSTALL_PLATFORM_UNSUPPORTED,  // 1633: the 32-bit installer on 64-bit Windows
    kUnknownSwitch = ERROR_INVALID_COMMAND_LINE,         // 1639
    kDoneAtRestart = ERROR_SUCCESS_REBOOT_REQUIRED,      // 3010: removed when Windows restarts
};

// How long running instances of the program are given to end.
constexpr DWORD kEndMs = 10000;
constexpr UINT kAnswerMs = 2000;

// True for a 32-bit program on 64-bit Windows.
bool Under64BitWindows() {
#ifdef _WIN64
    return false;
#else
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

bool IsAdministrator() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
    FreeSid(administrators);
    return member;
}

char* NewText(DWORD size) { return static_cast<char*>(LocalAlloc(LPTR, size)); }

// The parts one after another; nothing when there is no memory for it or a
// part is missing (so a text made from a missing one is missing too).
char* Joined(std::initializer_list<const char*> parts) {
    DWORD size = 1;
    for (const char* part : parts) {
        if (!part) return nullptr;
        size += lstrlenA(part);
    }
    char* text = NewText(size);
    if (text)
        for (const char* part : parts) lstrcatA(text, part);
    return text;
}

// The same file name in any case, whatever the user's language (a Turkish
// "I" is still an "i" here, as it is to the file system).
bool SameName(const char* a, const char* b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

// The file name at the end of a path.
const char* FileName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}

// Cuts a path after its folder: everything up to and including the last "\", "/" or ":".
void KeepFolder(char* path) { path[FileName(path) - path] = '\0'; }

bool IsFile(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(path, GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD FileSize(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(path, GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

// The system's reason for an error, as it words it.
char* Reason(DWORD error) {
    char* text = nullptr;
    if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr) &&
        text) {
        int end = lstrlenA(text);
        while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ')) text[--end] = '\0';
        return text;
    }
    char* number = NewText(32);
    if (number) wsprintfA(number, "error %lu", error);
    return number;
}

// A message box, unless the caller asked for none.
void Tell(bool silent, const char* text, UINT icon) {
    if (!silent && text) MessageBoxA(nullptr, text, kTitle, MB_OK | icon);
}

// The system or the Windows directory without a trailing backslash, however long it is.
char* Directory(UINT(WINAPI* get)(LPSTR, UINT)) {
    const UINT size = get(nullptr, 0);  // with its NUL
    char* dir = size ? NewText(size) : nullptr;
    return dir && get(dir, size) < size ? dir : nullptr;
}

// The installer's own program file, however long its path is.
char* OwnProgramFile() {
    for (DWORD size = MAX_PATH;; size *= 2) {
        char* path = NewText(size);
        if (!path) return nullptr;
        if (GetModuleFileNameA(nullptr, path, size) < size) return path;
        LocalFree(path);
    }
}

// The Program Files folder of this build's Windows, which only administrators may write.
char* ProgramFiles() {
    char* dir = NewText(MAX_PATH);
    return dir && SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, dir) == S_OK ? dir
                                                                                                            : nullptr;
}

struct Places {
    char* Own;         // the installer's program file
    char* Source;      // vireska.scr beside it
    char* System;      // the system directory, no trailing backslash
    char* Saver;       // vireska.scr there
    char* SaverCopy;   // vireska.exe there, which "&Test" and "on Desktop" start
    char* KeptFolder;  // where the installer keeps a copy of itself,
    char* Kept;        // which the entry in Apps & Features starts
    char* Settings;    // the settings file, which stays
};

bool FindPlaces(Places& p) {
    p.Own = OwnProgramFile();
    char* folder = Joined({p.Own});
    if (folder) KeepFolder(folder);
    p.Source = Joined({folder, "vireska.scr"});
    p.System = Directory(GetSystemDirectoryA);
    p.Saver = Joined({p.System, "\\vireska.scr"});
    p.SaverCopy = Joined({p.System, "\\vireska.exe"});
    p.KeptFolder = Joined({ProgramFiles(), "\\Vireska"});
    p.Kept = Joined({p.KeptFolder, "\\uninstall.exe"});
    p.Settings = Joined({Directory(GetWindowsDirectoryA), "\\vireska.ini"});
    return p.Source && p.Saver && p.SaverCopy && p.Kept && p.Settings;
}

// Lines of "file: the system's reason", for the message box.
struct Problems {
    char* Text = nullptr;
    void Add(const char* what, DWORD error) { Text = Joined({Text ? Text : "", "\r\n", what, ": ", Reason(error)}); }
};

// The wallpaper and the full-screen saver hold their program files while they run.
struct Running {
    static constexpr int kMost = WallpaperHosts::kMost + 4;
    DWORD Ids[kMost];
    HANDLE Processes[kMost];
    int Count;
    bool Wallpaper;       // one ran: it is started again after the copies
    HANDLE WallpaperUser;  // the user it ran as (a primary token), or 0
};

void AddProcessOf(HWND w, Running& running) {
    DWORD id = 0;
    GetWindowThreadProcessId(w, &id);
    if (!id || running.Count == Running::kMost) return;
    for (int i = 0; i < running.Count; ++i)
        if (running.Ids[i] == id) return;
    if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)) {
        running.Ids[running.Count] = id;
        running.Processes[running.Count++] = process;
    }
}

// The user a process runs as, to start a program as that user; 0 where it
// cannot be had.
HANDLE UserOf(HANDLE process) {
    HANDLE token = nullptr, primary = nullptr;
    if (!OpenProcessToken(process, TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, &token)) return nullptr;
    if (!DuplicateTokenEx(token, TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT |
                                     TOKEN_ADJUST_SESSIONID,
                          nullptr, SecurityImpersonation, TokenPrimary, &primary))
        primary = nullptr;
    CloseHandle(token);
    return primary;
}

// Ends the running wallpaper (as "Terminate" does) and the full-screen saver
// (which stores nothing when closed from outside), and waits until their
// processes have let go of their files.
Running EndRunningInstances() {
    Running running;
    running.Count = 0;
    running.WallpaperUser = nullptr;
    const WallpaperHosts hosts = FindWallpaperHosts();
    for (int i = 0; i < hosts.Count; ++i) AddProcessOf(hosts.Windows[i], running);
    running.Wallpaper = hosts.Count > 0;
    if (running.Count) running.WallpaperUser = UserOf(running.Processes[0]);
    HWND savers[4];
    int saverCount = 0;
    for (HWND w = nullptr; saverCount < 4 && (w = FindWindowExA(nullptr, w, kSaverClass, kSaverTitle)) != nullptr;) {
        savers[saverCount++] = w;
        AddProcessOf(w, running);
    }
    CloseWallpaperHosts(hosts);
    for (int i = 0; i < saverCount; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(savers[i], WM_CLOSE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerMs, &result);
    }
    if (running.Count) WaitForMultipleObjects(running.Count, running.Processes, TRUE, kEndMs);
    for (int i = 0; i < running.Count; ++i) CloseHandle(running.Processes[i]);
    return running;
}

wchar_t* Wide(const char* text) {
    const int size = text ? MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0) : 0;
    auto* wide = size > 0 ? static_cast<wchar_t*>(LocalAlloc(LMEM_FIXED, size * sizeof(wchar_t))) : nullptr;
    return wide && MultiByteToWideChar(CP_ACP, 0, text, -1, wide, size) == size ? wide : nullptr;
}

// Starts the installed wallpaper as "on Desktop" does: the executable copy
// with "-r". As the user the old one ran as, where that is known: with the
// installer's administrator rights it could not be ended by "Terminate" in
// the user's own settings dialog.
void StartWallpaper(const Places& p, HANDLE user) {
    char* commandLine = Joined({"\"", p.SaverCopy, "\" -r"});
    if (!commandLine) return;
    PROCESS_INFORMATION started;
    if (user) {
        STARTUPINFOW startup;
        SecureZeroMemory(&startup, sizeof startup);
        startup.cb = sizeof startup;
        wchar_t *program = Wide(p.SaverCopy), *line = Wide(commandLine), *folder = Wide(p.System);
        const bool done = program && line && folder &&
                          CreateProcessWithTokenW(user, 0, program, line, 0, nullptr, folder, &startup, &started);
        CloseHandle(user);
        if (done) {
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
            return;
        }
    }
    STARTUPINFOA startup;
    SecureZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    if (CreateProcessA(p.SaverCopy, commandLine, nullptr, nullptr, FALSE, 0, nullptr, p.System, &startup, &started)) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
}

// The copy of the installer that the entry starts, where only administrators
// may write (an uninstall command that a standard user could replace would
// run with administrator rights).
UINT KeepInstaller(const Places& p, Problems& problems) {
    if (SameName(p.Own, p.Kept)) return kDone;  // it runs from there
    if (!CreateDirectoryA(p.KeptFolder, nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            problems.Add(p.KeptFolder, error);
            return kFileFailed;
        }
    }
    if (!CopyFileA(p.Own, p.Kept, FALSE)) {
        problems.Add(p.Kept, GetLastError());
        return kFileFailed;
    }
    return kDone;
}

// The entry in Apps & Features.
UINT WriteEntry(const Places& p, Problems& problems) {
    HKEY key = nullptr;
    LONG error = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (error == ERROR_SUCCESS) {
        const char* quoted = Joined({"\"", p.Kept, "\""});
        const struct {
            const char* Name;
            const char* Value;
        } texts[] = {
            {"DisplayName", "Vireska Screen Saver"},
            {"DisplayVersion", VIRESKA_VERSION},
            {"Publisher", "The Vireska project"},
            {"DisplayIcon", Joined({p.Kept, ",0"})},
            {"UninstallString", Joined({quoted, " /uninstall"})},
            {"QuietUninstallString", Joined({quoted, " /uninstall /S"})},
        };
        for (const auto& t : texts) {
            if (error != ERROR_SUCCESS) break;
            error = t.Value ? RegSetValueExA(key, t.Name, 0, REG_SZ, reinterpret_cast<const BYTE*>(t.Value),
                                             static_cast<DWORD>(lstrlenA(t.Value) + 1))
                            : ERROR_NOT_ENOUGH_MEMORY;
        }
        // In KB, as Apps & Features shows it.
        const DWORD size = FileSize(p.Saver) + FileSize(p.SaverCopy) + FileSize(p.Kept);
        const struct {
            const char* Name;
            DWORD Value;
        } numbers[] = {{"EstimatedSize", (size + 1023) / 1024}, {"NoModify", 1}, {"NoRepair", 1}};
        for (const auto& n : numbers) {
            if (error != ERROR_SUCCESS) break;
            error = RegSetValueExA(key, n.Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n.Value), sizeof n.Value);
        }
        RegCloseKey(key);
    }
    if (error == ERROR_SUCCESS) return kDone;
    problems.Add(kEntryName, static_cast<DWORD>(error));
    return kRegistryFailed;
}

// Whether an installed file may be replaced: the file of a program that runs
// (an open settings dialog's, a preview's) refuses to be opened for writing.
bool Replaceable(const char* path, DWORD& error) {
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND;
}

UINT Install(bool silent, const Places& p) {
    if (!silent && MessageBoxA(nullptr, kQuestion, kCaption, MB_YESNOCANCEL | MB_ICONINFORMATION) != IDYES)
        return kDeclined;
    if (!IsFile(p.Source)) {
        Tell(silent,
             Joined({"vireska.scr is not in the installer's folder:\r\n", p.Source,
                     "\r\n\r\nPlease unpack the whole archive into one folder and start installer.exe there."}),
             MB_ICONERROR);
        return kSaverMissing;
    }
    const Running running = EndRunningInstances();
    Problems problems;
    UINT result = kDone;
    // Both files are tried before either is replaced, so that a refusing one
    // does not leave a release of two halves.
    for (const char* target : {p.Saver, p.SaverCopy}) {
        DWORD error = 0;
        if (!Replaceable(target, error)) {
            problems.Add(target, error);
            result = kFileFailed;
        }
    }
    // Both copies from the source, not from each other.
    for (const char* target : {p.Saver, p.SaverCopy}) {
        if (result == kDone && !CopyFileA(p.Source, target, FALSE)) {
            problems.Add(target, GetLastError());
            result = kFileFailed;
        }
    }
    if (result == kDone) result = KeepInstaller(p, problems);
    if (result == kDone) result = WriteEntry(p, problems);
    // Back on the desktop: the new one, or after a failure the one there was.
    if (running.Wallpaper && IsFile(p.SaverCopy)) StartWallpaper(p, running.WallpaperUser);
    if (result != kDone) {
        Tell(silent, Joined({"Vireska Screen Saver could not be installed:\r\n", problems.Text}), MB_ICONERROR);
        return result;
    }
    if (!silent)
        ShellExecuteA(nullptr, nullptr, "rundll32.exe", "desk.cpl,InstallScreenSaver vireska.scr", p.System, SW_SHOW);
    return kDone;
}

// What an uninstall achieved: the worst outcome decides the exit code.
struct Removal {
    UINT Result = kDone;
    Problems Failed;
    char* AtRestart = nullptr;  // lines of files that go when Windows restarts

    void Fail(const char* what, DWORD error, UINT code) {
        Failed.Add(what, error);
        if (Result == kDone || Result == kDoneAtRestart) Result = code;
    }
    void GoesAtRestart(const char* file) {
        AtRestart = Joined({AtRestart ? AtRestart : "", "\r\n", file});
        if (Result == kDone) Result = kDoneAtRestart;
    }
};

enum class Gone { Now, AtRestart, Not };

// Deletes a file. One in use (above all a running program's) is put aside
// under another name in its folder and deleted when Windows restarts, so
// that an installation before the restart keeps its own files.
Gone RemoveFile(const char* path, DWORD& error) {
    if (DeleteFileA(path)) return Gone::Now;
    error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Gone::Now;
    char* folder = Joined({path});
    char* aside = NewText(MAX_PATH);
    const char* doomed = path;
    if (folder && aside) {
        KeepFolder(folder);
        if (GetTempFileNameA(folder, "vir", 0, aside)) {
            if (MoveFileExA(path, aside, MOVEFILE_REPLACE_EXISTING))
                doomed = aside;
            else
                DeleteFileA(aside);
        }
    }
    if (MoveFileExA(doomed, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return Gone::AtRestart;
    error = GetLastError();
    if (doomed != path) MoveFileExA(doomed, path, 0);
    return Gone::Not;
}

// The user's screen saver, when it is this one wherever its file lies, is set
// to none, as choosing "(None)" in the screen saver settings does.
void ResetScreenSaver(Removal& removal) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, "SCRNSAVE.EXE", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        char* value = NewText(size + 1);  // the stored text need not end in a NUL
        if (value &&
            RegQueryValueExA(key, "SCRNSAVE.EXE", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS &&
            SameName(FileName(value), "vireska.scr")) {
            const LONG error = RegDeleteValueA(key, "SCRNSAVE.EXE");
            if (error != ERROR_SUCCESS) removal.Fail(kScreenSaverName, static_cast<DWORD>(error), kRegistryFailed);
        }
    }
    RegCloseKey(key);
}

UINT Uninstall(bool silent, const Places& p) {
    if (!silent && MessageBoxA(nullptr, kRemoveQuestion, kTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return kDeclined;
    const Running running = EndRunningInstances();
    if (running.WallpaperUser) CloseHandle(running.WallpaperUser);
    Removal removal;
    DWORD error = 0;
    for (const char* file : {p.Saver, p.SaverCopy}) {
        const Gone gone = RemoveFile(file, error);
        if (gone == Gone::AtRestart) removal.GoesAtRestart(file);
        if (gone == Gone::Not) removal.Fail(file, error, kFileFailed);
    }
    ResetScreenSaver(removal);
    const LONG keyError = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, KEY_WOW64_64KEY, 0);
    if (keyError != ERROR_SUCCESS && keyError != ERROR_FILE_NOT_FOUND)
        removal.Fail(kEntryName, static_cast<DWORD>(keyError), kRegistryFailed);
    // A running program cannot delete its own file: the kept copy that runs
    // this goes when Windows restarts, which is no news for the user.
    const Gone kept = RemoveFile(p.Kept, error);
    if (kept == Gone::AtRestart && !SameName(p.Own, p.Kept)) removal.GoesAtRestart(p.Kept);
    if (kept == Gone::Not) removal.Fail(p.Kept, error, kFileFailed);
    if (!RemoveDirectoryA(p.KeptFolder)) {
        error = GetLastError();
        // Still holding the kept copy: the folder goes after it.
        if (error == ERROR_DIR_NOT_EMPTY && !MoveFileExA(p.KeptFolder, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            removal.Fail(p.KeptFolder, GetLastError(), kFileFailed);
    }
    if (!silent) {
        const bool failed = removal.Result != kDone && removal.Result != kDoneAtRestart;
        const char* settings = Joined({"\r\n\r\nYour settings and presets stay in ", p.Settings,
                                       " (a standard user's in %LOCALAPPDATA%\\VirtualStore\\Windows)."});
        Tell(false,
             Joined({failed ? "Vireska Screen Saver could not be removed completely:"
                            : "Vireska Screen Saver has been removed.",
                     failed ? removal.Failed.Text : "",
                     removal.AtRestart ? "\r\n\r\nThese files are in use; Windows deletes them when it restarts:" : "",
                     removal.AtRestart ? removal.AtRestart : "", settings}),
             failed ? MB_ICONERROR : MB_ICONINFORMATION);
    }
    return removal.Result;
}

UINT Run() {
    const InstallerSwitches switches = ReadInstallerSwitches(GetCommandLineA());
    const bool silent = switches.Silent;
    if (switches.Task == InstallerTask::ShowUsage || switches.Task == InstallerTask::UnknownSwitch) {
        const bool asked = switches.Task == InstallerTask::ShowUsage;
        Tell(silent, kUsage, asked ? MB_ICONINFORMATION : MB_ICONWARNING);
        return asked ? kDone : kUnknownSwitch;
    }
    if (Under64BitWindows()) {
        if (!silent) MessageBoxA(nullptr, kUse64BitPackage, kCaption, MB_OK | MB_ICONINFORMATION);
        return kWrongWindows;
    }
    if (!IsAdministrator()) {
        Tell(silent, kNeedsAdministrator, MB_ICONERROR);
        return kNotAdministrator;
    }
    Places places;
    if (!FindPlaces(places)) {
        Tell(silent, "Vireska Screen Saver could not find the system's folders.", MB_ICONERROR);
        return kFileFailed;
    }
    return switches.Task == InstallerTask::Uninstall ? Uninstall(silent, places) : Install(silent, places);
}

}  // namespace

}  // namespace vireska

extern "C" void InstallerMain() {
    // Libraries from the system directory only: the installer runs with
    // administrator rights from a downloads folder, where anyone may have
    // left a DLL of a system library's name.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    ExitProcess(vireska::Run());
}
