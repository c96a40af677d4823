#include "wallpaper_hosts.h"

#include <tlhelp32.h>

#include "desktop_windows.h"
#include "window_names.h"

namespace vireska {

namespace {

constexpr UINT kAnswerMs = 2000;

bool SamePath(const wchar_t* a, const wchar_t* b) { return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL; }

// The part of a path after its last separator.
const wchar_t* FileNameOf(const wchar_t* path) {
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/' || *c == L':') name = c + 1;
    return name;
}

// Whether `process` runs from one of `files`.
bool RunsFrom(HANDLE process, const ProgramFiles& files) {
    wchar_t image[1024];
    DWORD size = sizeof image / sizeof image[0];
    if (!QueryFullProcessImageNameW(process, 0, image, &size)) return false;
    for (int i = 0; i < files.Count; ++i)
        if (SamePath(image, files.Paths[i])) return true;
    return false;
}

// Adds `w` with its process, where it is the program's.
struct Search {
    const ProgramFiles* Files;
    DWORD Access;
    ProgramWindows* Found;
};

void Add(HWND w, const Search& s) {
    ProgramWindows& found = *s.Found;
    DWORD id = 0;
    if (found.Count == ProgramWindows::kMost) return;
    if (const HANDLE process = OpenProgramOf(w, *s.Files, s.Access, &id)) {
        found.Windows[found.Count] = w;
        found.Processes[found.Count] = process;
        found.Ids[found.Count] = id;
        ++found.Count;
    }
}

// The hosts among the children of `place`, wherever they stand among them;
// other windows that happen to stand there are left alone.
void AddHostsIn(HWND place, LPARAM search) {
    const Search& s = *reinterpret_cast<const Search*>(search);
    HWND host = nullptr;
    while (s.Found->Count < ProgramWindows::kMost && (host = FindWindowExA(place, host, kHostClass, kHostTitle)) != nullptr)
        Add(host, s);
}

}  // namespace

OwnProgramFiles::OwnProgramFiles() : Found{} {
    wchar_t* own = Names[0];
    const DWORD n = GetModuleFileNameW(nullptr, own, kLongest);
    if (n == 0 || n >= kLongest) return;
    // Where its extension starts (or its end, for a name without one).
    DWORD dot = n;
    for (DWORD i = n; i-- > 0 && own[i] != L'\\' && own[i] != L'/' && own[i] != L':';)
        if (own[i] == L'.') {
            dot = i;
            break;
        }
    Found.Paths[Found.Count++] = own;
    static const wchar_t* const kExtensions[] = {L".scr", L".exe"};
    for (const wchar_t* extension : kExtensions) {
        wchar_t* name = Names[Found.Count];
        for (DWORD i = 0; i < dot; ++i) name[i] = own[i];
        for (DWORD i = 0; i < 5; ++i) name[dot + i] = extension[i];
        if (!SamePath(name, own)) Found.Paths[Found.Count++] = name;
    }
}

HANDLE OpenProgramOf(HWND w, const ProgramFiles& files, DWORD access, DWORD* id) {
    DWORD process = 0;
    if (!GetWindowThreadProcessId(w, &process) || !process) return nullptr;
    HANDLE opened = OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    // A process that may not be ended is still waited for.
    if (!opened) opened = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!opened) return nullptr;
    const bool ours = RunsFrom(opened, files);
    // Held open, the process keeps its ID: the window is checked again, so
    // that it is surely this process's, not one's that ended meanwhile.
    DWORD now = 0;
    if (!ours || !GetWindowThreadProcessId(w, &now) || now != process) {
        CloseHandle(opened);
        return nullptr;
    }
    if (id) *id = process;
    return opened;
}

bool AnotherProcessRunsFrom(const ProgramFiles& files) {
    const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (all == INVALID_HANDLE_VALUE) return true;
    bool found = false;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(all, &entry); more && !found; more = Process32NextW(all, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) continue;
        bool named = false;
        for (int i = 0; i < files.Count && !named; ++i) named = SamePath(entry.szExeFile, FileNameOf(files.Paths[i]));
        if (!named) continue;
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        found = !process || RunsFrom(process, files);
        if (process) CloseHandle(process);
    }
    CloseHandle(all);
    return found;
}

ProgramWindows FindWallpaperHosts(const ProgramFiles& files, DWORD access) {
    ProgramWindows hosts;
    hosts.Count = 0;
    const Search search{&files, access, &hosts};
    EnumWallpaperPlaces(AddHostsIn, reinterpret_cast<LPARAM>(&search));
    return hosts;
}

ProgramWindows FindSaverWindows(const ProgramFiles& files, DWORD access) {
    ProgramWindows savers;
    savers.Count = 0;
    const Search search{&files, access, &savers};
    HWND w = nullptr;
    while (savers.Count < ProgramWindows::kMost && (w = FindWindowExA(nullptr, w, kSaverClass, kSaverTitle)) != nullptr)
        Add(w, search);
    return savers;
}

void Forget(ProgramWindows& windows) {
    for (int i = 0; i < windows.Count; ++i) CloseHandle(windows.Processes[i]);
    windows.Count = 0;
}

void ClosePrograms(const ProgramWindows& windows) {
    for (int i = 0; i < windows.Count; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(windows.Windows[i], WM_CLOSE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerMs, &result);
    }
}

}  // namespace vireska
