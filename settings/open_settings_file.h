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
    OpenSettingsFile(std::string path, Use use);
    ~OpenSettingsFile();
    OpenSettingsFile(const OpenSettingsFile&) = delete;
    OpenSettingsFile& operator=(const OpenSettingsFile&) = delete;

    Profile& Service() { return Copy; }
    const std::string& Path() const { return FilePath; }

private:
    std::string FilePath;
    void* Mutex = nullptr;
    bool Owned = false;
    std::string UserFolder;  // the local application data folder; empty for an elevated process
    Win32Profile Base;
    PlatformFileOps Files;
    UserCopyProfile Copy;
};

}  // namespace vireska
