// The installer's command line, read into what it is asked to do. No library
// at all, so that the installer, which links no runtime, and a native unit
// test share it.
#pragma once

namespace vireska {

enum class InstallerTask {
    Install,
    Uninstall,      // /uninstall
    ShowUsage,      // /?
    UnknownSwitch,  // anything else; it wins over every other switch
};

struct InstallerSwitches {
    InstallerTask Task = InstallerTask::Install;
    bool Silent = false;  // /S: no question and no message box; the exit code tells
};

// `commandLine` as the system hands it over: the program's path (quoted or
// not), then the switches, each with "/" or "-", in any case and any order.
InstallerSwitches ReadInstallerSwitches(const char* commandLine);

}  // namespace vireska
