#include "running_programs.h"

#include <tlhelp32.h>
#include <winternl.h>

#include "loaded_users.h"
#include "role_switch.h"
#include "users.h"
#include "wallpaper_hosts.h"
#include "wallpaper_restart.h"

namespace vireska {

namespace {

// What ending a found process takes: waiting for it, and ending it at once.
constexpr DWORD kEndAccess = SYNCHRONIZE | PROCESS_TERMINATE;

// How long running programs are given to end, and a process to go once ended.
constexpr DWORD kEndMs = 10000;
constexpr DWORD kGoneMs = 5000;

// Where a process keeps its command line: its parameters in its environment
// block (PEB), the command line in its parameters. This build's layout; the
// processes looked at are of the installed release, which is of this build.
#ifdef _WIN64
constexpr SIZE_T kParametersInPeb = 0x20, kCommandLineInParameters = 0x70;
#else
constexpr SIZE_T kParametersInPeb = 0x10, kCommandLineInParameters = 0x40;
#endif

// How a found process is ended.
enum class EndBy {
    Window,        // this session's: its window is asked to close
    Process,       // a wallpaper or saver without a window the installer can close: ended at once
    IfWindowless,  // this session's, of the installed files, without a wallpaper or saver window:
                   // ended after the wait if it has no window then (one that hangs while it starts)
};

struct Found {
    DWORD Id;
    HANDLE Process;
    bool Wallpaper;
    EndBy By;
};

struct FoundList {
    static constexpr int kMost = MAXIMUM_WAIT_OBJECTS;
    Found Items[kMost];
    int Count = 0;

    bool Has(DWORD id) const {
        for (int i = 0; i < Count; ++i)
            if (Items[i].Id == id) return true;
        return false;
    }
    void Add(DWORD id, bool wallpaper, EndBy by) {
        if (!id || Has(id) || Count == kMost) return;
        HANDLE process = OpenProcess(kEndAccess, FALSE, id);
        if (!process) process = OpenProcess(SYNCHRONIZE, FALSE, id);
        if (process) Items[Count++] = Found{id, process, wallpaper, by};
    }
    // The processes of windows found, each opened before its window was trusted.
    void Add(const ProgramWindows& windows, bool wallpapers) {
        for (int i = 0; i < windows.Count; ++i) {
            HANDLE process = nullptr;
            if (Has(windows.Ids[i]) || Count == kMost ||
                !DuplicateHandle(GetCurrentProcess(), windows.Processes[i], GetCurrentProcess(), &process, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS))
                continue;
            Items[Count++] = Found{windows.Ids[i], process, wallpapers, EndBy::Window};
        }
    }
};

// The role that the command line of `process` asks the saver for; false
// where it cannot be read.
bool RoleOf(HANDLE process, RoleSwitch& role) {
    using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic;
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return false;
    const auto* peb = reinterpret_cast<const BYTE*>(basic.PebBaseAddress);
    const BYTE* parameters = nullptr;
    UNICODE_STRING line;
    if (!ReadProcessMemory(process, peb + kParametersInPeb, &parameters, sizeof parameters, nullptr) ||
        !ReadProcessMemory(process, parameters + kCommandLineInParameters, &line, sizeof line, nullptr))
        return false;
    const DWORD characters = line.Length / sizeof(wchar_t);
    wchar_t* text = NewText(characters + 1);
    if (!text || !ReadProcessMemory(process, line.Buffer, text, characters * sizeof(wchar_t), nullptr)) return false;
    // The program's name, then the first argument and whether a second follows.
    const wchar_t* const end = text + characters;
    wchar_t first[4];
    size_t length = 0;
    const auto keep = [&](wchar_t c) {
        if (length < 4) first[length] = c;
        ++length;
    };
    const wchar_t* at = NextWord(text, end, [](wchar_t) {});
    at = at ? NextWord(at, end, keep) : nullptr;
    const bool second = at && NextWord(at, end, [](wchar_t) {});
    role = ReadRoleSwitch(at ? first : nullptr, length, second);
    return true;
}

// The processes of the installed files that the windows did not show: the
// wallpapers and full-screen savers of other sessions, which the
// installer's windows cannot reach, and this session's that have no window
// of their role yet; and this session's other programs of those files.
void AddInstalledProcesses(const Places& places, FoundList& found) {
    const DWORD own = SessionOf(GetCurrentProcessId());
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const DWORD id = entry.th32ProcessID;
        if (found.Has(id) ||
            (!SameName(entry.szExeFile, FileName(places.Saver)) && !SameName(entry.szExeFile, FileName(places.SaverCopy))))
            continue;
        const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
        if (!process) continue;
        if (RunsImage(process, places.Saver) || RunsImage(process, places.SaverCopy)) {
            // A wallpaper or saver found here has no window of its role (yet):
            // it is ended at once, as another session's is.
            RoleSwitch role = RoleSwitch::Settings;
            const bool known = RoleOf(process, role);
            const bool drawing = known && (role == RoleSwitch::Wallpaper || role == RoleSwitch::FullScreen);
            if (drawing)
                found.Add(id, role == RoleSwitch::Wallpaper, EndBy::Process);
            else if (SessionOf(id) == own)
                found.Add(id, false, EndBy::IfWindowless);
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

bool Listed(const EndedPrograms& ended, DWORD session) {
    for (int i = 0; i < ended.WallpaperCount; ++i)
        if (ended.Wallpapers[i].Session == session) return true;
    return false;
}

void List(EndedPrograms& ended, DWORD session, HANDLE user, wchar_t* sid) {
    if (ended.WallpaperCount < EndedPrograms::kMost)
        ended.Wallpapers[ended.WallpaperCount++] = EndedWallpaper{session, user, sid};
    else if (user)
        CloseHandle(user);
}

// A wallpaper about to be ended, remembered in its user's settings first.
// (Two in one session for a moment, while "on Desktop" replaces one: one
// comes back.)
void RememberRunning(EndedPrograms& ended, const Found& f) {
    const DWORD session = SessionOf(f.Id);
    if (Listed(ended, session)) return;
    wchar_t* sid = UserOfProcess(f.Id);
    const HANDLE user = sid ? DesktopTokenOf(session, sid) : nullptr;
    HKEY root = nullptr;
    if (sid && RegOpenKeyExW(HKEY_USERS, sid, 0, KEY_READ | KEY_WRITE, &root) == ERROR_SUCCESS) {
        RememberWallpaper(root, session);
        RegCloseKey(root);
    }
    List(ended, session, user, sid);
}

// Wallpapers that an earlier update ended and could not start again (it was
// killed, or had no token): started with this one's, where their user's
// desktop in that session gives one.
void AddRemembered(EndedPrograms& ended) {
    ForEachLoadedUser([&](HKEY root, const wchar_t* sid) {
        DWORD session = 0;
        if (!RememberedWallpaper(root, session) || Listed(ended, session)) return;
        if (const HANDLE user = DesktopTokenOf(session, sid)) List(ended, session, user, Joined({sid}));
    });
}

struct WindowSearch {
    DWORD Id;
    bool Found;
};

BOOL CALLBACK FindWindowOf(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<WindowSearch*>(p);
    s->Found = ProcessOf(w) == s->Id;
    return !s->Found;
}

bool HasWindow(DWORD processId) {
    WindowSearch search{processId, false};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

bool Running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

}  // namespace

EndedPrograms EndRunningPrograms(const Places& places, bool rememberWallpapers, Problems& notEnded) {
    EnablePrivilege(L"SeDebugPrivilege");
    FoundList found;
    // Only the windows of the installed files' processes: any program may
    // make a window of the program's class and title.
    const ProgramFiles installed{{places.Saver, places.SaverCopy, nullptr}, 2};
    ProgramWindows hosts = FindWallpaperHosts(installed, kEndAccess), savers = FindSaverWindows(installed, kEndAccess);
    found.Add(hosts, true);
    found.Add(savers, false);
    AddInstalledProcesses(places, found);

    // Remembered before anything ends.
    EndedPrograms ended;
    for (int i = 0; rememberWallpapers && i < found.Count; ++i)
        if (found.Items[i].Wallpaper) RememberRunning(ended, found.Items[i]);
    if (rememberWallpapers) AddRemembered(ended);

    ClosePrograms(hosts);
    ClosePrograms(savers);
    Forget(hosts);
    Forget(savers);
    // A program in another session stores nothing when it ends, as when closed from outside.
    HANDLE waited[FoundList::kMost];
    DWORD waitedCount = 0;
    for (int i = 0; i < found.Count; ++i) {
        const Found& f = found.Items[i];
        if (f.By == EndBy::Process) TerminateProcess(f.Process, 1);
        if (f.By != EndBy::IfWindowless) waited[waitedCount++] = f.Process;
    }
    if (waitedCount) WaitForMultipleObjects(waitedCount, waited, TRUE, kEndMs);
    // What did not end when asked (hung), and what has no window after the
    // wait (hung while it starts), is ended now.
    for (int i = 0; i < found.Count; ++i) {
        const Found& f = found.Items[i];
        if (Running(f.Process) && (f.By != EndBy::IfWindowless || !HasWindow(f.Id))) {
            TerminateProcess(f.Process, 1);
            if (WaitForSingleObject(f.Process, kGoneMs) != WAIT_OBJECT_0)
                notEnded.AddLine(Joined({L"a program of the installed files (process ", Decimal(f.Id),
                                         L") could not be ended"}));
        }
        CloseHandle(f.Process);
    }
    return ended;
}

int StartWallpapersAgain(const EndedPrograms& ended, const Places& places) {
    EnablePrivilege(L"SeAssignPrimaryTokenPrivilege");
    EnablePrivilege(L"SeIncreaseQuotaPrivilege");
    int off = 0;
    for (int i = 0; i < ended.WallpaperCount; ++i) {
        const EndedWallpaper& w = ended.Wallpapers[i];
        if (!StartAs(w.User, places.SaverCopy, L"-r", places.System)) {
            ++off;
            continue;
        }
        HKEY root = nullptr;
        if (w.Sid && RegOpenKeyExW(HKEY_USERS, w.Sid, 0, KEY_READ | KEY_WRITE, &root) == ERROR_SUCCESS) {
            ForgetWallpaper(root);
            RegCloseKey(root);
        }
    }
    return off;
}

void ForgetUsers(EndedPrograms& ended) {
    for (int i = 0; i < ended.WallpaperCount; ++i)
        if (ended.Wallpapers[i].User) CloseHandle(ended.Wallpapers[i].User);
    ended.WallpaperCount = 0;
}

void ForgetEndedWallpapers() {
    ForEachLoadedUser([](HKEY root, const wchar_t*) { ForgetWallpaper(root); });
}

}  // namespace vireska
