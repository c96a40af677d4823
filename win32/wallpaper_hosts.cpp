#include "wallpaper_hosts.h"

#include "desktop_windows.h"
#include "window_names.h"

namespace vireska {

namespace {

constexpr UINT kAnswerMs = 2000;

// The hosts among the children of `place`, wherever they stand among them;
// other windows that happen to stand there are left alone.
void AddHostsIn(HWND place, LPARAM found) {
    auto& hosts = *reinterpret_cast<ProgramWindows*>(found);
    HWND host = nullptr;
    while (hosts.Count < ProgramWindows::kMost &&
           (host = FindWindowExA(place, host, kHostClass, kHostTitle)) != nullptr)
        hosts.Windows[hosts.Count++] = host;
}

}  // namespace

ProgramWindows FindWallpaperHosts() {
    ProgramWindows hosts;
    hosts.Count = 0;
    EnumWallpaperPlaces(AddHostsIn, reinterpret_cast<LPARAM>(&hosts));
    return hosts;
}

ProgramWindows FindSaverWindows() {
    ProgramWindows savers;
    savers.Count = 0;
    HWND w = nullptr;
    while (savers.Count < ProgramWindows::kMost && (w = FindWindowExA(nullptr, w, kSaverClass, kSaverTitle)) != nullptr)
        savers.Windows[savers.Count++] = w;
    return savers;
}

void ClosePrograms(const ProgramWindows& windows) {
    for (int i = 0; i < windows.Count; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(windows.Windows[i], WM_CLOSE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerMs, &result);
    }
}

}  // namespace vireska
