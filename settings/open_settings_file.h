// The settings file as the program's routines use it on Windows: opened for
// one routine with the program's lock held, through the platform's profile
// service and the per-user copy for users who may not write the Windows
// directory. The program reaches the file in no other way.
//
// The per-user copy lies in the user's own folder, where any program of the
// user may put anything. A process with more than a standard user's rights
// (elevated, or of high or system integrity) therefore never reads or writes
// it: it uses the file in the Windows directory alone, as Windows' own rule
// for such programs is.
#pragma once
#include <string>

#include "profile.h"
#include "user_copy_profile.h"
#include "win32_profile.h"

namespace vireska {

// The platform's service rewrites the whole file from the copy it read, so
// two processes writing at once (a saver storing its position while the
// dialog's OK writes every key) lose each other's keys or tear the file. Each
// routine of the program that reads or writes the file opens it here for its
// whole duration, and never while a message box is up; the processes take
// turns through the named mutex "VireskaSettingsFileMutex".
//
// Every process of the program in the session may take its turn, whatever
// its user or elevation. A holder that does not let go in time is taken to
// hang, and so is a lock that this process cannot open at all (an older
// release, run elevated, made it with rights that leave this process out):
// the routine goes on without the lock, a reader after a second (it changes
// nothing, and a start should not wait), a writer after ten. While it waits,
// the thread answers the messages that other threads send to its windows and
// repaints them, so its windows neither hang nor freeze on the screen;
// nothing else of the thread runs meanwhile.
class OpenSettingsFile {
public:
    enum class Use { Read, Write };
    // How long a holder is waited for before it is taken to hang.
    static constexpr unsigned long kReaderWaitMs = 1000, kWriterWaitMs = 10000;
    OpenSettingsFile(std::string path, Use use);
    // Waits for the lock at most `waitMs` (0: takes it only if it is free
    // now), or until `cancel` (an event) is set; the file is this routine's
    // only while Held(): a routine that may not go on without the lock
    // looks first.
    OpenSettingsFile(std::string path, Use use, unsigned long waitMs, void* cancel = nullptr);
    ~OpenSettingsFile();
    OpenSettingsFile(const OpenSettingsFile&) = delete;
    OpenSettingsFile& operator=(const OpenSettingsFile&) = delete;

    Profile& Service() { return Copy; }
    const std::string& Path() const { return FilePath; }
    // Whether this routine holds the program's lock.
    bool Held() const { return Owned; }

private:
    void Take(unsigned long waitMs, void* cancel);

    std::string FilePath;
    void* Mutex = nullptr;
    bool Owned = false;
    std::string UserFolder;  // the local application data folder; empty for an elevated process
    Win32Profile Base;
    PlatformFileOps Files;
    UserCopyProfile Copy;
};

// Waits for `object` (or, without one, only lets the time pass) for at most
// `ms`, or until `cancel` is set, answering the messages that other threads
// send to this thread's windows and painting them meanwhile. WAIT_OBJECT_0
// or WAIT_ABANDONED: the object is signalled (a mutex: this thread's).
unsigned long WaitAnswering(void* object, unsigned long ms, void* cancel = nullptr);

}  // namespace vireska
