#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desk.h"
#include "pattern.h"
#include "soft_canvas.h"

namespace vireska {
namespace {

std::string Describe(const std::vector<DeskRosette>& rosettes) {
    std::string s;
    for (const DeskRosette& r : rosettes) {
        s += std::to_string(r.Width) + "x" + std::to_string(r.Height) + ":";
        for (const MonitorView& v : r.Views)
            s += " " + std::to_string(v.Monitor) + "@" + std::to_string(v.Left) + "," + std::to_string(v.Top);
        s += "; ";
    }
    return s;
}

TEST(Desk, EachModePlacesTheRosettesAsTheSettingSays) {
    const std::vector<Rect> one = {{0, 0, 1024, 768}};
    // 1024x768 primary, 800x600 right of it.
    const std::vector<Rect> two = {{0, 0, 1024, 768}, {1024, 0, 1824, 600}};
    // The primary listed second, one monitor left of and above it, one right of it.
    const std::vector<Rect> three = {{-800, -300, 0, 300}, {0, 0, 1024, 768}, {1024, 0, 1824, 600}};
    struct Case { const char* name; const std::vector<Rect>* desk; int primary; int mode; const char* want; } cases[] = {
        {"one monitor, primary only", &one, 0, 0, "1024x768: 0@0,0; "},
        {"one monitor, every monitor", &one, 0, 1, "1024x768: 0@0,0; "},
        {"one monitor, across all", &one, 0, 2, "1024x768: 0@0,0; "},
        {"two, primary only", &two, 0, 0, "1024x768: 0@0,0; "},
        {"two, every monitor at its own size", &two, 0, 1, "1024x768: 0@0,0; 800x600: 1@0,0; "},
        {"two, across all: each shows its part", &two, 0, 2, "1824x768: 0@0,0 1@1024,0; "},
        {"three, primary only", &three, 1, 0, "1024x768: 1@0,0; "},
        {"three, every monitor", &three, 1, 1, "800x600: 0@0,0; 1024x768: 1@0,0; 800x600: 2@0,0; "},
        {"three, across all from left and above", &three, 1, 2, "2624x1068: 0@0,0 1@800,300 2@1824,300; "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(LayOutRosettes(*c.desk, c.primary, MonitorModeOf(c.mode))), c.want) << c.name;
    EXPECT_EQ(MonitorModeOf(3), MonitorMode::EveryMonitor);
    EXPECT_EQ(MonitorModeOf(-1), MonitorMode::EveryMonitor);
}

std::string Text(const Rect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// Each rosette: its size, then each view: the window, where the rosette's
// (0, 0) lies in it, the parts of it that show the rosette, and (after "=")
// what it shows of the rosette.
std::string Describe(const DeskPlan& plan) {
    std::string s;
    for (const PlannedRosette& r : plan.Rosettes) {
        s += std::to_string(r.Width) + "x" + std::to_string(r.Height) + ":";
        for (const WindowView& v : r.Views) {
            s += " w" + std::to_string(v.Window) + " at " + std::to_string(v.OriginX) + "," + std::to_string(v.OriginY) + " shows";
            for (size_t i = 0; i < v.Shown.size(); ++i) s += (i ? " + " : " ") + Text(v.Shown[i]);
            s += " = " + Text(v.Area);
        }
        s += "; ";
    }
    return s;
}

std::string Describe(const std::vector<Rect>& rects) {
    std::string s;
    for (const Rect& r : rects) s += (s.empty() ? "" : " ") + Text(r);
    return s;
}

// The plan of a desk: what each window shows, in its own coordinates. A
// window on every monitor (the full-screen saver's desk) shows its monitor's
// rosette whole (every monitor) or its monitor's part of the one across all;
// one window over the whole desk (the wallpaper's) shows each rosette where
// its monitors are. A window that reaches only part of a monitor shows that
// part; a window that does not reach the primary monitor, and a window of a
// preview, which draws one rosette whatever the desk, shows a rosette of its
// own size.
TEST(Desk, ThePlanSaysWhatEachWindowShowsInItsOwnCoordinates) {
    // 1024x768 primary, 800x600 right of it.
    const DeskMonitors two{{{0, 0, 1024, 768}, {1024, 0, 1824, 600}}, 0};
    // The primary listed second, one monitor left of and above it, one right of it.
    const DeskMonitors three{{{-800, -300, 0, 300}, {0, 0, 1024, 768}, {1024, 0, 1824, 600}}, 1};
    // A monitor of one pixel and one of 16384 pixels beside it.
    const DeskMonitors extremes{{{0, 0, 1, 1}, {1, 0, 16385, 2160}}, 0};
    // A monitor far left of and above the primary one.
    const DeskMonitors far{{{-30000, -20000, -29000, -19000}, {0, 0, 1024, 768}}, 1};
    const DeskMonitors none{};
    struct Case {
        const char* name;
        const DeskMonitors& desk;
        std::vector<Rect> windows;
        int mode;
        const char* want;
        const char* drawn;
    } cases[] = {
        {"two, a window on each, primary only", two, two.Rects, 0,
         "1024x768: w0 at 0,0 shows 0,0,1024,768 = 0,0,1024,768; ", "0,0,1024,768"},
        {"two, a window on each, every monitor", two, two.Rects, 1,
         "1024x768: w0 at 0,0 shows 0,0,1024,768 = 0,0,1024,768; 800x600: w1 at 0,0 shows 0,0,800,600 = 0,0,800,600; ",
         "0,0,1024,768 1024,0,1824,600"},
        {"two, a window on each, across all", two, two.Rects, 2,
         "1824x768: w0 at 0,0 shows 0,0,1024,768 = 0,0,1024,768 w1 at -1024,0 shows 0,0,800,600 = 1024,0,1824,600; ",
         "0,0,1024,768 1024,0,1824,600"},
        {"two, one window over the desk, primary only", two, {{0, 0, 1824, 768}}, 0,
         "1024x768: w0 at 0,0 shows 0,0,1024,768 = 0,0,1024,768; ", "0,0,1024,768"},
        {"two, one window over the desk, every monitor", two, {{0, 0, 1824, 768}}, 1,
         "1024x768: w0 at 0,0 shows 0,0,1024,768 = 0,0,1024,768; 800x600: w0 at 1024,0 shows 1024,0,1824,600 = 0,0,800,600; ",
         "0,0,1024,768 1024,0,1824,600"},
        {"two, one window over the desk, across all", two, {{0, 0, 1824, 768}}, 2,
         "1824x768: w0 at 0,0 shows 0,0,1024,768 + 1024,0,1824,600 = 0,0,1824,768; ", "0,0,1024,768 1024,0,1824,600"},
        {"two, the window lost a strip of the right monitor, every monitor", two, {{0, 0, 1724, 768}}, 1,
         "1024x768: w0 at 0,0 shows 0,0,1024,768 = 0,0,1024,768; 800x600: w0 at 1024,0 shows 1024,0,1724,600 = 0,0,700,600; ",
         "0,0,1024,768 1024,0,1824,600"},
        {"two, the window lost a strip of the right monitor, across all", two, {{0, 0, 1724, 768}}, 2,
         "1824x768: w0 at 0,0 shows 0,0,1024,768 + 1024,0,1724,600 = 0,0,1724,768; ", "0,0,1024,768 1024,0,1824,600"},
        {"two, a window over the right monitor alone", two, {{1024, 0, 1824, 600}}, 1,
         "800x600: w0 at 0,0 shows 0,0,800,600 = 0,0,800,600; ", "1024,0,1824,600"},
        {"three, a window on each, primary only", three, three.Rects, 0,
         "1024x768: w1 at 0,0 shows 0,0,1024,768 = 0,0,1024,768; ", "0,0,1024,768"},
        {"three, a window on each, across all from left and above", three, three.Rects, 2,
         "2624x1068: w0 at 0,0 shows 0,0,800,600 = 0,0,800,600 w1 at -800,-300 shows 0,0,1024,768 = 800,300,1824,1068 "
         "w2 at -1824,-300 shows 0,0,800,600 = 1824,300,2624,900; ",
         "-800,-300,0,300 0,0,1024,768 1024,0,1824,600"},
        {"three, one window over the desk, every monitor", three, {{-800, -300, 1824, 768}}, 1,
         "800x600: w0 at 0,0 shows 0,0,800,600 = 0,0,800,600; 1024x768: w0 at 800,300 shows 800,300,1824,1068 = 0,0,1024,768; "
         "800x600: w0 at 1824,300 shows 1824,300,2624,900 = 0,0,800,600; ",
         "-800,-300,0,300 0,0,1024,768 1024,0,1824,600"},
        {"three, one window over the desk, primary only", three, {{-800, -300, 1824, 768}}, 0,
         "1024x768: w0 at 800,300 shows 800,300,1824,1068 = 0,0,1024,768; ", "0,0,1024,768"},
        {"one pixel and 16384 pixels, a window on each, every monitor", extremes, extremes.Rects, 1,
         "1x1: w0 at 0,0 shows 0,0,1,1 = 0,0,1,1; 16384x2160: w1 at 0,0 shows 0,0,16384,2160 = 0,0,16384,2160; ",
         "0,0,1,1 1,0,16385,2160"},
        {"one pixel and 16384 pixels, a window on each, across all", extremes, extremes.Rects, 2,
         "16385x2160: w0 at 0,0 shows 0,0,1,1 = 0,0,1,1 w1 at -1,0 shows 0,0,16384,2160 = 1,0,16385,2160; ",
         "0,0,1,1 1,0,16385,2160"},
        {"far left and above, one window over the desk, across all", far, {{-30000, -20000, 1024, 768}}, 2,
         "31024x20768: w0 at 0,0 shows 0,0,1000,1000 + 30000,20000,31024,20768 = 0,0,31024,20768; ",
         "-30000,-20000,-29000,-19000 0,0,1024,768"},
        {"a preview: no monitors, its window", none, {{100, 100, 400, 300}}, 2,
         "300x200: w0 at 0,0 shows 0,0,300,200 = 0,0,300,200; ", "100,100,400,300"},
    };
    for (const auto& c : cases) {
        const DeskPlan plan = PlanDesk(c.desk, c.windows, MonitorModeOf(c.mode));
        EXPECT_EQ(Describe(plan), c.want) << c.name;
        EXPECT_EQ(Describe(plan.Drawn), c.drawn) << c.name;
    }
}

// A canvas that shows the part of a rosette from (Left, Top) on, as a
// monitor's window does with the viewport origin of its device context.
class PartCanvas : public Canvas {
public:
    PartCanvas(int32_t left, int32_t top, int32_t w, int32_t h) : Left(left), Top(top), Pixels(w, h) {}
    void SetPen(ColorRef c) override { Pixels.SetPen(c); }
    void MoveTo(int32_t x, int32_t y) override { Pixels.MoveTo(x - Left, y - Top); }
    void LineTo(int32_t x, int32_t y) override { Pixels.LineTo(x - Left, y - Top); }
    void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override { Pixels.Rectangle(l - Left, t - Top, r - Left, b - Top); }
    void FillBlack(const Rect& r) override { Pixels.FillBlack(Rect{r.Left - Left, r.Top - Top, r.Right - Left, r.Bottom - Top}); }
    int32_t Left, Top;
    SoftCanvas Pixels;
};

PatternSettings Resumed(int32_t at) {
    PatternInput in;
    in.continue_ = 1;
    in.continueat = at;
    in.msDelay = 0;
    return DerivePattern(in, 0);
}

// A rosette alone on a canvas of its size, after `steps` steps from `at`.
SoftCanvas Alone(int32_t w, int32_t h, int32_t at, int steps) {
    PatternSettings ps = Resumed(at);
    SoftCanvas canvas(w, h);
    StepRunner runner(ps, &canvas, Rect{0, 0, w, h});
    for (int i = 0; i < steps; ++i) runner.AStep();
    return canvas;
}

// Every monitor draws exactly the rosette it would draw alone at its size;
// one rosette across two monitors is on each the part of the rosette drawn
// alone at the bounding size; the counter goes on once a step either way.
TEST(Desk, SeveralRosettesDrawEachAsAloneFromOneCounter) {
    const int steps = 400;  // two rounds of the ring, over the counter's wrap
    const int32_t start = 2999800;
    PatternSettings ps = Resumed(start);
    StepRunner runner(ps);
    SoftCanvas a(1024, 768), b(800, 600);
    runner.AddRosette(1024, 768, {{&a, Rect{0, 0, 1024, 768}}});
    runner.AddRosette(800, 600, {{&b, Rect{0, 0, 800, 600}}});
    for (int i = 0; i < steps; ++i) runner.AStep();
    EXPECT_EQ(runner.Counter(), 200) << "one counter, a step at a time, wrapped at 3000000";
    EXPECT_TRUE(a.Data() == Alone(1024, 768, start, steps).Data()) << "the 1024x768 monitor";
    EXPECT_TRUE(b.Data() == Alone(800, 600, start, steps).Data()) << "the 800x600 monitor";

    PatternSettings across = Resumed(start);
    StepRunner spanned(across);
    PartCanvas left(0, 0, 1024, 768), right(1024, 168, 800, 600);
    spanned.AddRosette(1824, 768, {{&left, Rect{0, 0, 1024, 768}}, {&right, Rect{1024, 168, 1824, 768}}});
    for (int i = 0; i < steps; ++i) spanned.AStep();
    EXPECT_EQ(spanned.Counter(), 200);
    const SoftCanvas whole = Alone(1824, 768, start, steps);
    size_t leftDiffers = 0, rightDiffers = 0;
    for (int32_t y = 0; y < 768; ++y)
        for (int32_t x = 0; x < 1824; ++x) {
            if (x < 1024) leftDiffers += left.Pixels.Pixel(x, y) != whole.Pixel(x, y);
            if (x >= 1024 && y >= 168) rightDiffers += right.Pixels.Pixel(x - 1024, y - 168) != whole.Pixel(x, y);
        }
    EXPECT_EQ(leftDiffers, 0u);
    EXPECT_EQ(rightDiffers, 0u);
}

// A repaint clears only the view it belongs to, and a rosette that comes
// anew (its monitor changed) starts with an empty ring and a clear area,
// going on from the same counter.
TEST(Desk, ARepaintAndANewRosetteClearOnlyTheirOwnView) {
    PatternSettings ps = Resumed(5000);
    StepRunner runner(ps);
    SoftCanvas a(320, 240), b(320, 240);
    runner.AddRosette(320, 240, {{&a, Rect{0, 0, 320, 240}}});
    runner.AddRosette(320, 240, {{&b, Rect{0, 0, 320, 240}}});
    for (int i = 0; i < 50; ++i) runner.AStep();
    runner.SetRepaintRect(&b, Rect{0, 0, 320, 240});
    runner.AStep();
    EXPECT_TRUE(b.Data() == Alone(320, 240, 5050, 1).Data()) << "b cleared, then one step";
    EXPECT_TRUE(a.Data() == Alone(320, 240, 5000, 51).Data()) << "a as it was, and one step";

    runner.ClearRosettes();
    SoftCanvas c(200, 100);
    runner.AddRosette(200, 100, {{&c, Rect{0, 0, 200, 100}}});
    for (int i = 0; i < 30; ++i) runner.AStep();
    EXPECT_EQ(runner.Counter(), 5081);
    EXPECT_TRUE(c.Data() == Alone(200, 100, 5051, 30).Data()) << "a new rosette starts afresh from the counter";
}

// Laid out anew, a rosette whose size and view stay goes on untouched; one
// whose window lost its picture starts afresh from the counter, as does one
// that comes anew; one no longer wanted is drawn no more.
TEST(Desk, ALayoutStartsAnewOnlyTheRosettesThatItChanged) {
    PatternSettings ps = Resumed(5000);
    StepRunner runner(ps);
    SoftCanvas kept(320, 240), lost(320, 240), dropped(320, 240), added(200, 100);
    const Rect area{0, 0, 320, 240};
    for (SoftCanvas* c : {&kept, &lost, &dropped}) runner.AddRosette(320, 240, {{c, area}});
    for (int i = 0; i < 50; ++i) runner.AStep();
    const SoftCanvas droppedBefore = dropped;
    runner.LayOut({{320, 240, {{&kept, area}}}, {320, 240, {{&lost, area}}}, {200, 100, {{&added, Rect{0, 0, 200, 100}}}}},
                  {&lost});
    for (int i = 0; i < 30; ++i) runner.AStep();
    EXPECT_EQ(runner.Counter(), 5080);
    EXPECT_TRUE(kept.Data() == Alone(320, 240, 5000, 80).Data()) << "untouched: every step since the start";
    EXPECT_TRUE(lost.Data() == Alone(320, 240, 5050, 30).Data()) << "its picture lost: cleared, and anew from the counter";
    EXPECT_TRUE(added.Data() == Alone(200, 100, 5050, 30).Data()) << "a new rosette starts afresh from the counter";
    EXPECT_TRUE(dropped.Data() == droppedBefore.Data()) << "no longer wanted: drawn no more";
}

// Monitors of any size draw without fault (the sanitizers watch): a monitor
// of one pixel, one 16384 pixels wide, and rosettes across a desk that
// reaches far left and above.
TEST(Desk, MonitorsOfAnySizeDraw) {
    const std::vector<Rect> desk = {{0, 0, 1, 1}, {1, 0, 16385, 2160}, {-30000, -20000, -29000, -19000}};
    for (int mode = 0; mode <= 2; ++mode) {
        PatternSettings ps = Resumed(2999990);
        StepRunner runner(ps);
        std::vector<std::unique_ptr<NullCanvas>> canvases;
        for (const DeskRosette& r : LayOutRosettes(desk, 0, MonitorModeOf(mode))) {
            std::vector<StepRunner::View> views;
            for (const MonitorView& v : r.Views) {
                canvases.push_back(std::make_unique<NullCanvas>());
                const Rect& m = desk[static_cast<size_t>(v.Monitor)];
                views.push_back({canvases.back().get(), Rect{v.Left, v.Top, v.Left + (m.Right - m.Left), v.Top + (m.Bottom - m.Top)}});
            }
            runner.AddRosette(r.Width, r.Height, views);
        }
        for (int i = 0; i < 20; ++i) runner.AStep();
        EXPECT_EQ(runner.Counter(), 10) << "mode " << mode;
    }
    SoftCanvas tiny(1, 1);
    PatternSettings ps = Resumed(0);
    StepRunner runner(ps, &tiny, Rect{0, 0, 1, 1});
    for (int i = 0; i < 5; ++i) runner.AStep();
    EXPECT_EQ(runner.Counter(), 5);
}

}  // namespace
}  // namespace vireska
