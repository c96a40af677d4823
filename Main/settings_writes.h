// The settings file's writes of a running saver or wallpaper, made in order
// on a thread of their own once the file is free: the windows' thread never
// waits for another process of the program to finish with the file, so the
// picture goes on and every key is heard meanwhile.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <string>

#include "profile.h"

namespace vireska {

class SettingsWrites {
public:
    // A write, made with the file held.
    using Job = std::function<void(Profile& profile, const std::string& path)>;

    explicit SettingsWrites(std::string iniPath);
    // As Drop.
    ~SettingsWrites();
    SettingsWrites(const SettingsWrites&) = delete;
    SettingsWrites& operator=(const SettingsWrites&) = delete;

    // Queues `job` after the others; returns at once.
    void Add(Job job);
    // Queues `last` and waits until every queued write is made (the file
    // free, or its holder taken to hang, as any writer of the program takes
    // it); this thread's windows answer and repaint meanwhile.
    void Finish(Job last);
    // The writes not yet begun are dropped; one being made is finished first.
    void Drop();

private:
    static DWORD WINAPI Run(void* self);
    void Stop(bool dropQueued);

    std::string IniPath;
    CRITICAL_SECTION Lock;
    std::deque<Job> Queued;
    bool Ending = false;
    HANDLE Wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE Cancel = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // set: a wait for the file ends at once
    HANDLE Thread = nullptr;
};

}  // namespace vireska
