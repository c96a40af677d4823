// What the saver's end-to-end tests share: their fixture, the render tool's
// pictures to compare the screen with, the desk of monitors the test command
// set up, and a watch on a host's steps from within its loop.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pattern.h"
#include "saver_harness.h"

namespace vireska::e2e {

// The render tool, given on the command line.
extern std::string RenderTool;
// The number of monitors of the desk that the test command set up for this
// run (--monitors=N); the monitor tests run only there.
extern int ExpectedMonitors;

// Every test starts without a saver window and with a settings file of its choice.
class SaverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The PNG that vireska-render draws for the settings file and `steps` steps
// (from counter `start` where it is given). With `part`, only that part of
// the picture (what one monitor shows of a rosette across several). `more`:
// further options of the tool.
std::vector<uint32_t> Rendered(int steps, int w, int h, std::optional<int> start = std::nullopt,
                               std::optional<RECT> part = std::nullopt, const std::string& more = "");
// Whether `shot` equals the render tool's picture for the settings file
// `file` (which resumes after step 4200) after one of the last steps up to `drawn`.
bool ShowsWhatTheRenderToolDraws(const Screen& shot, const std::string& file, int drawn);
// The steps drawn after step 4200, from the position the saver stored.
int StepsDrawnAfter4200();

// The desk as the system reports it: every monitor, the primary one among
// them, and the rectangle that bounds them all.
struct Desk {
    std::vector<RECT> Monitors;
    size_t Primary = 0;
    RECT All{};
};
Desk DeskNow();
// The settings file `file` with "Monitors" set to `mode`.
std::string WithMonitors(const std::string& file, int mode);
// Part `r` (screen coordinates) of `shot`, which shows the screen from `origin` on.
std::vector<uint32_t> PartOf(const Screen& shot, POINT origin, const RECT& r);
// Whether `shown` (on the screen, within monitor `m`) of `shot`, which shows
// the screen from `origin` on, is the render tool's picture of a rosette of
// the monitor's size after `steps` steps (from `start` where given).
bool MonitorShowsAfter(const Screen& shot, POINT origin, const RECT& m, const RECT& shown, int steps,
                       std::optional<int> start = std::nullopt);
// Whether `shot` of the whole desk shows, on every monitor, what the render
// tool draws for the settings now in the file after `steps` steps (from
// `start` where given) in the setting's `mode`: on every monitor the picture
// at its size (1); on each its part of the picture at the size of the desk
// (2); on the primary one its picture and black elsewhere (0).
bool DeskShowsAfter(const Screen& shot, const Desk& desk, int mode, int steps, std::optional<int> start = std::nullopt);

// Sends `msg` to `target` with, as its lParam, the address of a copy of
// `block` in the target's own process, as the system does for the messages
// that carry a pointer (a power setting, the rectangle a new scale suggests).
LRESULT SendWithBlock(HWND target, UINT msg, WPARAM wp, const void* block, size_t size);
// WM_DPICHANGED, which carries the rectangle the system suggests for the new
// scale: here the window's own, at the scale the screen has.
LRESULT SendDpiChanged(HWND target);

// Watches a host's steps from a timer of its loop: Quiet once the last step
// is 100 ms old (a step comes every 200 ms), so that what happens next
// happens between two steps.
struct StepWatch {
    const StepRunner* Steps = nullptr;  // the host's rosettes
    DWORD ChangedAt = 0;
    int32_t LastCounter = -1;
    bool Quiet();
};

}  // namespace vireska::e2e
