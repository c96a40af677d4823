/*
 * Copies the saver into the temporary folder under a fixed name, so its settings file sits apart
 * from the user's; the object deletes both files when it goes. WriteSettings rewrites that file
 * each time it is called. The free functions find the copy's wallpaper host windows through
 * FindWallpaperHosts, to see whether one shows or to close them.
 */
#include "saver_copy.h"

#include "open_settings_file.h"
#include "wallpaper_hosts.h"

namespace vireska::bench {

SaverCopy::SaverCopy(const std::string& saver) {
    char temp[MAX_PATH];
    // GetTempPathA's path ends in a backslash, so the file name can be appended directly.
    GetTempPathA(MAX_PATH, temp);
    Program = std::string(temp) + "vireska-cpu.scr";
    Ini = SettingsPath(WindowsDirectory(), Program, ".INI");
    // FALSE lets the copy overwrite one left behind by an earlier run.
    if (!CopyFileA(saver.c_str(), Program.c_str(), FALSE))
        Failure = "cannot copy " + saver + " to " + Program + " (error " + std::to_string(GetLastError()) + ")";
}

SaverCopy::~SaverCopy() {
    DeleteFileA(Ini.c_str());
    DeleteFileA(Program.c_str());
}

std::optional<std::string> SaverCopy::WriteSettings(void (*change)(SettingValues&)) const {
    // The old file is deleted first, so that nothing written in an earlier round carries over into
    // this read.
    DeleteFileA(Ini.c_str());
    OpenSettingsFile file(Ini, OpenSettingsFile::Use::Write);
    SettingValues values = ApplyLoadRules(ReadSettingValues(file.Service(), file.Path()), SettingsReader::Dialog);
    change(values);
    return WriteIniSet(file.Service(), file.Path(), values);
}

RECT VirtualDesk() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

namespace {

// The wallpaper hosts of processes of `program`.
ProgramWindows WallpapersOf(const std::string& program) {
    wchar_t path[MAX_PATH * 2] = {};
    // The -1 length converts the terminator too.
    MultiByteToWideChar(CP_ACP, 0, program.c_str(), -1, path, MAX_PATH * 2 - 1);
    return FindWallpaperHosts(ProgramFiles{{path}, 1});
}

}  // namespace

HWND ShownWallpaper(const std::string& program) {
    ProgramWindows hosts = WallpapersOf(program);
    HWND shown = nullptr;
    // Only the first visible host is returned; hidden ones are skipped.
    for (int i = 0; i < hosts.Count && !shown; ++i)
        if (IsWindowVisible(hosts.Windows[i])) shown = hosts.Windows[i];
    Forget(hosts);
    return shown;
}

void TerminateWallpapers(const std::string& program) {
    ProgramWindows hosts = WallpapersOf(program);
    ClosePrograms(hosts);
    Forget(hosts);
}

}  // namespace vireska::bench
