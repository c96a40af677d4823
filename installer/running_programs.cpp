#include "running_programs.h"

#include <tlhelp32.h>
#include <winternl.h>

#include "role_switch.h"
#include "text.h"
#include "wallpaper_hosts.h"
#include "window_names.h"

namespace vireska {

namespace {

// How long running programs are given to end, and a window to answer.
constexpr DWORD kEndMs = 10000;
constexpr UINT kAnswerMs = 2000;

// Where a process keeps its command line: its parameters in its environment
// block (PEB), the command line in its parameters. This build's layout; the
// processes looked at are of the installed release, which is of this build.
#ifdef _WIN64
constexpr SIZE_T kParametersInPeb = 0x20, kCommandLineInParameters = 0x70;
#else
constexpr SIZE_T kParametersInPeb = 0x10, kCommandLineInParameters = 0x40;
#endif

// Turns on a privilege the installer's account holds (administrators and
// SYSTEM hold these): to look into and end another user's processes, and to
// start a program as another user.
void EnablePrivilege(const wchar_t* name) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return;
    TOKEN_PRIVILEGES p;
    p.PrivilegeCount = 1;
    p.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, name, &p.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &p, sizeof p, nullptr, nullptr);
    CloseHandle(token);
}

DWORD SessionOf(DWORD processId) {
    DWORD session = 0;
    return ProcessIdToSessionId(processId, &session) ? session : 0;
}

// The processes to end, each once.
struct Found {
    DWORD Id;
    HANDLE Process;  // may wait; may end it where it has no window to close
    DWORD Session;
    bool Wallpaper;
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
    void Add(DWORD id, bool wallpaper) {
        if (!id || Has(id) || Count == kMost) return;
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
        if (!process) process = OpenProcess(SYNCHRONIZE, FALSE, id);
        if (process) Items[Count++] = Found{id, process, SessionOf(id), wallpaper};
    }
};

DWORD ProcessOf(HWND w) {
    DWORD id = 0;
    GetWindowThreadProcessId(w, &id);
    return id;
}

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

// The processes of the installed files in other sessions than the
// installer's, which it cannot reach by their windows: their wallpapers and
// full-screen savers.
void AddOtherSessions(const Places& places, FoundList& found) {
    const DWORD own = SessionOf(GetCurrentProcessId());
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (!SameName(entry.szExeFile, FileName(places.Saver)) && !SameName(entry.szExeFile, FileName(places.SaverCopy)))
            continue;
        if (SessionOf(entry.th32ProcessID) == own || found.Has(entry.th32ProcessID)) continue;
        const HANDLE process =
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
        if (!process) continue;
        wchar_t* image = NewText(MAX_PATH * 4);
        DWORD size = MAX_PATH * 4;
        RoleSwitch role = RoleSwitch::Settings;
        const bool installed = image && QueryFullProcessImageNameW(process, 0, image, &size) &&
                               (SameName(image, places.Saver) || SameName(image, places.SaverCopy));
        if (installed && RoleOf(process, role) && (role == RoleSwitch::Wallpaper || role == RoleSwitch::FullScreen))
            found.Add(entry.th32ProcessID, role == RoleSwitch::Wallpaper);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

// The user a process runs as, to start a program as that user; 0 where it
// cannot be had.
HANDLE UserOf(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return nullptr;
    HANDLE token = nullptr, primary = nullptr;
    if (OpenProcessToken(process, TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, &token)) {
        if (!DuplicateTokenEx(token, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &primary))
            primary = nullptr;
        CloseHandle(token);
    }
    CloseHandle(process);
    return primary;
}

void Remember(EndedPrograms& ended, const Found& f) {
    for (int i = 0; i < ended.WallpaperCount; ++i) {
        EndedWallpaper& w = ended.Wallpapers[i];
        if (w.Session != f.Session) continue;
        if (!w.User) w.User = UserOf(f.Id);  // two in one session for a moment: one comes back
        return;
    }
    if (ended.WallpaperCount < EndedPrograms::kMost)
        ended.Wallpapers[ended.WallpaperCount++] = EndedWallpaper{f.Session, UserOf(f.Id)};
}

// The user's environment (their folders and variables), where it can be made.
class UserEnvironment {
public:
    explicit UserEnvironment(HANDLE user) {
        Library = LoadLibraryExW(L"userenv.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        using Create = BOOL(WINAPI*)(void**, HANDLE, BOOL);
        const auto create = Library ? reinterpret_cast<Create>(reinterpret_cast<void*>(
                                          GetProcAddress(Library, "CreateEnvironmentBlock")))
                                    : nullptr;
        if (create && !create(&Block, user, FALSE)) Block = nullptr;
    }
    ~UserEnvironment() {
        using Destroy = BOOL(WINAPI*)(void*);
        if (Block)
            if (const auto destroy = reinterpret_cast<Destroy>(
                    reinterpret_cast<void*>(GetProcAddress(Library, "DestroyEnvironmentBlock"))))
                destroy(Block);
        if (Library) FreeLibrary(Library);
    }
    UserEnvironment(const UserEnvironment&) = delete;
    UserEnvironment& operator=(const UserEnvironment&) = delete;
    void* Block = nullptr;
    DWORD Flags() const { return Block ? CREATE_UNICODE_ENVIRONMENT : 0; }

private:
    HMODULE Library = nullptr;
};

// Starts the installed wallpaper as `user` on that user's desktop: as
// SYSTEM (which may give a process any token, in any session), else through
// the system's secondary logon.
bool StartAs(HANDLE user, const Places& places) {
    wchar_t* line = Joined({L"\"", places.SaverCopy, L"\" -r"});
    if (!line) return false;
    STARTUPINFOW startup;
    SecureZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    wchar_t desktop[] = L"winsta0\\default";
    startup.lpDesktop = desktop;
    const UserEnvironment environment(user);
    PROCESS_INFORMATION started;
    const bool done = CreateProcessAsUserW(user, places.SaverCopy, line, nullptr, nullptr, FALSE,
                                           environment.Flags(), environment.Block, places.System, &startup,
                                           &started) ||
                      CreateProcessWithTokenW(user, 0, places.SaverCopy, line, environment.Flags(),
                                              environment.Block, places.System, &startup, &started);
    if (!done) return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

}  // namespace

EndedPrograms EndRunningPrograms(const Places& places) {
    EnablePrivilege(L"SeDebugPrivilege");
    FoundList found;
    // This session's: by their windows, which are asked to close.
    const WallpaperHosts hosts = FindWallpaperHosts();
    for (int i = 0; i < hosts.Count; ++i) found.Add(ProcessOf(hosts.Windows[i]), true);
    HWND savers[8];
    int saverCount = 0;
    for (HWND w = nullptr; saverCount < 8 && (w = FindWindowExA(nullptr, w, kSaverClass, kSaverTitle)) != nullptr;) {
        savers[saverCount++] = w;
        found.Add(ProcessOf(w), false);
    }
    const int reachable = found.Count;
    // Other sessions': by their processes.
    AddOtherSessions(places, found);

    EndedPrograms ended;
    for (int i = 0; i < found.Count; ++i)
        if (found.Items[i].Wallpaper) Remember(ended, found.Items[i]);
    CloseWallpaperHosts(hosts);
    for (int i = 0; i < saverCount; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(savers[i], WM_CLOSE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerMs, &result);
    }
    // A program in another session stores nothing when it ends, as when closed from outside.
    for (int i = reachable; i < found.Count; ++i) TerminateProcess(found.Items[i].Process, 0);

    HANDLE processes[FoundList::kMost];
    for (int i = 0; i < found.Count; ++i) processes[i] = found.Items[i].Process;
    if (found.Count) WaitForMultipleObjects(static_cast<DWORD>(found.Count), processes, TRUE, kEndMs);
    for (int i = 0; i < found.Count; ++i) CloseHandle(processes[i]);
    return ended;
}

int StartWallpapersAgain(const EndedPrograms& ended, const Places& places) {
    EnablePrivilege(L"SeAssignPrimaryTokenPrivilege");
    EnablePrivilege(L"SeIncreaseQuotaPrivilege");
    int off = 0;
    for (int i = 0; i < ended.WallpaperCount; ++i)
        if (!ended.Wallpapers[i].User || !StartAs(ended.Wallpapers[i].User, places)) ++off;
    return off;
}

void ForgetUsers(EndedPrograms& ended) {
    for (int i = 0; i < ended.WallpaperCount; ++i)
        if (ended.Wallpapers[i].User) CloseHandle(ended.Wallpapers[i].User);
    ended.WallpaperCount = 0;
}

}  // namespace vireska
