#include "wallpaper_hosts.h"

#include "desktop_windows.h"
#include "window_names.h"

namespace vireska {

namespace {

constexpr UINT kHostAnswerMs = 2000;

// The hosts among the children of `place`, wherever they stand among them;
// other windows that happen to stand there are left alone.
void AddHostsIn(HWND place, LPARAM found) {
    auto& hosts = *reinterpret_cast<WallpaperHosts*>(found);
    HWND host = nullptr;
    while (hosts.Count < WallpaperHosts::kMost &&
           (host = FindWindowExA(place, host, kHostClass, kHostTitle)) != nullptr)
        hosts.Windows[hosts.Count++] = host;
}

}  // namespace

WallpaperHosts FindWallpaperHosts() {
    WallpaperHosts hosts;
    hosts.Count = 0;
    EnumWallpaperPlaces(AddHostsIn, reinterpret_cast<LPARAM>(&hosts));
    return hosts;
}

void CloseWallpaperHosts(const WallpaperHosts& hosts) {
    for (int i = 0; i < hosts.Count; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(hosts.Windows[i], WM_CLOSE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kHostAnswerMs, &result);
    }
}

}  // namespace vireska
