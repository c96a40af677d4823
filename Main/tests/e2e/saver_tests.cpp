/*
 * Implements the helpers the saver's end-to-end tests share. The fixture makes sure no saver
 * window is left and removes both settings files around each test. Rendered runs the render tool
 * on whatever settings file is in place and loads its PNG as COLORREF pixels, which the desk
 * helpers compare monitor by monitor with screenshots. So the file has to be written before any
 * comparison. SendWithBlock delivers messages that carry a pointer to another process, and
 * StepWatch follows a host's step counter between timer ticks.
 */
#include "saver_tests.h"

#include <gtest/gtest.h>

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vireska::e2e {

std::string RenderTool;
int ExpectedMonitors = 1;

void SaverTest::SetUp() {
    // Fails before the files are touched, so a lingering saver is reported instead of being raced.
    ASSERT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 10000)) << "a saver of an earlier test still runs";
    RemoveSettingsFile();
    RemoveUserCopy();
}

void SaverTest::TearDown() {
    for (HWND w : TopLevelWindows(kSaverClass, kSaverTitle)) PostMessageA(w, WM_CLOSE, 0, 0);
    // Waits before removing the files, so a file written while the saver closes is removed too.
    WaitForNoWindow(kSaverClass, kSaverTitle, 10000);
    RemoveSettingsFile();
    RemoveUserCopy();
}

std::vector<uint32_t> Rendered(int steps, int w, int h, std::optional<int> start, std::optional<RECT> part,
                               const std::string& more) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string png = std::string(temp) + "vireska-e2e.png";
    // Deleted first so that a picture from an earlier call can never be loaded.
    DeleteFileA(png.c_str());
    std::string args = "--ini \"" + SettingsFilePath() + "\" --size " + std::to_string(w) + "x" +
                       std::to_string(h) + " --steps " + std::to_string(steps) + " --png \"" + png + "\"" +
                       (start ? " --start " + std::to_string(*start) : "") + (more.empty() ? "" : " " + more);
    // The tool still draws at w×h but writes only the part, so the expected size becomes the
    // part's. Example: part {100,50,300,150} gives "--part 100,50,200x100", w=200 and h=100.
    if (part) {
        args += " --part " + std::to_string(part->left) + "," + std::to_string(part->top) + "," +
                std::to_string(part->right - part->left) + "x" + std::to_string(part->bottom - part->top);
        w = part->right - part->left, h = part->bottom - part->top;
    }
    SaverProcess render(args, RenderTool);
    // A nonzero exit code, or a tool still running after 60 s, gives an empty vector, which
    // callers treat as failure.
    if (render.WaitExit(60000) != std::optional<DWORD>(0)) return {};
    int pw, ph, n;
    // Forces three channels, so pixel i's bytes start at 3*i.
    unsigned char* data = stbi_load(png.c_str(), &pw, &ph, &n, 3);
    std::vector<uint32_t> pixels;
    // An unreadable file or a size other than the expected one also leaves the vector empty.
    if (data && pw == w && ph == h) {
        pixels.resize(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = RGB(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    }
    stbi_image_free(data);
    DeleteFileA(png.c_str());
    return pixels;
}

bool ShowsWhatTheRenderToolDraws(const Screen& shot, const std::string& file, int drawn) {
    // The render tool reads the same file (the saver changed only continueat,
    // and "continue" makes it start from there: put the start back).
    WriteSettingsFile(file);
    // Tries drawn, drawn-1 and so on down to drawn-3, but never below 1. Example: drawn=2 tries
    // only 2 and 1.
    for (int k = drawn; k >= 1 && k >= drawn - 3; --k) {
        const auto picture = Rendered(k, shot.Width, shot.Height);
        EXPECT_FALSE(picture.empty()) << "the render tool failed";
        if (picture == shot.Pixels) return true;
    }
    return false;
}

int StepsDrawnAfter4200() {
    const auto stored = SettingsValue("continueat");
    // Example: continueat=4230 gives 30. A missing key gives -1.
    return stored ? std::stoi(*stored) - 4200 : -1;
}

namespace {
BOOL CALLBACK AddToDesk(HMONITOR monitor, HDC, LPRECT, LPARAM desk) {
    auto* d = reinterpret_cast<Desk*>(desk);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A monitor whose info cannot be read is skipped, and returning TRUE keeps the enumeration
    // going.
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    // The index it is about to get in Monitors, taken before push_back.
    if (info.dwFlags & MONITORINFOF_PRIMARY) d->Primary = d->Monitors.size();
    d->Monitors.push_back(info.rcMonitor);
    return TRUE;
}
}  // namespace

Desk DeskNow() {
    Desk d;
    EnumDisplayMonitors(nullptr, nullptr, AddToDesk, reinterpret_cast<LPARAM>(&d));
    // The virtual screen can start at negative coordinates when a monitor lies left of or above
    // the primary one.
    d.All = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    return d;
}

std::string WithMonitors(const std::string& file, int mode) {
    std::string text = file;
    const std::string section = "[Vireska Settings]\r\n";
    // Puts "Monitors=N\r\n" as the first line of the section. The header has to appear with
    // exactly these CRLF line ends.
    text.insert(text.find(section) + section.size(), "Monitors=" + std::to_string(mode) + "\r\n");
    return text;
}

std::vector<uint32_t> PartOf(const Screen& shot, POINT origin, const RECT& r) {
    std::vector<uint32_t> part;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) part.push_back(shot.At(x - origin.x, y - origin.y));
    return part;
}

bool MonitorShowsAfter(const Screen& shot, POINT origin, const RECT& m, const RECT& shown, int steps,
                       std::optional<int> start) {
    // Turns `shown` into coordinates relative to the monitor, as --part expects.
    const RECT part{shown.left - m.left, shown.top - m.top, shown.right - m.left, shown.bottom - m.top};
    const std::vector<uint32_t> want = Rendered(steps, m.right - m.left, m.bottom - m.top, start, part);
    EXPECT_FALSE(want.empty()) << "the render tool failed";
    return want == PartOf(shot, origin, shown);
}

bool DeskShowsAfter(const Screen& shot, const Desk& desk, int mode, int steps, std::optional<int> start) {
    const POINT origin{desk.All.left, desk.All.top};
    for (size_t m = 0; m < desk.Monitors.size(); ++m) {
        const RECT& r = desk.Monitors[m];
        // In mode 0 every pixel of a monitor other than the primary must be 0, that is black.
        if (mode == 0 && m != desk.Primary) {
            const std::vector<uint32_t> part = PartOf(shot, origin, r);
            if (std::count(part.begin(), part.end(), 0u) != static_cast<long>(part.size())) return false;
        } else if (mode == 2) {
            // The monitor's part of one rosette of the desk's size.
            if (!MonitorShowsAfter(shot, origin, desk.All, r, steps, start)) return false;
        } else if (!MonitorShowsAfter(shot, origin, r, r, steps, start)) {
            return false;
        }
    }
    return true;
}

LRESULT SendWithBlock(HWND target, UINT msg, WPARAM wp, const void* block, size_t size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(target, &pid);
    // In our own process the pointer is valid as it is.
    if (pid == GetCurrentProcessId()) return SendMessageA(target, msg, wp, reinterpret_cast<LPARAM>(block));
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 0;
    void* remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    LRESULT result = 0;
    // The copy is freed only after SendMessageA returns, that is after the target has handled the
    // message. If the process cannot be opened or the copy fails, the result is 0.
    if (remote && WriteProcessMemory(process, remote, block, size, nullptr))
        result = SendMessageA(target, msg, wp, reinterpret_cast<LPARAM>(remote));
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return result;
}

LRESULT SendDpiChanged(HWND target) {
    HDC screen = GetDC(nullptr);
    // The same DPI goes in both halves of wParam.
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    RECT suggested{};
    GetWindowRect(target, &suggested);
    return SendWithBlock(target, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), &suggested, sizeof suggested);
}

bool StepWatch::Quiet() {
    const DWORD now = GetTickCount();
    // Any change of the counter restarts the clock and counts as not quiet.
    if (Steps->Counter() != LastCounter) {
        LastCounter = Steps->Counter();
        ChangedAt = now;
        return false;
    }
    // Unsigned subtraction stays right when the tick count wraps. Example: a change at 1000 with
    // now at 1150 gives 150, so it is quiet.
    return now - ChangedAt >= 100;
}

}  // namespace vireska::e2e
