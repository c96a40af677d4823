// What the drawing costs the whole machine (this program, the saver, the
// wine server or the system's own services, the display server), at the
// default settings (msDelay 5): the machine's busy time over spans of the same
// length, each with the steps a second drawn in it, in rounds over:
//   - the machine with nothing drawn (what it does anyway);
//   - the pacing floor: the drawing thread's loop asking for steps that draw
//     nothing, one step at a time and the steps of each frame together;
//   - the same steps drawn, on a window over each monitor as the saver's, one
//     step at a time (the pacing before frames) and a frame's steps together;
//   - the real saver ("/s") and the real wallpaper ("-r") of the given
//     vireska.scr, as they ship.
// The saver's steps are counted from the resume position it stores when a key
// ends it; the wallpaper stores none, so its steps a second are taken as the
// saver's of the same round (the same pacing, the same rosettes).
//
// Run by hand: wine vireska-machine-cpu.exe path\to\vireska.scr [seconds] [rounds]
//
// The saver runs as a copy with a settings file of its own (SaverCopy), so
// the user's settings stay as they are. Where no shell's desktop is found (Wine has
// none), the bench makes the desktop's windows itself, as the tests do.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desk_monitors.h"
#include "desktop_windows.h"
#include "gdi_canvas.h"
#include "open_settings_file.h"
#include "pattern.h"
#include "saver_copy.h"
#include "saver_harness.h"
#include "saver_thread.h"
#include "soft_canvas.h"
#include "wallpaper_hosts.h"
#include "window_names.h"

namespace {

using namespace vireska;
using e2e::SaverProcess;
using e2e::TestDesktop;
using e2e::WaitUntil;

constexpr int32_t kFirstStep = 100000;

double Ms(const FILETIME& f) {
    return static_cast<double>((static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4;
}

// The machine's busy time so far, over all its processors, in milliseconds
// (the kernel's time includes the idle time).
double MachineBusyMs() {
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return -1;
    return Ms(kernel) + Ms(user) - Ms(idle);
}

double NowMs() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// One span's figures: the machine's busy milliseconds a second (per cent of
// one processor = busy / 10) and the steps a second.
struct Span {
    double BusyPerSecond = 0, StepsPerSecond = 0;
    double MsPerStep() const { return StepsPerSecond > 0 ? BusyPerSecond / StepsPerSecond : 0; }
};

// Serves this thread's messages for `ms` as a window's message loop does:
// asleep until one comes (a step request is served at once).
void ServeFor(DWORD ms) {
    const double end = NowMs() + ms;
    for (double now = NowMs(); now < end; now = NowMs()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now) + 1, QS_ALLINPUT | QS_SENDMESSAGE);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// The machine's busy time a second while this thread serves its messages for `ms`.
double BusyPerSecondOver(DWORD ms) {
    const double b0 = MachineBusyMs(), t0 = NowMs();
    ServeFor(ms);
    return (MachineBusyMs() - b0) / (NowMs() - t0) * 1000.0;
}

PatternSettings Defaults() {
    PatternInput in;  // the defaults of the settings table
    in.continue_ = 1;
    in.continueat = kFirstStep;
    return DerivePattern(in, 0);
}

// The saver's drawing on windows of this process: a topmost window over each
// monitor and a rosette of its size on each ("every monitor", the default),
// paced as asked; `draw` false, the steps draw nothing.
Span Hosted(const DeskMonitors& desk, Pacing pacing, bool draw, DWORD spanMs) {
    std::vector<HWND> windows;
    std::vector<std::unique_ptr<Canvas>> canvases;
    StepRunner runner(Defaults());
    for (const Rect& m : desk.Rects) {
        const int32_t w = m.Right - m.Left, h = m.Bottom - m.Top;
        windows.push_back(CreateWindowExA(WS_EX_TOPMOST, "VireskaMachineCpu", "bench", WS_POPUP | WS_VISIBLE, m.Left,
                                          m.Top, w, h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
        if (draw)
            canvases.push_back(std::make_unique<GdiCanvas>(GetDC(windows.back())));
        else
            canvases.push_back(std::make_unique<NullCanvas>());
        runner.AddRosette(w, h, {{canvases.back().get(), Rect{0, 0, w, h}}});
    }
    auto thread = TSaverThread::Create(runner, 0, false, pacing);
    ServeFor(1000);  // past the first steps, which fill the windows black
    const int32_t s0 = runner.Counter();
    const double t0 = NowMs();
    Span span;
    span.BusyPerSecond = BusyPerSecondOver(spanMs);
    span.StepsPerSecond = (runner.Counter() - s0) / (NowMs() - t0) * 1000.0;
    thread->Terminate();
    thread.reset();
    runner.ClearRosettes();
    canvases.clear();
    for (HWND w : windows) DestroyWindow(w);
    ServeFor(500);  // the windows go from the display
    return span;
}

std::optional<int32_t> StoredPosition(const std::string& ini) {
    OpenSettingsFile file(ini, OpenSettingsFile::Use::Read);
    const SettingValues v = ReadSettingValues(file.Service(), file.Path());
    return v[kContinueAt];
}

// The real saver: its steps a second from the position it stores when a key
// ends it, over the time from its window's appearance to the key.
std::optional<Span> RealSaver(const std::string& copy, const std::string& ini, DWORD spanMs) {
    SaverProcess saver("/s", copy);
    if (!saver.Started() || !WaitUntil([] { return FindWindowA(kSaverClass, kSaverTitle) != nullptr; }, 15000))
        return std::nullopt;
    const double shown = NowMs();
    ServeFor(1000);
    Span span;
    span.BusyPerSecond = BusyPerSecondOver(spanMs);
    e2e::PressKeys({VK_SHIFT});
    const double ended = NowMs();
    if (saver.WaitExit(10000) != std::optional<DWORD>(0)) return std::nullopt;
    const std::optional<int32_t> stored = StoredPosition(ini);
    if (!stored) return std::nullopt;
    span.StepsPerSecond = (*stored - kFirstStep) / (ended - shown) * 1000.0;
    return span;
}

std::optional<double> RealWallpaper(const std::string& copy, DWORD spanMs) {
    SaverProcess wallpaper("-r", copy);
    if (!wallpaper.Started() || !WaitUntil([&] { return bench::ShownWallpaper(copy) != nullptr; }, 15000))
        return std::nullopt;
    ServeFor(1000);
    const double busy = BusyPerSecondOver(spanMs);
    bench::TerminateWallpapers(copy);
    if (wallpaper.WaitExit(10000) != std::optional<DWORD>(0)) return std::nullopt;
    return busy;
}

// The defaults, resuming at kFirstStep.
void ResumingAtTheFirstStep(SettingValues& values) {
    values[kContinue] = 1;
    values[kContinueAt] = kFirstStep;
}

struct Row {
    const char* Name;
    std::vector<Span> Rounds;
};

std::string Range(double lo, double hi, const char* format) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, format, lo);
    std::snprintf(b, sizeof b, format, hi);
    return std::string(a) == b ? a : std::string(a) + " - " + b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vireska-machine-cpu path\\to\\vireska.scr [seconds] [rounds]\n");
        return 2;
    }
    const DWORD spanMs = static_cast<DWORD>((argc > 2 ? std::atof(argv[2]) : 6.0) * 1000);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "VireskaMachineCpu";
    RegisterClassA(&wc);

    const bench::SaverCopy copy(argv[1]);
    if (copy.Error()) {
        std::fprintf(stderr, "%s\n", copy.Error()->c_str());
        return 1;
    }
    std::optional<TestDesktop> desktop;
    const DeskMonitors desk = CurrentMonitors();
    if (!DesktopIconList()) desktop.emplace(e2e::DesktopShape::Older, false, bench::VirtualDesk());

    Row rows[] = {
        {"the machine, nothing drawn", {}},
        {"pacing floor, a step at a time", {}},
        {"pacing floor, a frame's steps together", {}},
        {"drawn a step at a time (before)", {}},
        {"drawn a frame's steps together", {}},
        {"the saver, vireska.scr /s", {}},
        {"the wallpaper, vireska.scr -r", {}},
    };
    int result = 0;
    for (int round = 0; round < rounds && result == 0; ++round) {
        rows[0].Rounds.push_back(Span{BusyPerSecondOver(spanMs), 0});
        rows[1].Rounds.push_back(Hosted(desk, Pacing::EachStep, false, spanMs));
        rows[2].Rounds.push_back(Hosted(desk, Pacing::ByFrame, false, spanMs));
        rows[3].Rounds.push_back(Hosted(desk, Pacing::EachStep, true, spanMs));
        rows[4].Rounds.push_back(Hosted(desk, Pacing::ByFrame, true, spanMs));
        const std::optional<Span> saver =
            copy.WriteSettings(ResumingAtTheFirstStep) ? std::nullopt : RealSaver(copy.Program, copy.Ini, spanMs);
        const std::optional<double> wallpaper =
            copy.WriteSettings(ResumingAtTheFirstStep) ? std::nullopt : RealWallpaper(copy.Program, spanMs);
        if (!saver || !wallpaper) {
            std::fprintf(stderr, "round %d: the %s did not run as asked\n", round + 1, saver ? "wallpaper" : "saver");
            result = 1;
            break;
        }
        rows[5].Rounds.push_back(*saver);
        rows[6].Rounds.push_back(Span{*wallpaper, saver->StepsPerSecond});
    }
    if (result) return result;

    std::printf("msDelay 5 (the defaults), %zu monitor(s):", desk.Rects.size());
    for (const Rect& m : desk.Rects) std::printf(" %dx%d", m.Right - m.Left, m.Bottom - m.Top);
    std::printf("; %d rounds of %.1f s spans, min - max\n", rounds, spanMs / 1000.0);
    std::printf("%-42s %-13s %-11s %-11s %-11s %s\n", "", "machine CPU", "x floor", "steps/s", "ms CPU/step",
                "ms/step x before");
    const std::vector<Span>& floor = rows[1].Rounds;
    const std::vector<Span>& before = rows[3].Rounds;
    for (const Row& row : rows) {
        double cpu[2] = {1e9, 0}, floors[2] = {1e9, 0}, rate[2] = {1e9, 0}, per[2] = {1e9, 0}, ratio[2] = {1e9, 0};
        for (size_t i = 0; i < row.Rounds.size(); ++i) {
            const Span& s = row.Rounds[i];
            auto widen = [](double* r, double v) { r[0] = std::min(r[0], v), r[1] = std::max(r[1], v); };
            widen(cpu, s.BusyPerSecond / 10.0);
            widen(floors, s.BusyPerSecond / floor[i].BusyPerSecond);
            widen(rate, s.StepsPerSecond);
            widen(per, s.MsPerStep());
            if (before[i].MsPerStep() > 0) widen(ratio, s.MsPerStep() / before[i].MsPerStep());
        }
        const bool steps = rate[1] > 0;
        std::printf("%-42s %-13s %-11s %-11s %-11s %s\n", row.Name, (Range(cpu[0], cpu[1], "%.1f") + " %").c_str(),
                    Range(floors[0], floors[1], "%.2f").c_str(), steps ? Range(rate[0], rate[1], "%.0f").c_str() : "",
                    steps ? Range(per[0], per[1], "%.2f").c_str() : "",
                    steps ? Range(ratio[0], ratio[1], "%.2f").c_str() : "");
    }
    return 0;
}
