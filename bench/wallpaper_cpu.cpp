// What the wallpaper costs while nobody can see it: the CPU time of the real
// wallpaper process at msDelay 0 over three spans of the same length in one
// run, the desktop uncovered, covered by a window of another process over
// every monitor, and uncovered again.
//
// Run by hand: wine vireska-wallpaper-cpu.exe path\to\vireska.scr [seconds]
//
// The saver runs as a copy with a settings file of its own (SaverCopy), so
// the user's settings stay as they are. Where no shell's desktop is found (Wine has none), the tool makes the
// desktop's windows itself, as the tests do, over the whole desk. The cover
// is this program again, holding a topmost window over every monitor, as the
// tests' covers are.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "desktop_windows.h"
#include "saver_copy.h"
#include "saver_harness.h"
#include "settings_file.h"
#include "wallpaper_hosts.h"

namespace {

using namespace vireska;
using e2e::Cover;
using e2e::PumpFor;
using e2e::SaverProcess;
using e2e::TestDesktop;
using bench::ShownWallpaper;
using bench::VirtualDesk;
using e2e::WaitUntil;

// A process's CPU time so far, as the sum of its threads' (Wine answers a
// process's own times only to that process; any thread's it reads for anyone).
double CpuMs(DWORD process) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    double sum = 0;
    THREADENTRY32 t{};
    t.dwSize = sizeof t;
    for (BOOL more = Thread32First(snapshot, &t); more; more = Thread32Next(snapshot, &t)) {
        if (t.th32OwnerProcessID != process) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, t.th32ThreadID);
        if (!thread) continue;
        FILETIME c, e, k, u;
        if (GetThreadTimes(thread, &c, &e, &k, &u))
            sum += (static_cast<double>((static_cast<ULONGLONG>(k.dwHighDateTime) << 32) | k.dwLowDateTime) +
                    static_cast<double>((static_cast<ULONGLONG>(u.dwHighDateTime) << 32) | u.dwLowDateTime)) / 1e4;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> covered = e2e::RunAsCover(argc, argv)) return *covered;
    if (argc < 2) {
        std::fprintf(stderr, "usage: vireska-wallpaper-cpu path\\to\\vireska.scr [seconds]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 6.0;
    const DWORD spanMs = static_cast<DWORD>(seconds * 1000);

    const bench::SaverCopy copy(argv[1]);
    if (copy.Error()) {
        std::fprintf(stderr, "%s\n", copy.Error()->c_str());
        return 1;
    }
    if (const auto error = copy.WriteSettings([](SettingValues& v) { v[kMsDelay] = 0; })) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }

    int result = 1;
    std::optional<TestDesktop> desktop;
    if (!DesktopIconList()) desktop.emplace(e2e::DesktopShape::Older, false, VirtualDesk());
    SaverProcess wallpaper("-r", copy.Program);
    if (!wallpaper.Started() || !WaitUntil([&] { return ShownWallpaper(copy.Program) != nullptr; }, 15000)) {
        std::fprintf(stderr, "the wallpaper did not show\n");
    } else {
        PumpFor(1000);  // past the start
        const auto span = [&] {
            const double before = CpuMs(wallpaper.Id());
            PumpFor(spanMs);
            return CpuMs(wallpaper.Id()) - before;
        };
        const double uncovered = span();
        std::optional<Cover> cover(std::in_place, "popup", VirtualDesk());
        const bool covering = WaitUntil([&] { return cover->Shows(); }, 10000);
        PumpFor(1000);  // the wallpaper's look at what hides the desktop
        const double covered = covering ? span() : -1;
        cover.reset();  // its window goes with it
        PumpFor(1000);
        const double again = span();
        if (covering) {
            const RECT d = VirtualDesk();
            std::printf("wallpaper at msDelay 0, desk %ldx%ld, %.1f s each span\n", d.right - d.left,
                        d.bottom - d.top, seconds);
            std::printf("%-44s %10s %12s\n", "span", "CPU ms", "of a core");
            std::printf("%-44s %10.0f %11.1f%%\n", "uncovered", uncovered, uncovered / spanMs * 100);
            std::printf("%-44s %10.0f %11.1f%%\n", "covered by another process's window", covered,
                        covered / spanMs * 100);
            std::printf("%-44s %10.0f %11.1f%%\n", "uncovered again", again, again / spanMs * 100);
            std::printf("covered / uncovered: %.2f%%\n", covered / uncovered * 100);
            result = 0;
        } else {
            std::fprintf(stderr, "the cover did not show\n");
        }
        // The wallpaper ends as "Terminate" ends it.
        bench::TerminateWallpapers(copy.Program);
    }
    if (wallpaper.Started()) {
        const std::optional<DWORD> code = wallpaper.WaitExit(10000);
        if (!code) {
            std::fprintf(stderr, "the wallpaper did not end when asked\n");
            result = 1;
        } else if (*code != 0) {
            std::fprintf(stderr, "the wallpaper ended with code %lu\n", *code);
            result = 1;
        }
    }  // one that did not end is ended when `wallpaper` goes
    return result;
}
