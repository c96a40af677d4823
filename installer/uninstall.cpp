#include "entry.h"
#include "files.h"
#include "flows.h"
#include "running_programs.h"
#include "screen_saver_choice.h"
#include "texts.h"

namespace vireska {

namespace {

// What a removal achieved: the worst outcome decides the exit code.
struct Removal {
    UINT Result = kDone;
    Problems Failed;
    Problems NotEnded;  // running programs that could not be ended
    wchar_t* AtRestart = nullptr;  // lines of files that go when Windows restarts

    void Worsen(UINT code) {
        if (Result == kDone || Result == kDoneAtRestart) Result = code;
    }
    void Fail(const wchar_t* what, DWORD error, UINT code) {
        Failed.Add(what, error);
        Worsen(code);
    }
    void GoesAtRestart(const wchar_t* file) {
        AtRestart = Joined({AtRestart ? AtRestart : L"", L"\r\n", file});
        if (Result == kDone) Result = kDoneAtRestart;
    }
    void Remove(const wchar_t* file, bool announceRestart = true) {
        DWORD error = 0;
        const Gone gone = RemoveFile(file, error);
        if (gone == Gone::AtRestart && announceRestart) GoesAtRestart(file);
        if (gone == Gone::Not) Fail(file, error, kFileFailed);
    }
};

void Report(const Removal& removal, const Places& p) {
    const bool failed = removal.Result != kDone && removal.Result != kDoneAtRestart;
    const wchar_t* settings = Joined({L"\r\n\r\nYour settings and presets stay in ", p.Settings,
                                      L" (a standard user's in %LOCALAPPDATA%\\VirtualStore\\Windows)."});
    Tell(false,
         Joined({failed ? L"Vireska Screen Saver could not be removed completely:" : L"Vireska Screen Saver has been removed.",
                 failed ? removal.Failed.Text : L"",
                 removal.AtRestart ? L"\r\n\r\nThese files are in use; Windows deletes them when it restarts:" : L"",
                 removal.AtRestart ? removal.AtRestart : L"",
                 removal.NotEnded.Any() ? L"\r\n\r\nStill running:" : L"",
                 removal.NotEnded.Any() ? removal.NotEnded.Text : L"", settings}),
         failed ? MB_ICONERROR : MB_ICONINFORMATION);
}

}  // namespace

UINT Uninstall(bool silent, const Places& p) {
    if (!silent && MessageBoxW(nullptr, kRemoveQuestion, kTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return kDeclined;
    Removal removal;
    EndedPrograms ended = EndRunningPrograms(p, false, removal.NotEnded);
    ForgetUsers(ended);
    ForgetEndedWallpapers();
    // Apps & Features stops listing the program before its files go.
    if (const LONG error = RemoveEntry()) removal.Fail(kEntryName, static_cast<DWORD>(error), kRegistryFailed);
    for (const wchar_t* file : {p.Saver, p.SaverCopy, p.Kept}) RemoveStaleTemporaries(file);
    removal.Remove(p.Saver);
    removal.Remove(p.SaverCopy);
    if (!ForgetScreenSaverChoices(removal.Failed)) removal.Worsen(kRegistryFailed);
    // A running program cannot delete its own file: the kept copy that runs
    // this goes when Windows restarts, which is no news for the user.
    removal.Remove(p.Kept, !SameName(p.Own, p.Kept));
    if (!RemoveDirectoryW(p.KeptFolder)) {
        // Still holding the kept copy: the folder goes after it.
        if (GetLastError() == ERROR_DIR_NOT_EMPTY && !MoveFileExW(p.KeptFolder, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            removal.Fail(p.KeptFolder, GetLastError(), kFileFailed);
    }
    if (!silent) Report(removal, p);
    return removal.Result;
}

}  // namespace vireska
