#include "desktop_windows.h"

namespace vireska {

namespace {

// The shell's message that makes room for a window behind the icons.
constexpr UINT kMakeRoomBehindIcons = 0x052C;
constexpr UINT kShellAnswerMs = 1000;

bool HasClass(HWND w, const char* name) {
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    return lstrcmpA(cls, name) == 0;
}

HWND ViewIn(HWND parent) { return FindWindowExA(parent, nullptr, "SHELLDLL_DefView", nullptr); }

BOOL CALLBACK FindViewHolder(HWND top, LPARAM found) {
    if (!HasClass(top, "WorkerW") || !ViewIn(top)) return TRUE;
    *reinterpret_cast<HWND*>(found) = top;
    return FALSE;
}

// The top-level "WorkerW" that holds the view, once the desktop has been re-parented.
HWND ViewHolder() {
    HWND holder = nullptr;
    EnumWindows(FindViewHolder, reinterpret_cast<LPARAM>(&holder));
    return holder;
}

// The "WorkerW" behind the icons in the tree as it stands, or 0.
HWND BehindIcons() {
    HWND progman = FindWindowA("Progman", nullptr);
    if (progman && ViewIn(progman)) return FindWindowExA(progman, nullptr, "WorkerW", nullptr);  // 24H2 on
    HWND holder = ViewHolder();
    if (!holder) return nullptr;
    // Windows 10 and 11 before 24H2: the empty one right behind the holder.
    // (Walked in z-order rather than with FindWindowEx from the holder, which
    // Wine answers only for child windows.)
    HWND behind = GetWindow(holder, GW_HWNDNEXT);
    while (behind && !HasClass(behind, "WorkerW")) behind = GetWindow(behind, GW_HWNDNEXT);
    return behind && !ViewIn(behind) ? behind : nullptr;
}

void AskForRoomBehindIcons(HWND progman, WPARAM wp, LPARAM lp) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(progman, kMakeRoomBehindIcons, wp, lp, SMTO_NORMAL | SMTO_ABORTIFHUNG, kShellAnswerMs, &result);
}

}  // namespace

HWND DesktopIconList() {
    HWND progman = FindWindowA("Progman", nullptr);
    HWND view = progman ? ViewIn(progman) : nullptr;
    if (!view) {
        HWND holder = ViewHolder();
        view = holder ? ViewIn(holder) : nullptr;
    }
    return view ? GetWindow(view, GW_CHILD) : nullptr;
}

HWND WallpaperParent() {
    if (HWND progman = FindWindowA("Progman", nullptr)) {
        // The two forms of the message that programs send; shells answer either.
        AskForRoomBehindIcons(progman, 0xD, 0x1);
        if (HWND behind = BehindIcons()) return behind;
        AskForRoomBehindIcons(progman, 0, 0);
    }
    if (HWND behind = BehindIcons()) return behind;
    return DesktopIconList();
}

}  // namespace vireska
