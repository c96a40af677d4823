// The program's running windows that other programs end: the wallpaper's
// hosts (as "Terminate" finds them) and the full-screen savers, found and
// closed. A window counts as the program's only when its class and title are
// the program's and its process runs from one of the program's files: any
// program may make a window of any class and title. It calls the platform
// and nothing else (no runtime, no exceptions), so the installer, which links
// no runtime, finds and ends them the same way.
#pragma once
#include <windows.h>

namespace vireska {

// The files the program's processes run from.
struct ProgramFiles {
    static constexpr int kMost = 3;
    const wchar_t* Paths[kMost];
    int Count;
};

// This program's own file, and the same name with ".scr" and with ".exe" in
// its folder: the saver and its executable copy, whichever of them runs.
class OwnProgramFiles {
public:
    OwnProgramFiles();
    OwnProgramFiles(const OwnProgramFiles&) = delete;
    OwnProgramFiles& operator=(const OwnProgramFiles&) = delete;
    const ProgramFiles& Files() const { return Found; }

private:
    static constexpr DWORD kLongest = 1024;
    wchar_t Names[ProgramFiles::kMost][kLongest + 8];
    ProgramFiles Found;
};

// Windows of the program and their processes, each process opened before its
// window was trusted (so that its ID cannot have passed to another process
// meanwhile); more than kMost are not looked for.
struct ProgramWindows {
    static constexpr int kMost = 16;
    HWND Windows[kMost];
    HANDLE Processes[kMost];  // with the access asked for, and PROCESS_QUERY_LIMITED_INFORMATION
    DWORD Ids[kMost];
    int Count;
};

// The process of window `w`, opened with `access` (or, where that is not
// allowed, only to wait for it), when it runs from one of `files` and the
// window still belongs to it once it is open; 0 otherwise.
HANDLE OpenProgramOf(HWND w, const ProgramFiles& files, DWORD access, DWORD* id = nullptr);
// Whether a process other than this one runs from one of `files` (or may:
// one whose file cannot be told counts).
bool AnotherProcessRunsFrom(const ProgramFiles& files);

// The wallpaper host windows in the desktop: in every "WorkerW" a wallpaper
// may live in behind the icons, and in the icon list. A desktop holds one,
// two for a moment while "on Desktop" replaces one.
ProgramWindows FindWallpaperHosts(const ProgramFiles& files, DWORD access = SYNCHRONIZE);
// The full-screen savers' windows on this desktop.
ProgramWindows FindSaverWindows(const ProgramFiles& files, DWORD access = SYNCHRONIZE);
// Closes the process handles.
void Forget(ProgramWindows& windows);

// Sends each window WM_CLOSE, on which its process ends (a saver closed from
// outside stores nothing). A window that does not answer (hung, or its
// process stopped) is given up on after two seconds.
void ClosePrograms(const ProgramWindows& windows);

}  // namespace vireska
