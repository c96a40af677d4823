/*
 * Queues settings-file writes and makes them in order on one worker thread that starts with the
 * first Add. Add pushes a job under Lock and signals the auto-reset Wake event. The worker takes
 * the whole queue at once, opens the file for writing once for that batch and runs each job. Stop
 * sets Ending, after which Add ignores new jobs, wakes the worker and waits for it to return. With
 * dropQueued it first clears the queue and sets Cancel, which ends a wait for the file and skips
 * the batch.
 */
#include "settings_writes.h"

#include "open_settings_file.h"

namespace vireska {

SettingsWrites::SettingsWrites(std::string iniPath) : IniPath(std::move(iniPath)) {
    InitializeCriticalSection(&Lock);
}

SettingsWrites::~SettingsWrites() {
    Drop();
    DeleteCriticalSection(&Lock);
    if (Wake) CloseHandle(Wake);
    if (Cancel) CloseHandle(Cancel);
}

void SettingsWrites::Add(Job job) {
    EnterCriticalSection(&Lock);
    if (Ending) {
        LeaveCriticalSection(&Lock);
        return;
    }
    // If the thread cannot be made, Thread stays null, so each later Add tries again and meanwhile
    // writes on the caller's thread.
    if (!Thread) Thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    const bool threaded = Thread != nullptr;
    if (threaded) Queued.push_back(std::move(job));
    LeaveCriticalSection(&Lock);
    if (threaded) {
        SetEvent(Wake);
        return;
    }
    // Without a thread of its own, the write is made here, as any routine of the program makes it.
    OpenSettingsFile file(IniPath, OpenSettingsFile::Use::Write);
    job(file.Service(), file.Path());
}

void SettingsWrites::Finish(Job last) {
    if (last) Add(std::move(last));
    Stop(false);
}

void SettingsWrites::Drop() { Stop(true); }

void SettingsWrites::Stop(bool dropQueued) {
    EnterCriticalSection(&Lock);
    Ending = true;
    if (dropQueued) Queued.clear();
    // Taking the handle and nulling it under the lock makes a second Stop, such as the
    // destructor's Drop after Finish, return at once.
    const HANDLE thread = Thread;
    Thread = nullptr;
    LeaveCriticalSection(&Lock);
    if (!thread) return;
    if (dropQueued) SetEvent(Cancel);
    SetEvent(Wake);
    // The windows of this thread answer and repaint meanwhile.
    WaitAnswering(thread, INFINITE);
    CloseHandle(thread);
}

DWORD WINAPI SettingsWrites::Run(void* param) {
    auto& self = *static_cast<SettingsWrites*>(param);
    for (;;) {
        WaitForSingleObject(self.Wake, INFINITE);
        for (;;) {
            std::deque<Job> jobs;
            EnterCriticalSection(&self.Lock);
            // Jobs added while a batch is written land in the emptied queue and are taken on the
            // next inner pass. The worker returns only when the queue is empty and Ending is set.
            jobs.swap(self.Queued);
            const bool ending = self.Ending;
            LeaveCriticalSection(&self.Lock);
            if (jobs.empty()) {
                if (ending) return 0;
                break;
            }
            // A writer's time for a holder; dropped meanwhile, nothing is written.
            OpenSettingsFile file(self.IniPath, OpenSettingsFile::Use::Write, OpenSettingsFile::kWriterWaitMs, self.Cancel);
            // Cancel is checked again after the open, because Drop may come while the file was
            // being waited for.
            if (WaitForSingleObject(self.Cancel, 0) == WAIT_OBJECT_0) return 0;
            for (Job& job : jobs) job(file.Service(), file.Path());
        }
    }
}

}  // namespace vireska
