// The drawing thread under the platform: steps run on the thread that created
// it, and once told to stop it ends by itself without reading anything that
// belongs to its owner, who never waits for it.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pump.h"
#include "saver_thread.h"
#include "soft_canvas.h"

namespace vireska {
namespace {

int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int n = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        n += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return n;
}

using test::PumpFor;
using test::WaitUntil;

size_t Lit(const SoftCanvas& canvas) {
    size_t n = 0;
    for (ColorRef c : canvas.Data()) n += c != 0;
    return n;
}

TEST(SaverThread, StepsRunWhileTheOwnerDispatchesAndTheThreadEndsAfterTerminate) {
    // A pause shorter than a frame (the steps due at each frame together),
    // a longer one (a step at a time), and the fine delay.
    struct Case { int32_t sleepMs, fineDelay; } cases[] = {{5, 0}, {20, 0}, {0, 200000}};
    for (const auto& c : cases) {
        PatternInput in;
        in.msDelay = c.sleepMs, in.Delay = c.fineDelay, in.continue_ = 1, in.continueat = 1000;
        SoftCanvas canvas(160, 120);
        auto runner = std::make_unique<StepRunner>(DerivePattern(in, 0), &canvas, Rect{0, 0, 160, 120});
        const int before = ThreadsOfThisProcess();
        auto thread = TSaverThread::Create(*runner);
        EXPECT_TRUE(WaitUntil([&] { return runner->Counter() > 1000 && Lit(canvas) > 0; }, 10000))
            << "steps ran on this thread";
        EXPECT_EQ(ThreadsOfThisProcess(), before + 1);

        // Not dispatching: the thread now waits for its next step.
        Sleep(100);
        const std::vector<ColorRef> drawn = canvas.Data();
        thread->Terminate();
        thread.reset();
        // The owner may let its runner go at once: the thread reads nothing of it now.
        runner.reset();
        // Serving the request still pending draws nothing.
        EXPECT_TRUE(WaitUntil([&] { return ThreadsOfThisProcess() == before; }, 3000))
            << "sleep " << c.sleepMs << ", fine delay " << c.fineDelay << ": the thread ends by itself";
        EXPECT_TRUE(canvas.Data() == drawn) << "no step after Terminate";
    }
}

// Paused, the thread asks for no step (it waits on an event, not on a
// timer) until it is resumed, and goes on from the same counter; told to stop
// while paused, it ends.
TEST(SaverThread, PausedItAsksForNoStepAndGoesOnFromTheSameCounter) {
    for (int32_t sleepMs : {5, 20}) {  // the steps of a frame together, and one at a time
        PatternInput in;
        in.msDelay = sleepMs, in.continue_ = 1, in.continueat = 1000;
        SoftCanvas canvas(160, 120);
        StepRunner runner(DerivePattern(in, 0), &canvas, Rect{0, 0, 160, 120});
        const int before = ThreadsOfThisProcess();
        auto thread = TSaverThread::Create(runner);
        ASSERT_TRUE(WaitUntil([&] { return runner.Counter() > 1000; }, 10000)) << "steps ran";
        // Steps run only while this thread serves its messages: none runs between
        // here and the pause, nor after it, even of the request that the
        // thread made meanwhile (it waits for this thread to serve it).
        Sleep(60);
        const int32_t atPause = runner.Counter();
        thread->Pause();
        PumpFor(450);  // a bound on the steps that must not come
        EXPECT_EQ(runner.Counter(), atPause) << "msDelay " << sleepMs << ": no step while paused";
        thread->Resume();
        EXPECT_TRUE(WaitUntil([&] { return runner.Counter() > atPause; }, 10000))
            << "msDelay " << sleepMs << ": resumed, the steps go on";
        thread->Pause();
        PumpFor(0);
        thread->Terminate();
        thread.reset();
        EXPECT_TRUE(WaitUntil([&] { return ThreadsOfThisProcess() == before; }, 3000))
            << "msDelay " << sleepMs << ": told to stop while paused, the thread ends";
    }
}

// The pause between steps waits at least what it is asked (a timer due in the
// past, or one set in the wrong unit, would not wait at all); 0 only yields.
TEST(MillisecondWait, WaitsAtLeastTheAskedTime) {
    MillisecondWait pause;
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    for (DWORD ms : {1u, 5u, 30u}) {
        QueryPerformanceCounter(&t0);
        pause.Wait(ms);
        QueryPerformanceCounter(&t1);
        const double waited = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart);
        EXPECT_GE(waited, ms - 0.5) << ms << " ms";
    }
}

}  // namespace
}  // namespace vireska
