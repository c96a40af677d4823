// The drawing thread: it only paces. Each pass asks the thread that created
// it (the owner of the window and its canvas) to run one step and blocks until
// the step is done, then sleeps SleepMs or spins FineDelay message-pump passes.
// With a pause shorter than a display frame it wakes once a frame instead and
// asks for every step that the pause made due since the last frame in one
// request: the same steps a second, the same picture after each frame, and a
// third of the wake-ups, requests and display updates at the default pause.
// The request is a message sent to a hidden window of the owner's thread, so it
// is served by the owner's ordinary message dispatching, modal loops included.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>

#include "pattern.h"
#include "system_library.h"

namespace vireska {

// Waits whole milliseconds. Sleep on Windows 10 and 11 waits in timer ticks
// (about 15.6 ms) unless the process asks for finer timing, which would make
// msDelay 5, 10 and 15 one speed. A high-resolution waitable timer does it
// where the system has one (Windows 10 1803 on); elsewhere the timer
// resolution is raised to 1 ms for this object's lifetime. A wait of 0
// gives up the rest of the time slice, as Sleep(0) does.
class MillisecondWait {
public:
    MillisecondWait();
    ~MillisecondWait();
    MillisecondWait(const MillisecondWait&) = delete;
    MillisecondWait& operator=(const MillisecondWait&) = delete;
    void Wait(DWORD ms);

private:
    HANDLE Timer = nullptr;
    std::optional<SystemLibrary> Winmm;  // loaded only where the timer is missing
    UINT (WINAPI* EndPeriod)(UINT) = nullptr;
};

// How the thread asks for steps when the pause is shorter than a display
// frame: the steps due at each frame together, or one at a time (each with
// its own wake-up and request, as the benchmark's measure of the cost).
enum class Pacing { ByFrame, EachStep };

class TSaverThread {
public:
    // Starts the thread at normal priority on the rosettes of `runner`'s look
    // `look`, at the pace of that look's settings: the first step of each
    // rosette fills its views black. The runner and its canvases are the creator's and are
    // used only by the steps, which run on the creator's thread; they must
    // stay until Terminate has been called (see Terminate). `paused`, the
    // thread starts as after Pause, asking for no step until Resume.
    static std::shared_ptr<TSaverThread> Create(StepRunner& runner, size_t look = 0, bool paused = false,
                                                Pacing pacing = Pacing::ByFrame);

    void SetPriority(int priority) { SetThreadPriority(Thread, priority); }
    // Whether the thread paces without the fine delay's busy passes.
    bool FineDelayFree() const { return FineDelay == 0; }
    // Asks the thread to stop and returns at once. A step requested before
    // and served after this call draws nothing, so the owner may free its
    // runner, canvases and windows as soon as Terminate returns. The thread
    // object goes when both the owner's and the thread's references are
    // dropped.
    void Terminate() {
        Terminated = true;
        SetEvent(Drawing);
    }
    // Stops the steps until Resume: the thread then waits on an event, with
    // no step and no wake-up; it goes on from the same counter. (Owner's
    // thread only; a step asked for before and served after it does not run.)
    void Pause() { ResetEvent(Drawing); }
    void Resume() { SetEvent(Drawing); }

    ~TSaverThread();
    TSaverThread(const TSaverThread&) = delete;
    TSaverThread& operator=(const TSaverThread&) = delete;

private:
    TSaverThread(StepRunner& runner, size_t look, Pacing pacing);
    static DWORD WINAPI Execute(void* self);
    static LRESULT CALLBACK StepWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Loop();
    void FramedLoop(MillisecondWait& pause, double frame);
    // The pace of the step-by-step loop in milliseconds a step, measured by
    // running it (the first `leftOut` steps not counted).
    double StepByStepPeriod(MillisecondWait& pause, int leftOut);
    void StepLoop(MillisecondWait& pause);
    // Runs `count` steps (the owner's thread), none once terminated or paused.
    void Steps(int count);

    // The pacing values, copied at creation: this thread reads nothing that
    // belongs to its owner, who never waits for it to end.
    const int32_t SleepMs;
    const int32_t FineDelay;
    const Pacing HowPaced;
    StepRunner& Runner;  // the owner's: used by the steps, never after Terminate
    const size_t Look;   // the look whose rosettes this thread steps
    bool Drawable = false;  // whether there was a canvas when the thread started
    HWND StepWindow = nullptr;
    HANDLE Thread = nullptr;
    HANDLE Drawing = CreateEventA(nullptr, TRUE, TRUE, nullptr);  // set while the steps go on
    std::atomic<bool> Terminated{false};
};

}  // namespace vireska
