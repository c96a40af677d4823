/*
 * Checks ReadInstallerSwitches on whole command lines, each with the program's name or quoted path
 * first, against the task and silent flag expected. The table covers switches starting with "/" or
 * "-", in any case, in any order, repeated, or with spaces and tabs around them. "/?" takes
 * precedence over "/uninstall", and /S still counts alongside it. Any unknown switch turns the
 * task into UnknownSwitch, though an /S given in the same line can still leave Silent set.
 */
#include <gtest/gtest.h>

#include "switches.h"

namespace vireska {
namespace {

// A switch in quotes still counts, but two switches inside one pair of quotes, an empty quoted
// argument, switches without a space between them, or a doubled prefix are each one unknown
// switch.
TEST(InstallerSwitches, AreReadInEitherFormAnyCaseAndAnyOrder) {
    using T = InstallerTask;
    // The line is the one the process would receive from the system, with the program included, so
    // the reader has to skip the first argument.
    struct Case {
        const char* line;
        InstallerTask task;
        bool silent;
    } cases[] = {
        {"installer.exe", T::Install, false},
        {"\"C:\\Down loads\\vireska\\installer.exe\"", T::Install, false},
        {"\"C:\\Down loads\\installer.exe\" /S", T::Install, true},
        {"installer.exe -s", T::Install, true},
        {"  installer.exe\t/s  ", T::Install, true},
        {"installer.exe /S /S", T::Install, true},
        {"installer.exe \"/S\"", T::Install, true},
        {"installer.exe /uninstall", T::Uninstall, false},
        {"installer.exe -UNINSTALL", T::Uninstall, false},
        {"\"C:\\Program Files\\Vireska\\uninstall.exe\" /uninstall /S", T::Uninstall, true},
        {"installer.exe /s /Uninstall", T::Uninstall, true},
        {"installer.exe -uninstall\t-S", T::Uninstall, true},
        {"installer.exe /?", T::ShowUsage, false},
        {"installer.exe -?", T::ShowUsage, false},
        {"installer.exe /uninstall /?", T::ShowUsage, false},
        {"installer.exe /? /S", T::ShowUsage, true},
        // Anything else is not guessed at.
        {"installer.exe /x", T::UnknownSwitch, false},
        {"installer.exe S", T::UnknownSwitch, false},
        {"installer.exe /", T::UnknownSwitch, false},
        {"installer.exe //S", T::UnknownSwitch, false},
        {"installer.exe /silent", T::UnknownSwitch, false},
        {"installer.exe /uninstal", T::UnknownSwitch, false},
        {"installer.exe /uninstalls", T::UnknownSwitch, false},
        {"installer.exe /S/uninstall", T::UnknownSwitch, false},
        {"installer.exe \"\"", T::UnknownSwitch, false},
        {"installer.exe \"/S /uninstall\"", T::UnknownSwitch, false},
        {"installer.exe /uninstall /S /q", T::UnknownSwitch, true},
        {"installer.exe /? /x", T::UnknownSwitch, false},
    };
    // The line is named in each failure, so that a failing row of the table can be found.
    for (const Case& c : cases) {
        const InstallerSwitches read = ReadInstallerSwitches(c.line);
        EXPECT_EQ(read.Task, c.task) << c.line;
        EXPECT_EQ(read.Silent, c.silent) << c.line;
    }
}

}  // namespace
}  // namespace vireska
