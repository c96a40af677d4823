#include "pattern.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <initializer_list>

#include "numeric.h"

namespace vireska {

namespace {

// A division of the counter by a constant is a product with the reciprocal,
// both in extended precision.
inline long double Per(int32_t n, long double divisor) {
    return static_cast<long double>(n) * (1.0L / divisor);
}

// Colour component on a sine wave: 1 to 255.
inline int32_t Wave(int32_t n, long double divisor) {
    return Round32(std::sin(Per(n, divisor)) * 127.0L + 128.0L);
}

// The pass over one slot: Corners lines turned about the centre by the angle
// step. With `trig` of the same angles, its sines and cosines are taken from
// there; otherwise they are evaluated, and kept in `trig` when it is given.
void Pass(const PatternSettings& ps, const LineSlot& slot, float sigma, int32_t cx, int32_t cy, Canvas& canvas,
          bool draw, StepTrig::Pass* trig) {
    const long double rho = slot.Radius;
    const long double h = slot.HalfLength;
    const bool replay = trig && trig->Valid && trig->Position == slot.PositionAngle &&
                        trig->Direction == slot.DirectionAngle;
    const bool record = trig && !replay;
    if (record) {
        trig->Valid = true;
        trig->Position = slot.PositionAngle, trig->Direction = slot.DirectionAngle;
        trig->Values.clear();
    }
    size_t i = 0;
    ForEachLine(ps, slot, sigma, [&](float alpha, float beta) {
        long double ca, sa, cb, sb;
        if (replay) {
            ca = trig->Values[i], sa = trig->Values[i + 1], cb = trig->Values[i + 2], sb = trig->Values[i + 3];
            i += 4;
        } else {
            ca = std::cos(static_cast<long double>(alpha)), sa = std::sin(static_cast<long double>(alpha));
            cb = std::cos(static_cast<long double>(beta)), sb = std::sin(static_cast<long double>(beta));
            if (record) trig->Values.insert(trig->Values.end(), {ca, sa, cb, sb});
        }
        const int32_t mx = Round32(ca * rho);
        const int32_t my = Round32(sa * rho);
        const int32_t dx = Round32(cb * h);
        const int32_t dy = Round32(sb * h);
        const int32_t px = Add32(Add32(mx, dx), cx), py = Add32(Add32(my, dy), cy);
        const int32_t qx = Add32(Sub32(mx, dx), cx), qy = Add32(Sub32(my, dy), cy);
        canvas.MoveTo(px, py);
        if (!draw) return;
        // A zero-length line still leaves the start pixel.
        if (px == qx && py == qy)
            canvas.LineTo(Add32(px, 1), py);
        else
            canvas.LineTo(qx, qy);
    });
}

// The ring's head moves on to the slot of the new line set; the tail is the
// slot after it, the oldest line set, which this step erases.
void AdvanceRing(PatternSettings& ps, RosetteState& st) {
    int32_t& head = ps.RingHead;
    head = Add32(head, 1);
    if (head > ps.LineCount) head = 1;
    st.RingTail = head + 1;
    if (st.RingTail > ps.LineCount) st.RingTail = 1;
    // The ring has 800 slots; the reader limits LineCount to 800, and a
    // record filled by other code must still not index past the ring.
    if (head > kRingSlots) head = 1;
    if (st.RingTail > kRingSlots) st.RingTail = 1;
}

}  // namespace

int32_t RandomStart(uint32_t seed) {
    // A linear congruential generator; one draw is all the saver needs.
    const uint32_t next = seed * 134775813u + 1u;
    const uint32_t draw = static_cast<uint32_t>((static_cast<uint64_t>(next) * 30000u) >> 32);
    return static_cast<int32_t>(draw) * 100;
}

uint32_t TimeOfDayMs() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &secs);
#else
    localtime_r(&secs, &local);
#endif
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}

PatternSettings DerivePattern(const PatternInput& in, uint32_t seed) {
    PatternSettings ps;
    ps.FineDelay = in.Delay;
    ps.SleepMs = in.msDelay;
    ps.LineCount = in.LinZahl;
    ps.Corners = in.EckenZahl;
    ps.LineLength = in.LinLaenge;
    ps.SpinMode = in.Spinit;
    ps.EraseMode = in.Erase;
    ps.AutoLength = in.AutoLength;
    ps.FirstStep = true;
    ps.RingHead = 0;
    // The decimal constant 6.28318530718, not the exact 2*pi. The reader has
    // made Corners at least 1; a 0 reaching here gives an infinite angle step
    // (one line per pass) rather than a fault.
    ps.AngleStep = Store32(6.28318530718L / static_cast<long double>(in.EckenZahl));
    ps.ZoomFactor = Store32(static_cast<long double>(static_cast<float>(in.Zoom)) * 0.1L);
    ps.Monitors = MonitorModeOf(in.Monitors);
    ps.ContinueAt = in.continue_ == 0 ? RandomStart(seed) : in.continueat;
    ps.StepCounter = ps.ContinueAt;
    return ps;
}

int32_t NextCounter(int32_t stepCounter) {
    const int32_t n = Add32(stepCounter, 1);
    return n == kCounterWrap ? 0 : n;
}

void malen(PatternSettings& ps, RosetteState& st, Canvas& canvas, int32_t width, int32_t height, StepTrig* trig) {
    const int32_t cx = Div32(width, 2), cy = Div32(height, 2);
    // The configured length means pixels on an area 480 pixels high.
    if (ps.FirstStep)
        ps.LineLength = Round32(static_cast<long double>(cy) * (1.0L / 240.0L) * ps.LineLength);
    const int32_t L = ps.LineLength;

    int32_t& n = ps.StepCounter;
    n = Add32(n, 1);
    if (n == kCounterWrap) {
        n = 0;
        // The pen is black here: every step ends with the black erase pen.
        canvas.Rectangle(0, 0, width, height);
    }

    // Length swing -2..2, one cycle in about 6283 steps.
    const int32_t s = ps.AutoLength == 1 ? Round32(std::sin(Per(n, 1000.0L)) * 1.9L) : 0;
    st.LengthSwing = s;

    AdvanceRing(ps, st);
    LineSlot& slot = st.LineRing[ps.RingHead];
    slot.Radius = Round32(std::fabs(std::sin(Per(n, 100.0L))) *
                          (static_cast<long double>(cy) * static_cast<long double>(ps.ZoomFactor)));
    const int32_t absS = s < 0 ? -s : s;
    slot.HalfLength = Add32(Mul32(absS - 1, L), Div32(Mul32(Mul32(slot.Radius, L), s), 200));
    slot.PositionAngle = Store32((std::sin(Per(n, 170.0L)) + std::sin(Per(n, 410.0L)) * 0.5L) * 5.28L);
    slot.DirectionAngle = Store32(std::cos(Per(n, 333.0L)) * 6.28L);

    int32_t red = Wave(n, 38.0L), green = Wave(n, 28.0L), blue = Wave(n, 18.0L);
    const LineSlot& tail = st.LineRing[st.RingTail];
    for (int half = 0; half < 2; ++half) {
        const float sigma = half == 0 ? -1.0f : 1.0f;
        canvas.SetPen(MakeColor(red, green, blue));
        Pass(ps, slot, sigma, cx, cy, canvas, true, trig ? &trig->Passes[2 * half] : nullptr);
        canvas.SetPen(0);
        Pass(ps, tail, sigma, cx, cy, canvas, ps.EraseMode == 1, trig ? &trig->Passes[2 * half + 1] : nullptr);
        if (ps.SpinMode == 1) {
            red = Wave(n, 5.0L), green = Wave(n, 6.0L), blue = Wave(n, 7.0L);
        } else if (ps.SpinMode == 2) {
            red = Wave(n, 68.0L), green = Wave(n, 58.0L), blue = Wave(n, 48.0L);
        }
    }
}

void FanOutCanvas::BeginStep(int32_t n) {
    for (Canvas* t : Targets) t->BeginStep(n);
}
void FanOutCanvas::EndStep() {
    for (Canvas* t : Targets) t->EndStep();
}
void FanOutCanvas::SetPen(ColorRef color) {
    for (Canvas* t : Targets) t->SetPen(color);
}
void FanOutCanvas::MoveTo(int32_t x, int32_t y) {
    for (Canvas* t : Targets) t->MoveTo(x, y);
}
void FanOutCanvas::LineTo(int32_t x, int32_t y) {
    for (Canvas* t : Targets) t->LineTo(x, y);
}
void FanOutCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (Canvas* t : Targets) t->Rectangle(left, top, right, bottom);
}
void FanOutCanvas::FillBlack(const Rect& r) {
    for (Canvas* t : Targets) t->FillBlack(r);
}

StepRunner::StepRunner(const PatternSettings& settings) : StepRunner(std::vector<PatternSettings>{settings}) {}

StepRunner::StepRunner(std::vector<PatternSettings> looks) {
    if (looks.empty()) looks.emplace_back();
    for (PatternSettings& s : looks) Looks.push_back(Look{s, s.StepCounter, {}});
}

StepRunner::StepRunner(const PatternSettings& settings, Canvas* canvas, const Rect& area) : StepRunner(settings) {
    const int32_t w = Sub32(area.Right, area.Left), h = Sub32(area.Bottom, area.Top);
    AddRosette(w, h, {View{canvas, Rect{0, 0, w, h}}});
}

std::unique_ptr<StepRunner::Rosette> StepRunner::MakeRosette(size_t look, int32_t width, int32_t height,
                                                               std::vector<View> views) const {
    auto r = std::make_unique<Rosette>();
    r->Look = look;
    r->Width = width, r->Height = height;
    r->Own = Looks[look].Configured;
    std::vector<Canvas*> targets;
    for (const View& v : views) {
        r->Repaint.push_back(v.Area);  // the first step paints the whole view black
        if (v.Target) targets.push_back(v.Target);
    }
    r->Views = std::move(views);
    if (targets.size() == 1) {
        r->Target = targets.front();
    } else if (targets.size() > 1) {
        r->Fan = std::make_unique<FanOutCanvas>(targets);
        r->Target = r->Fan.get();
    }
    return r;
}

void StepRunner::AddRosette(int32_t width, int32_t height, std::vector<View> views) {
    Rosettes.push_back(MakeRosette(Rosettes.size() % Looks.size(), width, height, std::move(views)));
}

void StepRunner::LayOut(std::vector<Layout> wanted, const std::vector<Canvas*>& lost) {
    const auto stays = [&](const Rosette& r, const Layout& w) {
        if (r.Width != w.Width || r.Height != w.Height || r.Views != w.Views) return false;
        for (const View& v : r.Views)
            if (std::find(lost.begin(), lost.end(), v.Target) != lost.end()) return false;
        return true;
    };
    std::vector<std::unique_ptr<Rosette>> laid;
    for (Layout& w : wanted) {
        const auto same = std::find_if(Rosettes.begin(), Rosettes.end(), [&](const std::unique_ptr<Rosette>& r) {
            return r && stays(*r, w);
        });
        laid.push_back(same != Rosettes.end()
                           ? std::move(*same)
                           : MakeRosette(laid.size() % Looks.size(), w.Width, w.Height, std::move(w.Views)));
    }
    Rosettes = std::move(laid);
}

void StepRunner::Forget(const Canvas* target) {
    Rosettes.erase(std::remove_if(Rosettes.begin(), Rosettes.end(),
                                  [&](const std::unique_ptr<Rosette>& r) {
                                      return std::any_of(r->Views.begin(), r->Views.end(),
                                                         [&](const View& v) { return v.Target == target; });
                                  }),
                   Rosettes.end());
}

void StepRunner::ClearRosettes() { Rosettes.clear(); }

void StepRunner::StartAnew(std::vector<PatternSettings> looks) {
    if (looks.empty()) looks.emplace_back();
    Looks.clear();
    for (PatternSettings& s : looks) Looks.push_back(Look{s, s.StepCounter, {}});
    for (size_t i = 0; i < Rosettes.size(); ++i)
        Rosettes[i] = MakeRosette(i % Looks.size(), Rosettes[i]->Width, Rosettes[i]->Height, Rosettes[i]->Views);
}

void StepRunner::SetRepaintRect(Canvas* target, const Rect& r) {
    for (auto& rosette : Rosettes)
        for (size_t i = 0; i < rosette->Views.size(); ++i)
            if (rosette->Views[i].Target == target) rosette->Repaint[i] = r;
}

bool StepRunner::HasCanvas() const {
    for (const auto& r : Rosettes)
        if (r->Target) return true;
    return false;
}

bool StepRunner::HasCanvas(size_t look) const {
    for (const auto& r : Rosettes)
        if (r->Target && r->Look == look) return true;
    return false;
}

void StepRunner::Repaint(Rosette& r) {
    for (size_t i = 0; i < r.Views.size(); ++i) {
        if (r.Views[i].Target) r.Views[i].Target->FillBlack(r.Repaint[i]);
        r.Repaint[i] = Rect{};
    }
}

void StepRunner::AStep() {
    for (size_t look = 0; look < Looks.size(); ++look) AStep(look);
}

void StepRunner::AStep(size_t look) {
    if (look >= Looks.size() || !HasCanvas(look)) return;
    Look& l = Looks[look];
    const int32_t before = l.Counter;
    int32_t after = before;
    size_t drawing = 0;
    for (const auto& r : Rosettes) drawing += r->Target && r->Look == look ? 1 : 0;
    // With several rosettes of the look, the first one's sines and cosines serve the others.
    StepTrig* trig = drawing > 1 ? &l.Trig : nullptr;
    l.Trig.Forget();
    for (auto& r : Rosettes) {
        if (!r->Target || r->Look != look) continue;
        for (const View& v : r->Views)
            if (v.Target) v.Target->BeginStep(NextCounter(before));
        Repaint(*r);
        // Every rosette of the look draws the same counter value.
        r->Own.StepCounter = before;
        malen(r->Own, r->State, *r->Target, r->Width, r->Height, trig);
        r->Target->EndStep();
        r->Own.FirstStep = false;
        after = r->Own.StepCounter;
    }
    l.Counter = after;
}

}  // namespace vireska
