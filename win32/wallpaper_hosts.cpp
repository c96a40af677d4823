#include "wallpaper_hosts.h"

#include "desktop_windows.h"
#include "window_names.h"

namespace vireska {

namespace {

constexpr UINT kHostAnswerMs = 2000;

bool IsWorkerW(HWND w) {
    char cls[16];
    return GetClassNameA(w, cls, sizeof cls) > 0 && lstrcmpA(cls, "WorkerW") == 0;
}

// The hosts among the children of `parent`, wherever they stand among them;
// other windows that happen to stand there are left alone.
void AddHostsIn(HWND parent, WallpaperHosts& hosts) {
    HWND host = nullptr;
    while (hosts.Count < WallpaperHosts::kMost &&
           (host = FindWindowExA(parent, host, kHostClass, kHostTitle)) != nullptr)
        hosts.Windows[hosts.Count++] = host;
}

BOOL CALLBACK AddHostsInWorkerW(HWND top, LPARAM hosts) {
    if (IsWorkerW(top)) AddHostsIn(top, *reinterpret_cast<WallpaperHosts*>(hosts));
    return TRUE;
}

}  // namespace

WallpaperHosts FindWallpaperHosts() {
    WallpaperHosts hosts;
    hosts.Count = 0;
    EnumWindows(AddHostsInWorkerW, reinterpret_cast<LPARAM>(&hosts));
    if (HWND progman = FindWindowA("Progman", nullptr)) {
        for (HWND w = nullptr; (w = FindWindowExA(progman, w, "WorkerW", nullptr)) != nullptr;) AddHostsIn(w, hosts);
    }
    if (HWND icons = DesktopIconList()) AddHostsIn(icons, hosts);
    return hosts;
}

void CloseWallpaperHosts(const WallpaperHosts& hosts) {
    for (int i = 0; i < hosts.Count; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(hosts.Windows[i], WM_CLOSE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kHostAnswerMs, &result);
    }
}

}  // namespace vireska
