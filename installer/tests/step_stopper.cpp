/*
 * Runs a program with this process as its debugger and counts its calls of the given functions by
 * writing the breakpoint byte over each function's first byte in the program's memory.
 * InstallerSteps finds those functions in this process, and RunToStep uses the same addresses in
 * the program, after checking at the loader's first breakpoint that the code there is the same. At
 * each later hit, the original byte goes back, the call is rewound to its start and run for one
 * instruction under the trap flag, and then the breakpoint is set again. SteppedRun collects the
 * count, the trace, and whether the run stopped, exited or failed.
 */
#include "step_stopper.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "saver_harness.h"

namespace vireska::e2e {

namespace {

constexpr BYTE kBreak = 0xCC;  // the processor's breakpoint instruction
// Bit of EFlags that makes the processor raise EXCEPTION_SINGLE_STEP after the thread's next
// instruction.
constexpr DWORD kTrapFlag = 0x100;
// Exit code given to the program wherever this code ends it: at its step, on timeout, or when its
// libraries lie elsewhere.
constexpr UINT kStoppedExit = 0x5707;

// Loads the module here if it is not loaded yet; a missing module or export gives null, and
// InstallerSteps then drops that step.
const void* Function(const char* module, const char* name) {
    HMODULE m = GetModuleHandleA(module);
    if (!m) m = LoadLibraryA(module);
    return m ? reinterpret_cast<const void*>(GetProcAddress(m, name)) : nullptr;
}

// Returned by reference so that the caller can rewind the thread in place; the field's name
// differs between 32-bit and 64-bit contexts.
DWORD_PTR& InstructionPointer(CONTEXT& c) {
#ifdef _WIN64
    return c.Rip;
#else
    return c.Eip;
#endif
}

// The cache flush makes the processor run the new byte rather than the one it may have already
// read; either failure gives false.
bool WriteByte(HANDLE process, const void* at, BYTE value) {
    return WriteProcessMemory(process, const_cast<void*>(at), &value, 1, nullptr) &&
           FlushInstructionCache(process, at, 1);
}

}  // namespace

std::vector<Step> InstallerSteps() {
    const struct {
        const char* Module;
        const char* Name;
    } steps[] = {
        {"kernel32.dll", "CreateDirectoryW"}, {"kernel32.dll", "WriteFile"},          {"kernel32.dll", "MoveFileExW"},
        {"kernel32.dll", "DeleteFileW"},      {"kernel32.dll", "RemoveDirectoryW"},   {"kernel32.dll", "TerminateProcess"},
        {"advapi32.dll", "RegCreateKeyExW"},  {"advapi32.dll", "RegSetValueExW"},     {"advapi32.dll", "RegDeleteValueW"},
        {"advapi32.dll", "RegDeleteKeyW"},    {"advapi32.dll", "RegDeleteKeyExW"},    {"advapi32.dll", "CreateProcessAsUserW"},
        {"advapi32.dll", "CreateProcessWithTokenW"}, {"user32.dll", "SendMessageTimeoutA"},
    };
    std::vector<Step> found;
    for (const auto& s : steps) {
        const void* f = Function(s.Module, s.Name);
        // Two names that resolve to one address are kept once; a second entry would find the first
        // one's breakpoint byte in the program, fail the 16-byte comparison and fail the whole
        // run.
        if (f && std::none_of(found.begin(), found.end(), [f](const Step& known) { return known.Function == f; }))
            found.push_back(Step{f, s.Name});
    }
    return found;
}

SteppedRun RunToStep(const std::string& program, const std::string& arguments, const std::vector<Step>& steps,
                     int stopAt, DWORD ms) {
    SteppedRun run;
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Now and then, right after an earlier one, Wine fails to start a program
    // to be debugged (ERROR_INTERNAL_ERROR); it never ran, so it is started again.
    bool started = false;
    for (int attempt = 0; !started && attempt < 3; ++attempt)
        started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                                 nullptr, nullptr, &si, &pi);
    if (!started) {
        run.Failure = "not started: error " + std::to_string(GetLastError());
        return run;
    }
    // Handles of the program's threads by id, needed to read and set the context of whichever
    // thread hits a breakpoint.
    std::map<DWORD, HANDLE> threads{{pi.dwThreadId, pi.hThread}};
    std::map<const void*, BYTE> original;  // the first byte of each step's function, once set
    std::map<const void*, std::string> names;
    for (const Step& step : steps) names[step.Function] = step.Name;
    const void* toSetAgain = nullptr;      // a breakpoint lifted for one instruction
    const DWORD start = GetTickCount();
    for (bool ended = false; !ended;) {
        // Ending the program does not leave the loop: the loop still waits for its exit event, so
        // Failure is set and Exit is left empty.
        if (GetTickCount() - start > ms) {
            TerminateProcess(pi.hProcess, kStoppedExit);
            run.Failure = "it ran too long";
        }
        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, 20)) {
            PumpFor(0);  // the test's windows stay answering (the desktop a wallpaper asks)
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger receives these file handles and must close them itself, or the files
            // stay open.
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case CREATE_THREAD_DEBUG_EVENT:
            threads[event.dwThreadId] = event.u.CreateThread.hThread;
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            // A program ended at its step exits with kStoppedExit, which is not its own code, so
            // Exit is left empty.
            if (!run.Stopped) run.Exit = event.u.ExitProcess.dwExitCode;
            ended = true;
            break;
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_RECORD& e = event.u.Exception.ExceptionRecord;
            const auto set = original.find(e.ExceptionAddress);
            if (e.ExceptionCode == EXCEPTION_BREAKPOINT && original.empty()) {
                // The loader's own breakpoint: the program's libraries are
                // loaded, where they lie in this process too.
                for (const Step& step : steps) {
                    const void* f = step.Function;
                    // The same 16 bytes at the same address here and in the program are taken to
                    // mean that the library lies at the same place, which the breakpoint addresses
                    // depend on.
                    BYTE theirs[16], ours[16];
                    memcpy(ours, f, sizeof ours);
                    BYTE first = 0;
                    if (!ReadProcessMemory(pi.hProcess, f, theirs, sizeof theirs, nullptr) ||
                        memcmp(theirs, ours, sizeof ours) != 0 || !ReadProcessMemory(pi.hProcess, f, &first, 1, nullptr) ||
                        !WriteByte(pi.hProcess, f, kBreak)) {
                        run.Failure = "a system library lies elsewhere in the program";
                        TerminateProcess(pi.hProcess, kStoppedExit);
                        // This leaves only the loop over the steps; the event is still continued,
                        // and the exit event then ends the run.
                        break;
                    }
                    original[f] = first;
                }
            } else if (e.ExceptionCode == EXCEPTION_BREAKPOINT && set != original.end()) {
                // Names are joined with spaces in the order the calls began, e.g.
                // "CreateDirectoryW WriteFile".
                run.Trace += (run.Trace.empty() ? "" : " ") + names[set->first];
                // The count rises before the comparison, so stopAt 1 ends the program at its first
                // call, and stopAt 0 is never reached.
                if (++run.Steps == stopAt) {
                    run.Stopped = true;
                    TerminateProcess(pi.hProcess, kStoppedExit);
                    break;
                }
                // On with the call: its first instruction, then the breakpoint again.
                CONTEXT c{};
                c.ContextFlags = CONTEXT_CONTROL;
                HANDLE thread = threads[event.dwThreadId];
                // The original byte goes back and the instruction pointer is set to the function's
                // start, the address that raised the breakpoint, so the call runs from its real
                // first instruction.
                WriteByte(pi.hProcess, set->first, set->second);
                GetThreadContext(thread, &c);
                InstructionPointer(c) = reinterpret_cast<DWORD_PTR>(set->first);
                c.EFlags |= kTrapFlag;
                SetThreadContext(thread, &c);
                toSetAgain = set->first;
            } else if (e.ExceptionCode == EXCEPTION_SINGLE_STEP && toSetAgain) {
                WriteByte(pi.hProcess, toSetAgain, kBreak);
                toSetAgain = nullptr;
            } else {
                // Exceptions not raised by these breakpoints go back to the program unhandled, so
                // that its own handlers deal with them.
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        }
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

}  // namespace vireska::e2e
