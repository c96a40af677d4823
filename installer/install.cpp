#include <windows.h>

#include "entry.h"
#include "files.h"
#include "flows.h"
#include "running_programs.h"
#include "screen_saver_policy.h"
#include "texts.h"
#include "users.h"

namespace vireska {

namespace {

bool MakeKeptFolder(const Places& p, Problems& problems) {
    if (CreateDirectoryW(p.KeptFolder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
    problems.Add(p.KeptFolder, GetLastError());
    return false;
}

}  // namespace

UINT Install(bool silent, const Places& p, Bytes installer) {
    const Bytes saver = CarriedSaver();
    if (!saver.Data) {
        Tell(silent, kChangedSinceStart, MB_ICONERROR);
        return kFileFailed;
    }
    if (!silent && MessageBoxW(nullptr, kQuestion, kCaption, MB_YESNOCANCEL | MB_ICONINFORMATION) != IDYES)
        return kDeclined;
    Problems problems;
    EndedPrograms ended = EndRunningPrograms(p, true, problems);
    // Both system copies from the carried saver; the kept copy is this
    // installer, unless it runs from there.
    Replacement files[] = {{p.Saver, saver}, {p.SaverCopy, saver}, {p.Kept, installer}};
    const int count = SameName(p.Own, p.Kept) ? 2 : 3;
    for (const Replacement& r : files) RemoveStaleTemporaries(r.Target);
    UINT result = kFileFailed;
    if (MakeKeptFolder(p, problems) && WriteFresh(files, count, problems)) {
        const wchar_t* listedAs = Unlist();
        if (ReplaceAll(files, count, problems))
            result = WriteEntry(p, 2 * saver.Size + installer.Size, problems) ? kDone : kRegistryFailed;
        else
            Relist(listedAs);  // the earlier release stays, and its entry
    }
    // Back on the desktop: the new wallpaper, or after a failure the one there was.
    const int wallpapersOff = StartWallpapersAgain(ended, p);
    ForgetUsers(ended);
    RemoveLeftovers(files, count);
    if (result != kDone) {
        if (result == kFileFailed) RemoveDirectoryW(p.KeptFolder);  // where it was made for nothing
        Tell(silent, Joined({kNotInstalled, problems.Text}), MB_ICONERROR);
        return result;
    }
    if (!silent) {
        if (wallpapersOff) Tell(false, kWallpaperNotStarted, MB_ICONINFORMATION);
        // The display control panel's step, as the user (it sets the user's
        // screen saver), unless a policy of the user's decides that; the
        // installer never changes whether, after how long or how securely
        // Windows starts a screen saver.
        if (PolicyChoosesScreenSaver())
            Tell(false, kOrganisationChooses, MB_ICONINFORMATION);
        else if (!StartAsSessionUser(Joined({p.System, L"\\rundll32.exe"}), L"desk.cpl,InstallScreenSaver vireska.scr",
                                p.System))
            Tell(false, kChooseItYourself, MB_ICONINFORMATION);
    }
    return kDone;
}

}  // namespace vireska
