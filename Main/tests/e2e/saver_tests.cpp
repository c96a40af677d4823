#include "saver_tests.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(WaitForNoWindow(kSaverClass, kSaverTitle, 10000)) << "a saver of an earlier test still runs";
    RemoveSettingsFile();
    RemoveUserCopy();
}

void SaverTest::TearDown() {
    for (HWND w : TopLevelWindows(kSaverClass, kSaverTitle)) PostMessageA(w, WM_CLOSE, 0, 0);
    WaitForNoWindow(kSaverClass, kSaverTitle, 10000);
    RemoveSettingsFile();
    RemoveUserCopy();
}

std::vector<uint32_t> Rendered(int steps, int w, int h, std::optional<int> start,
                               std::optional<RECT> part) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string png = std::string(temp) + "vireska-e2e.png";
    DeleteFileA(png.c_str());
    std::string args = "--ini \"" + SettingsFilePath() + "\" --size " + std::to_string(w) + "x" +
                       std::to_string(h) + " --steps " + std::to_string(steps) + " --png \"" + png + "\"" +
                       (start ? " --start " + std::to_string(*start) : "");
    if (part) {
        args += " --part " + std::to_string(part->left) + "," + std::to_string(part->top) + "," +
                std::to_string(part->right - part->left) + "x" + std::to_string(part->bottom - part->top);
        w = part->right - part->left, h = part->bottom - part->top;
    }
    SaverProcess render(args, RenderTool);
    if (render.WaitExit(60000) != std::optional<DWORD>(0)) return {};
    int pw, ph, n;
    unsigned char* data = stbi_load(png.c_str(), &pw, &ph, &n, 3);
    std::vector<uint32_t> pixels;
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
    for (int k = drawn; k >= 1 && k >= drawn - 3; --k) {
        const auto picture = Rendered(k, shot.Width, shot.Height);
        EXPECT_FALSE(picture.empty()) << "the render tool failed";
        if (picture == shot.Pixels) return true;
    }
    return false;
}

int StepsDrawnAfter4200() {
    const auto stored = SettingsValue("continueat");
    return stored ? std::stoi(*stored) - 4200 : -1;
}

namespace {
BOOL CALLBACK AddToDesk(HMONITOR monitor, HDC, LPRECT, LPARAM desk) {
    auto* d = reinterpret_cast<Desk*>(desk);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    if (info.dwFlags & MONITORINFOF_PRIMARY) d->Primary = d->Monitors.size();
    d->Monitors.push_back(info.rcMonitor);
    return TRUE;
}
}  // namespace

Desk DeskNow() {
    Desk d;
    EnumDisplayMonitors(nullptr, nullptr, AddToDesk, reinterpret_cast<LPARAM>(&d));
    d.All = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    return d;
}

std::string WithMonitors(const std::string& file, int mode) {
    std::string text = file;
    const std::string section = "[Vireska Settings]\r\n";
    text.insert(text.find(section) + section.size(), "Monitors=" + std::to_string(mode) + "\r\n");
    return text;
}

std::vector<uint32_t> PartOf(const Screen& shot, POINT origin, const RECT& r) {
    std::vector<uint32_t> part;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) part.push_back(shot.At(x - origin.x, y - origin.y));
    return part;
}

bool DeskShowsAfter(const Screen& shot, const Desk& desk, int mode, int steps, std::optional<int> start) {
    const POINT origin{desk.All.left, desk.All.top};
    for (size_t m = 0; m < desk.Monitors.size(); ++m) {
        const RECT& r = desk.Monitors[m];
        const int w = r.right - r.left, h = r.bottom - r.top;
        std::vector<uint32_t> want;
        if (mode == 0 && m != desk.Primary)
            want.assign(static_cast<size_t>(w) * h, 0);
        else if (mode == 2)
            want = Rendered(steps, desk.All.right - desk.All.left, desk.All.bottom - desk.All.top, start,
                            RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y});
        else
            want = Rendered(steps, w, h, start);
        EXPECT_FALSE(want.empty()) << "the render tool failed";
        if (want != PartOf(shot, origin, r)) return false;
    }
    return true;
}

bool StepWatch::Quiet() {
    const DWORD now = GetTickCount();
    if (Settings->StepCounter != LastCounter) {
        LastCounter = Settings->StepCounter;
        ChangedAt = now;
        return false;
    }
    return now - ChangedAt >= 100;
}

}  // namespace vireska::e2e
