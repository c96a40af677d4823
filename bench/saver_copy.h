// What the benchmarks that run the real saver share: a copy of it with a
// settings file of its own, the desk's rectangle, and the wallpaper's host.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "settings_file.h"

namespace vireska::bench {

// The saver copied as "vireska-cpu.scr" into the temporary folder, so that
// its settings file is one of its own ("vireska-cpu.INI" in the Windows
// directory) and the user's settings stay as they are; both go with the object.
class SaverCopy {
public:
    explicit SaverCopy(const std::string& saver);
    ~SaverCopy();
    SaverCopy(const SaverCopy&) = delete;
    SaverCopy& operator=(const SaverCopy&) = delete;

    // Why the copy could not be made; nothing when it was.
    const std::optional<std::string>& Error() const { return Failure; }
    // Writes the settings anew: the defaults, as `change` changes them. The
    // write's error, if any.
    std::optional<std::string> WriteSettings(void (*change)(SettingValues&)) const;
    std::string Program, Ini;

private:
    std::optional<std::string> Failure;
};

// The rectangle of every monitor together.
RECT VirtualDesk();
// The host window of a wallpaper that runs from `program`, once shown (0 until then).
HWND ShownWallpaper(const std::string& program);
// Ends the wallpapers that run from `program` as "Terminate" does.
void TerminateWallpapers(const std::string& program);

}  // namespace vireska::bench
