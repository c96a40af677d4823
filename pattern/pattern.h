// The rosette: drawing parameters, their derivation, and the drawing step.
// Every step is a pure function of the step counter, the parameters and the
// size of the area, so a run can be resumed or replayed exactly.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "canvas.h"
#include "desk.h"
#include "numeric.h"

namespace vireska {

// The step counter wraps to 0 when it reaches this value (equality only).
constexpr int32_t kCounterWrap = 3000000;
constexpr int32_t kRingSlots = 800;
// The most corners a pass draws exactly: with the angle step accumulated in
// float32, the loop runs Corners times for every count up to 1900 and not for
// 1901. Far above it the sum stops growing (beyond about 26 million corners
// the loop never ends), and long before that a step takes seconds.
constexpr int32_t kMostCorners = 1900;

// Drawing parameters of one process, and the drawing state they start
// from, as DerivePattern makes them. The drawing goes on in a StepRunner,
// which keeps its own state (the counter, and each rosette's scaled length
// and ring): nothing is written back here.
struct PatternSettings {
    int32_t FineDelay = 0;     // busy-wait passes after a step, only while SleepMs is 0
    int32_t SleepMs = 0;       // pause after each step
    int32_t LineCount = 0;     // ring size; below 1 acts as 1
    int32_t Corners = 0;       // lines per half of a line set (only via AngleStep)
    int32_t LineLength = 0;    // half-length on a 480-pixel-high area; rescaled by the first step
    int32_t SpinMode = 0;      // 1 fast, 2 slow second colour; anything else: same colour
    int32_t EraseMode = 0;     // exactly 1: old line sets are drawn again in black
    int32_t AutoLength = 0;    // exactly 1: the length swings with the counter
    float ZoomFactor = 0.0f;   // midpoint radius reaches (height div 2) * ZoomFactor
    int32_t ContinueAt = 0;    // start value of StepCounter
    MonitorMode Monitors = MonitorMode::EveryMonitor;  // where the rosette goes on a desk of several monitors

    float AngleStep = 0.0f;
    int32_t StepCounter = 0;
    bool FirstStep = true;
    int32_t RingHead = 0;
};

// The raw values the settings reader hands over after its checksum and
// limits. As made here they are the values of a missing settings file: the
// defaults of the settings file's keys are taken from these.
struct PatternInput {
    int32_t Delay = 0, msDelay = 5, LinZahl = 200, EckenZahl = 7, LinLaenge = 25;
    int32_t Spinit = 2, Erase = 1, AutoLength = 1, Zoom = 15;
    int32_t continueat = 0, continue_ = 0;
    int32_t Monitors = 1;
};
inline constexpr PatternInput kMissingFileInput{};

// The random start: a multiple of 100 from 0 to 29999 * 100.
// `seed` is the time of day in milliseconds.
int32_t RandomStart(uint32_t seed);
// Milliseconds since midnight, local time: the seed of the random start.
uint32_t TimeOfDayMs();

// Fills the record from the reader's values and derives the drawing values.
// With continue_ 0 the start is RandomStart(seed).
PatternSettings DerivePattern(const PatternInput& in, uint32_t seed);

// One line set of the ring.
struct LineSlot {
    int32_t Radius = 0;
    int32_t HalfLength = 0;
    float PositionAngle = 0.0f;
    float DirectionAngle = 0.0f;
};

// Per-run drawing state that is not part of PatternSettings.
struct RosetteState {
    LineSlot LineRing[kRingSlots + 1] = {};  // slots 1..800; slot 0 unused
    int32_t RingTail = 0;
    int32_t LengthSwing = 0;
};

// The angles of the lines of one pass over `slot` with the mirror sign
// `sigma`: fn(alpha, beta) for line 1 to Corners, alpha turning the line's
// midpoint about the centre and beta its direction, each stored as float32 and
// one angle step past the line before. The loop runs to 6.28, not 2 pi: with
// float32 accumulation it runs exactly Corners times.
template <typename Fn>
void ForEachLine(const PatternSettings& ps, const LineSlot& slot, float sigma, Fn&& fn) {
    float alpha = Store32(static_cast<long double>(sigma) * slot.PositionAngle);
    float beta = Store32(static_cast<long double>(sigma) * slot.DirectionAngle);
    for (float t = 0.0f; t < 6.28L; t = Store32(static_cast<long double>(t) + ps.AngleStep)) {
        alpha = Store32(static_cast<long double>(alpha) + ps.AngleStep);
        beta = Store32(static_cast<long double>(beta) + ps.AngleStep);
        fn(alpha, beta);
    }
}

// The counter value the next step will draw.
int32_t NextCounter(int32_t stepCounter);

// The sines and cosines of the lines of a step's four passes, kept for the
// other rosettes of the same step: every monitor's rosette draws line sets
// of the same angles (only radii and lengths differ with the monitor's size),
// so only the first one evaluates them. A pass whose slot has other angles
// (a rosette laid out anew has empty slots) evaluates its own.
struct StepTrig {
    struct Pass {
        bool Valid = false;
        float Position = 0.0f, Direction = 0.0f;
        std::vector<long double> Values;  // cos alpha, sin alpha, cos beta, sin beta for each line
    };
    Pass Passes[4];  // (sigma -1, +1) x (the new line set, the erased one)
    void Forget() {
        for (Pass& p : Passes) p.Valid = false;
    }
};

// Draws one step on `canvas`, an area of `width` x `height` pixels; with
// `trig`, the angles' sines and cosines are taken from it where it has them
// and left there for the rosettes after this one.
void malen(PatternSettings& ps, RosetteState& st, Canvas& canvas, int32_t width, int32_t height,
           StepTrig* trig = nullptr);

// Draws every operation on each of several canvases: one rosette that
// several monitors show, each canvas placing it where its monitor has it.
class FanOutCanvas : public Canvas {
public:
    explicit FanOutCanvas(std::vector<Canvas*> targets) : Targets(std::move(targets)) {}
    void BeginStep(int32_t n) override;
    void EndStep() override;
    void SetPen(ColorRef color) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void FillBlack(const Rect& r) override;

private:
    std::vector<Canvas*> Targets;
};

// The platform-free half of the drawing thread: the rosettes it draws, each
// on the canvases that show it, and what each canvas has to clear at the
// next step. With one rosette on one canvas it is the single drawing of a
// window. It keeps the drawing's whole state: the settings it was made with
// are its own copy, and every rosette starts from them.
//
// The settings may be several looks (a different preset on each monitor):
// each look has its own settings and its own step counter, and rosette i of
// the desk draws look i (modulo their number). With one look, as usual, every
// rosette draws from the one counter.
class StepRunner {
public:
    // A canvas that shows a rosette, or a part of it: `Area` is that part in
    // the rosette's coordinates (the canvas maps them to where the part is
    // shown); the rosette's first step clears it.
    struct View {
        Canvas* Target = nullptr;
        Rect Area;
        friend bool operator==(const View& a, const View& b) { return a.Target == b.Target && a.Area == b.Area; }
    };
    // A rosette as a layout of the desk wants it: its size and its views.
    struct Layout {
        int32_t Width = 0, Height = 0;
        std::vector<View> Views;
    };

    // No rosette yet: AddRosette or LayOut adds them. The counter starts at
    // the settings' StepCounter.
    explicit StepRunner(const PatternSettings& settings);
    // Several looks, each with its counter at its StepCounter (at least one).
    explicit StepRunner(std::vector<PatternSettings> looks);
    // One rosette of the area's size on one canvas; the area's top-left is 0, 0.
    StepRunner(const PatternSettings& settings, Canvas* canvas, const Rect& area);

    // The settings the runner was made with (the first look's).
    const PatternSettings& Settings() const { return Looks.front().Configured; }
    size_t LookCount() const { return Looks.size(); }
    const PatternSettings& LookSettings(size_t look) const { return Looks.at(look).Configured; }
    // The counter of a look's last step drawn (before the first step, the
    // start): where a later run resumes.
    int32_t Counter(size_t look = 0) const { return Looks.at(look).Counter; }
    // Every look's counter, in the looks' order.
    std::vector<int32_t> Counters() const {
        std::vector<int32_t> counters;
        for (const Look& l : Looks) counters.push_back(l.Counter);
        return counters;
    }
    // What rosette `index` draws with now (its line length scaled to its
    // height, its ring head, whether its first step is still to come); the
    // counter is its look's.
    const PatternSettings& RosetteDrawing(size_t index) const { return Rosettes.at(index)->Own; }
    // The look that rosette `index` draws.
    size_t LookOf(size_t index) const { return Rosettes.at(index)->Look; }

    // A rosette of `width` x `height` that `views` show, drawing the look of
    // its place among the rosettes. It starts as the look's settings did when
    // the runner was made (its ring empty, its line length still to be scaled
    // to its height) and goes on from the look's counter.
    void AddRosette(int32_t width, int32_t height, std::vector<View> views);
    // The rosettes become those of `wanted`, in its order. One that is there
    // already, of the same size with the same views, goes on as it is (its
    // look, picture, ring and pending repaints untouched) unless one of its
    // canvases is in `lost` (its window lost its picture); every other one
    // starts as AddRosette's do, with the look of its place in `wanted`; the
    // rosettes not wanted go. So a change of the desk starts anew only the
    // rosettes that it changed.
    void LayOut(std::vector<Layout> wanted, const std::vector<Canvas*>& lost = {});
    // Draws as `looks` say from now on, each from its counter: every rosette
    // starts anew where it is (its first step clears its views), drawing the
    // look of its place.
    void StartAnew(std::vector<PatternSettings> looks);
    void StartAnew(const PatternSettings& settings) { StartAnew(std::vector<PatternSettings>{settings}); }
    // The rosettes that `target` shows go, before the canvas does: no step
    // draws on it, and a later canvas at its address is never taken for it.
    void Forget(const Canvas* target);
    // The rosettes go; the counter stays.
    void ClearRosettes();

    // The area to fill black at the next step, in the rosette's coordinates,
    // on the view whose canvas is `target`.
    void SetRepaintRect(Canvas* target, const Rect& r);
    // Whether any rosette (of `look`) has a canvas to draw on.
    bool HasCanvas() const;
    bool HasCanvas(size_t look) const;

    // A step of every look.
    void AStep();
    // For each rosette of `look`: its views' repaint areas, then malen; the
    // look's counter goes on by one; then the rosette's FirstStep is cleared.
    void AStep(size_t look);

private:
    struct Look {
        PatternSettings Configured;  // its rosettes start from these
        int32_t Counter = 0;
        StepTrig Trig;  // shared by its rosettes of a step
    };
    struct Rosette {
        size_t Look = 0;
        int32_t Width = 0, Height = 0;
        PatternSettings Own;  // its scaled length and ring head; the counter is its look's
        RosetteState State;
        std::vector<View> Views;
        std::vector<Rect> Repaint;  // per view
        std::unique_ptr<FanOutCanvas> Fan;  // with several views
        Canvas* Target = nullptr;  // what malen draws on
    };
    std::unique_ptr<Rosette> MakeRosette(size_t look, int32_t width, int32_t height, std::vector<View> views) const;
    void Repaint(Rosette& r);

    std::vector<Look> Looks;
    std::vector<std::unique_ptr<Rosette>> Rosettes;
};

}  // namespace vireska
