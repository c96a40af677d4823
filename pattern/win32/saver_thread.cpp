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

// The most steps one frame draws: after a hiccup the drawing does not race to catch up.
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
// A step is due every SleepMs plus what a step costs besides its pause (the
// owner's time for it, and how late the timer wakes): the steps a second of
// the loop that waits after each step.
void TSaverThread::FramedLoop(MillisecondWait& pause, double frame) {
    double stepMs = 0.5, lateMs = 0.0;
    double owed = 1.0;  // the first frame draws at once
    double last = NowMs();
    while (!Terminated) {
        if (WaitForSingleObject(Drawing, 0) != WAIT_OBJECT_0) {
            WaitForSingleObject(Drawing, INFINITE);
            last = NowMs(), owed = 1.0;  // nothing is owed for a pause
        }
        if (Terminated) break;
        const double start = NowMs();
        owed = std::min(owed + (start - last) / (SleepMs + stepMs + lateMs), static_cast<double>(kMostStepsAFrame));
        last = start;
        const int steps = static_cast<int>(owed);
        if (steps > 0) {
            owed -= steps;
            SendMessageA(StepWindow, WM_RUN_STEP, static_cast<WPARAM>(steps), reinterpret_cast<LPARAM>(this));
            stepMs = 0.75 * stepMs + 0.25 * (NowMs() - start) / steps;
        }
        const double spent = NowMs() - start;
        const DWORD wait = spent < frame ? static_cast<DWORD>(frame - spent) : 0;
        const double before = NowMs();
        pause.Wait(wait);
        // The step-by-step loop pays the timer's lateness once a step.
        lateMs = 0.75 * lateMs + 0.25 * std::max(0.0, NowMs() - before - wait);
        PumpOnce();
    }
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
            for (int64_t i = 0; i <= FineDelay; ++i) PumpOnce();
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
