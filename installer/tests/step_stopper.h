// Runs a program with the test as its debugger and ends it at a chosen step
// of its work, as a deployment tool's time limit, a power cut or a user
// would: a step is a call of one of the given functions of the system's
// libraries (a file written, renamed or deleted, a registry value written,
// a window asked to close, a program started). The program is ended the
// moment it calls, before the call does anything.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace vireska::e2e {

// The system functions whose calls are the steps of the installer's work.
struct Step {
    const void* Function;
    std::string Name;
};
std::vector<Step> InstallerSteps();

struct SteppedRun {
    int Steps = 0;                // how many steps it began (the one it was stopped at included)
    bool Stopped = false;         // it was ended at step `stopAt`
    std::optional<DWORD> Exit;    // its exit code, where it ended by itself
    std::string Failure;          // what kept the run from being watched, if anything
    std::string Trace;            // the steps' names, in the order it began them
};

// Runs `program` with `arguments` and ends it at step `stopAt` (0: never),
// pumping this thread's messages meanwhile; gives up after `ms`.
SteppedRun RunToStep(const std::string& program, const std::string& arguments, const std::vector<Step>& steps,
                     int stopAt, DWORD ms);

}  // namespace vireska::e2e
