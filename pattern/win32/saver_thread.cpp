#include "saver_thread.h"

#include <algorithm>

#include "window_messages.h"

namespace vireska {

namespace {

constexpr char kStepWindowClass[] = "VireskaStepRequest";

// One pass of the calling thread's message pump.
void PumpOnce() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// The display's frame in milliseconds: the primary monitor's refresh
// interval, 60 Hz where the system does not say.
double FrameMs() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    const DWORD hz = EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) ? mode.dmDisplayFrequency : 0;
    return 1000.0 / (hz > 1 ? hz : 60);
}

// The most steps one frame draws.
constexpr int kMostStepsAFrame = 8;

double NowMs() {
    static const double perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / perMs;
}

}  // namespace

MillisecondWait::MillisecondWait() {
    Timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                   SYNCHRONIZE | TIMER_MODIFY_STATE);
    if (Timer) return;
    // An older system: ask for 1 ms timer ticks while this object lives.
    Winmm.emplace("winmm.dll");
    using Period = UINT(WINAPI*)(UINT);
    const auto begin = Winmm->Entry<Period>("timeBeginPeriod");
    EndPeriod = Winmm->Entry<Period>("timeEndPeriod");
    if (!begin || !EndPeriod || begin(1) != 0) EndPeriod = nullptr;
}

MillisecondWait::~MillisecondWait() {
    if (Timer) CloseHandle(Timer);
    if (EndPeriod) EndPeriod(1);
}

void MillisecondWait::Wait(DWORD ms) {
    if (ms == 0 || !Timer) {
        Sleep(ms);
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(ms) * 10000;  // relative, in 100 ns
    if (SetWaitableTimer(Timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(Timer, INFINITE);
    else
        Sleep(ms);
}

TSaverThread::TSaverThread(StepRunner& runner, size_t look, Pacing pacing)
    : SleepMs(runner.LookSettings(look).SleepMs),
      FineDelay(runner.LookSettings(look).FineDelay),
      HowPaced(pacing),
      Runner(runner),
      Look(look) {}

TSaverThread::~TSaverThread() {
    if (Thread) CloseHandle(Thread);
    if (Drawing) CloseHandle(Drawing);
}

std::shared_ptr<TSaverThread> TSaverThread::Create(StepRunner& runner, size_t look, bool paused, Pacing pacing) {
    std::shared_ptr<TSaverThread> self(new TSaverThread(runner, look, pacing));
    if (paused) self->Pause();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = StepWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kStepWindowClass;
    RegisterClassA(&wc);  // fails harmlessly when a second thread registers it again
    // A message-only window of the creating thread receives the step requests.
    self->StepWindow = CreateWindowExA(0, kStepWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    // Every field is set before the thread starts, which then reads nothing
    // of the runner (the owner may change it); it holds its own reference.
    self->Drawable = runner.HasCanvas(look);
    auto* ref = new std::shared_ptr<TSaverThread>(self);
    self->Thread = CreateThread(nullptr, 0, Execute, ref, 0, nullptr);
    if (!self->Thread) delete ref;
    return self;
}

DWORD WINAPI TSaverThread::Execute(void* param) {
    std::unique_ptr<std::shared_ptr<TSaverThread>> ref(static_cast<std::shared_ptr<TSaverThread>*>(param));
    (*ref)->Loop();
    return 0;  // the reference goes here: the object frees itself once the owner let go
}

void TSaverThread::Loop() {
    if (!Drawable) return;
    MillisecondWait pause;
    const double frame = FrameMs();
    if (HowPaced == Pacing::ByFrame && SleepMs > 0 && SleepMs < frame) {
        FramedLoop(pause, frame);
    } else {
        StepLoop(pause);
    }
    // The step window belongs to the owner's thread; it goes with the process.
    PostMessageA(StepWindow, WM_CLOSE, 0, 0);
}

// A pause shorter than a frame: the thread wakes once a frame and asks for
// every step that the pause made due since the last frame, in one request.
// The steps come at the pace of the loop that waits after each step, as
// measured by running it for a few dozen steps (each of those costs its
// request, its drawing and how late the timer wakes besides the pause; that
// pace is what the settings have always meant on this machine): at the start,
// after each pause of the owner's, and every few seconds, so that the pace
// follows what the steps cost now (a ring that filled, a monitor that came,
// a start-up that kept the machine busy).
void TSaverThread::FramedLoop(MillisecondWait& pause, double frame) {
    // When the pace is measured again: 1 s and 3 s after the start (while the
    // program starts, the machine is busy), then every 10 s.
    constexpr double kMeasuredAfterMs[] = {1000, 2000, 7000, 10000};
    int measures = 0;
    double period = StepByStepPeriod(pause, 8);  // the first steps fill the windows black
    double owed = 0.0, last = NowMs(), measured = last;
    while (!Terminated) {
        if (WaitForSingleObject(Drawing, 0) != WAIT_OBJECT_0) {
            WaitForSingleObject(Drawing, INFINITE);
            measured = -1e12;  // nothing is owed for a pause, and the pace is measured again
        }
        if (Terminated) break;
        if (NowMs() - measured >= kMeasuredAfterMs[std::min(measures, 3)]) {
            period = StepByStepPeriod(pause, 1);
            last = measured = NowMs(), owed = 0.0;
            ++measures;
            continue;
        }
        const double start = NowMs();
        // After a hiccup the drawing does not race to catch up.
        owed = std::min(owed + (start - last) / period, static_cast<double>(kMostStepsAFrame));
        last = start;
        const int steps = static_cast<int>(owed);
        if (steps > 0) {
            owed -= steps;
            SendMessageA(StepWindow, WM_RUN_STEP, static_cast<WPARAM>(steps), reinterpret_cast<LPARAM>(this));
        }
        const double spent = NowMs() - start;
        pause.Wait(spent < frame ? static_cast<DWORD>(frame - spent) : 0);
        PumpOnce();
    }
}

// Runs steps one at a time, each followed by the pause, and gives the
// median time from one to the next (a moment when the machine is busy
// elsewhere does not count), leaving out the first `leftOut`. A pause of the
// owner's starts the count anew.
double TSaverThread::StepByStepPeriod(MillisecondWait& pause, int leftOut) {
    constexpr int kTimed = 33;
    double times[kTimed];
    int done = 0;
    while (!Terminated && done < leftOut + kTimed) {
        if (WaitForSingleObject(Drawing, 0) != WAIT_OBJECT_0) {
            WaitForSingleObject(Drawing, INFINITE);
            done = 0;
            continue;
        }
        if (done >= leftOut) times[done - leftOut] = NowMs();
        SendMessageA(StepWindow, WM_RUN_STEP, 1, reinterpret_cast<LPARAM>(this));
        pause.Wait(static_cast<DWORD>(SleepMs));
        PumpOnce();
        ++done;
    }
    const int timed = done - leftOut;
    if (timed < 2) return SleepMs;
    for (int i = 0; i + 1 < timed; ++i) times[i] = times[i + 1] - times[i];
    std::nth_element(times, times + (timed - 1) / 2, times + timed - 1);
    return times[(timed - 1) / 2];
}

void TSaverThread::StepLoop(MillisecondWait& pause) {
    while (!Terminated) {
        // While the owner has paused the drawing.
        WaitForSingleObject(Drawing, INFINITE);
        if (Terminated) break;
        // Blocks until the owner's thread has run the step.
        SendMessageA(StepWindow, WM_RUN_STEP, 1, reinterpret_cast<LPARAM>(this));
        pause.Wait(SleepMs > 0 ? static_cast<DWORD>(SleepMs) : 0);
        // The fine delay: FineDelay + 1 looks at this thread's empty queue.
        if (SleepMs == 0)
            for (int64_t i = 0; i <= FineDelay && !Terminated; ++i) PumpOnce();
        PumpOnce();
    }
}

void TSaverThread::Steps(int count) {
    // A pause or Terminate of the owner's since the request stops the rest.
    for (int i = 0; i < count && !Terminated && WaitForSingleObject(Drawing, 0) == WAIT_OBJECT_0; ++i)
        Runner.AStep(Look);
    // The frame's lines go to the display together (GDI may hold a thread's calls back).
    GdiFlush();
}

LRESULT CALLBACK TSaverThread::StepWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_RUN_STEP) {
        // The sender is blocked in SendMessage and keeps the object alive.
        reinterpret_cast<TSaverThread*>(lp)->Steps(static_cast<int>(wp));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace vireska
