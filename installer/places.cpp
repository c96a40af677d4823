/*
 * Finds the paths the installer works with: its own program file, the saver's two copies in the
 * system directory, the kept copy and its folder under Program Files, and the settings file in the
 * Windows directory. Each is a text of its own, built here and held in Places.
 */
#include "places.h"

#include <shlobj.h>

#include "text.h"

namespace vireska {

namespace {

wchar_t* OwnProgramFile() {
    for (DWORD size = MAX_PATH;; size *= 2) {
        wchar_t* path = NewText(size);
        if (!path) return nullptr;
        // A result below `size` means the whole path fit; a full buffer may hold a cut path, so
        // the buffer doubles and the call is tried again: 260, then 520, then 1040 characters.
        if (GetModuleFileNameW(nullptr, path, size) < size) return path;
        LocalFree(path);
    }
}

// The Program Files folder of this build's Windows.
wchar_t* ProgramFiles() {
    wchar_t* dir = NewText(MAX_PATH);
    return dir && SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, dir) == S_OK ? dir
                                                                                                             : nullptr;
}

}  // namespace

bool FindPlaces(Places& p) {
    p.Own = OwnProgramFile();
    p.System = SystemFolder(GetSystemDirectoryW);
    p.Saver = Joined({p.System, L"\\vireska.scr"});
    p.SaverCopy = Joined({p.System, L"\\vireska.exe"});
    p.KeptFolder = Joined({ProgramFiles(), L"\\Vireska"});
    p.Kept = Joined({p.KeptFolder, L"\\uninstall.exe"});
    p.Settings = Joined({SystemFolder(GetWindowsDirectoryW), L"\\vireska.ini"});
    return p.Own && p.Saver && p.SaverCopy && p.Kept && p.Settings;
}

}  // namespace vireska
