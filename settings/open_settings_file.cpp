#include "open_settings_file.h"

#include <windows.h>
#include <sddl.h>

#include "elevation.h"

namespace vireska {

namespace {

constexpr char kSettingsFileMutex[] = "VireskaSettingsFileMutex";
// How often a lock that could not be opened is asked for again.
constexpr DWORD kReopenMs = 50;

// Taking turns needs no more than waiting for the lock and releasing it.
constexpr DWORD kTurnAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;
// Whoever makes the lock, every process of the program in the session must
// be able to take its turn: an elevated one (the installer starts the
// wallpaper, an administrator's credentials may elevate the dialog) would
// otherwise give the lock its own default rights, which let only
// administrators and the system in, and a standard user's process could not
// open it. The name lives in the session's own namespace, so "everyone" is
// every process of this session, whatever its user or elevation; all it gets
// is to wait and to release. The low label keeps out no process that runs at
// low integrity or above (an elevated maker's own, high label would do no
// harm either: waiting and releasing are no write access to a mutex).
constexpr char kLockRights[] = "D:(A;;0x00100001;;;WD)S:(ML;;NW;;;LW)";

// The program's lock, made or opened asking only for what taking turns
// needs; 0 when it cannot be had (another program holds the name, or an
// older release made the lock with rights that leave this process out).
HANDLE OpenLock() {
    PSECURITY_DESCRIPTOR rights = nullptr;
    // A system that keeps no rights (the Windows 95 family) makes it without.
    const bool made = ConvertStringSecurityDescriptorToSecurityDescriptorA(kLockRights, SDDL_REVISION_1, &rights, nullptr);
    SECURITY_ATTRIBUTES sa{sizeof sa, rights, FALSE};
    HANDLE lock = CreateMutexExA(made ? &sa : nullptr, kSettingsFileMutex, 0, kTurnAccess);
    if (made) LocalFree(rights);
    return lock;
}

}  // namespace

DWORD WaitAnswering(HANDLE mutex, DWORD ms, HANDLE cancel) {
    HANDLE waited[2];
    DWORD count = 0;
    if (mutex) waited[count++] = mutex;
    if (cancel) waited[count++] = cancel;
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD passed = GetTickCount() - start;
        const DWORD wait =
            MsgWaitForMultipleObjects(count, waited, FALSE, passed >= ms ? 0 : ms - passed, QS_SENDMESSAGE | QS_PAINT);
        if (mutex && (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED_0)) return wait == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_ABANDONED;
        if (wait != WAIT_OBJECT_0 + count) return WAIT_TIMEOUT;  // cancelled, timed out or failed
        // Sent messages are answered by looking at the queue; paint is all that is taken from it.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (GetTickCount() - start >= ms) return mutex ? WaitForSingleObject(mutex, 0) : WAIT_TIMEOUT;
    }
}

OpenSettingsFile::OpenSettingsFile(std::string path, Use use)
    : OpenSettingsFile(std::move(path), use, use == Use::Read ? kReaderWaitMs : kWriterWaitMs) {}

OpenSettingsFile::OpenSettingsFile(std::string path, Use use, unsigned long waitMs, void* cancel)
    : FilePath(std::move(path)),
      UserFolder(RunsElevated() ? std::string() : LocalApplicationData()),
      Files(UserFolder),
      Copy(Base, Files, UserFolder.empty() ? std::string() : UserFolder + "\\VirtualStore", use == Use::Write) {
    Take(waitMs, cancel);
}

void OpenSettingsFile::Take(unsigned long ms, void* cancel) {
    const DWORD start = GetTickCount();
    // A lock that cannot be opened is held by somebody all the same: it is
    // waited for as a busy one, and asked for again, within the same time.
    while (!(Mutex = OpenLock())) {
        const DWORD passed = GetTickCount() - start;
        if (passed >= ms || (cancel && WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0)) return;
        WaitAnswering(nullptr, ms - passed < kReopenMs ? ms - passed : kReopenMs, cancel);
    }
    const DWORD passed = GetTickCount() - start;
    const DWORD wait = WaitAnswering(Mutex, passed >= ms ? 0 : ms - passed, cancel);
    Owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;  // an abandoned holder left the file as it was
}

OpenSettingsFile::~OpenSettingsFile() {
    if (!Mutex) return;
    if (Owned) ReleaseMutex(Mutex);
    CloseHandle(Mutex);
}

}  // namespace vireska
