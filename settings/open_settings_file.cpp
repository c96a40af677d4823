#include "open_settings_file.h"

#include <windows.h>

namespace vireska {

namespace {

constexpr char kSettingsFileMutex[] = "VireskaSettingsFileMutex";
// How long a holder is waited for before it is taken to hang.
constexpr DWORD kReaderWaitMs = 1000;
constexpr DWORD kWriterWaitMs = 10000;

// Waits for `mutex` for at most `ms`, answering the messages sent to this
// thread's windows and painting them meanwhile.
DWORD WaitAnswering(HANDLE mutex, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD passed = GetTickCount() - start;
        const DWORD wait =
            MsgWaitForMultipleObjects(1, &mutex, FALSE, passed >= ms ? 0 : ms - passed, QS_SENDMESSAGE | QS_PAINT);
        if (wait != WAIT_OBJECT_0 + 1) return wait;
        // Sent messages are answered by looking at the queue; paint is all that is taken from it.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (GetTickCount() - start >= ms) return WaitForSingleObject(mutex, 0);
    }
}

}  // namespace

OpenSettingsFile::OpenSettingsFile(std::string path, Use use)
    : FilePath(std::move(path)), Copy(Base, Files, UserStoreRoot()) {
    Mutex = CreateMutexA(nullptr, FALSE, kSettingsFileMutex);
    if (!Mutex) return;
    const DWORD wait = WaitAnswering(Mutex, use == Use::Read ? kReaderWaitMs : kWriterWaitMs);
    Owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;  // an abandoned holder left the file as it was
}

OpenSettingsFile::~OpenSettingsFile() {
    if (!Mutex) return;
    if (Owned) ReleaseMutex(Mutex);
    CloseHandle(Mutex);
}

}  // namespace vireska
