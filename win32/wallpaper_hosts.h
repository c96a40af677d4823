// The running wallpaper's windows, found and closed as "Terminate" does. It
// calls the platform and nothing else (no runtime, no exceptions), so the
// installer, which links no runtime, ends a running wallpaper the same way.
#pragma once
#include <windows.h>

namespace vireska {

// The wallpaper host windows in the desktop: in every "WorkerW" a wallpaper
// may live in behind the icons, and in the icon list. A desktop holds one,
// two for a moment while "on Desktop" replaces one; more than kMost are not
// looked for.
struct WallpaperHosts {
    static constexpr int kMost = 16;
    HWND Windows[kMost];
    int Count;
};
WallpaperHosts FindWallpaperHosts();

// Sends each host WM_CLOSE, on which its process ends. A host that does not
// answer (hung, or its process stopped) is given up on after two seconds.
void CloseWallpaperHosts(const WallpaperHosts& hosts);

}  // namespace vireska
