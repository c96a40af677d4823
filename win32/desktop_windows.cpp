#include "desktop_windows.h"

#include "window_messages.h"

namespace vireska {

namespace {

// The shell's window classes.
constexpr char kDesktopClass[] = "Progman";
constexpr char kWorkerClass[] = "WorkerW";
constexpr char kViewClass[] = "SHELLDLL_DefView";
constexpr char kTaskbarClass[] = "Shell_TrayWnd";
constexpr char kSecondaryTaskbarClass[] = "Shell_SecondaryTrayWnd";

constexpr UINT kShellAnswerMs = 1000;

bool HasClass(HWND w, const char* name) {
    char cls[32] = {};  // longer than any of the shell's classes
    GetClassNameA(w, cls, sizeof cls);
    return lstrcmpA(cls, name) == 0;
}

HWND ShellDesktop() { return FindWindowA(kDesktopClass, nullptr); }

HWND ViewIn(HWND parent) { return FindWindowExA(parent, nullptr, kViewClass, nullptr); }

BOOL CALLBACK FindViewHolder(HWND top, LPARAM found) {
    if (!HasClass(top, kWorkerClass) || !ViewIn(top)) return TRUE;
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
    HWND progman = ShellDesktop();
    if (progman && ViewIn(progman)) return FindWindowExA(progman, nullptr, kWorkerClass, nullptr);  // 24H2 on
    HWND holder = ViewHolder();
    if (!holder) return nullptr;
    // Windows 10 and 11 before 24H2: the empty one right behind the holder.
    // (Walked in z-order rather than with FindWindowEx from the holder, which
    // Wine answers only for child windows.)
    HWND behind = GetWindow(holder, GW_HWNDNEXT);
    while (behind && !HasClass(behind, kWorkerClass)) behind = GetWindow(behind, GW_HWNDNEXT);
    return behind && !ViewIn(behind) ? behind : nullptr;
}

void AskForRoomBehindIcons(HWND progman, WPARAM wp, LPARAM lp) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(progman, WM_MAKE_ROOM_BEHIND_ICONS, wp, lp, SMTO_NORMAL | SMTO_ABORTIFHUNG, kShellAnswerMs, &result);
}

}  // namespace

HWND DesktopIconList() {
    HWND progman = ShellDesktop();
    HWND view = progman ? ViewIn(progman) : nullptr;
    if (!view) {
        HWND holder = ViewHolder();
        view = holder ? ViewIn(holder) : nullptr;
    }
    return view ? GetWindow(view, GW_CHILD) : nullptr;
}

HWND WallpaperParent() {
    if (HWND progman = ShellDesktop()) {
        // The two forms of the message that programs send; shells answer either.
        AskForRoomBehindIcons(progman, 0xD, 0x1);
        if (HWND behind = BehindIcons()) return behind;
        AskForRoomBehindIcons(progman, 0, 0);
    }
    if (HWND behind = BehindIcons()) return behind;
    return DesktopIconList();
}

namespace {

struct PlaceVisit {
    void (*Visit)(HWND, LPARAM);
    LPARAM Context;
};

BOOL CALLBACK VisitTopLevelWorker(HWND top, LPARAM visit) {
    const auto* v = reinterpret_cast<const PlaceVisit*>(visit);
    if (HasClass(top, kWorkerClass)) v->Visit(top, v->Context);
    return TRUE;
}

}  // namespace

void EnumWallpaperPlaces(void (*visit)(HWND place, LPARAM context), LPARAM context) {
    PlaceVisit v{visit, context};
    EnumWindows(VisitTopLevelWorker, reinterpret_cast<LPARAM>(&v));
    if (HWND progman = ShellDesktop())
        for (HWND w = nullptr; (w = FindWindowExA(progman, w, kWorkerClass, nullptr)) != nullptr;) visit(w, context);
    if (HWND icons = DesktopIconList()) visit(icons, context);
}

bool IsShellWindow(HWND w) {
    static constexpr const char* kShellClasses[] = {kDesktopClass, kWorkerClass, kTaskbarClass, kSecondaryTaskbarClass};
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    for (const char* shell : kShellClasses)
        if (lstrcmpA(cls, shell) == 0) return true;
    return false;
}

}  // namespace vireska
