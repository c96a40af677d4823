// vireska-render: draws steps of the rosette onto a software canvas and writes
// a PNG picture and/or a trace of the drawing operations.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "numeric.h"
#include "pattern.h"
#include "file_profile.h"
#include "platform_profile.h"
#include "presets.h"
#include "rotation.h"
#include "settings_file.h"
#include "soft_canvas.h"
#include "trace_canvas.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace vireska;

constexpr const char* kUsage =
    "usage: vireska-render [--ini PATH | --preset NAME|N] [--start N] [--size WxH] [--steps K] [--png FILE] "
    "[--part X,Y,WxH] [--monitors N [--monitor K]] [--trace FILE|-] [--settings] [--list-presets]";

// The most monitors a desk of the tool's may have.
constexpr int kMostMonitors = 64;

// The largest picture the tool draws: 2^28 pixels (1 GiB of canvas).
constexpr int64_t kMaxPixels = int64_t{1} << 28;

struct Options {
    std::optional<std::string> ini;
    std::optional<int> preset;  // a factory preset, by its position
    std::optional<int32_t> start;
    int32_t width = 1024, height = 768;
    int64_t steps = 1000;
    std::optional<std::string> png, trace;
    std::optional<Rect> part;  // the part of the picture that the PNG holds
    bool settings = false;     // print the values read and stop
    // The desk the next start draws on, and the monitor (1 to monitors, in
    // the system's order) whose rosette the tool draws.
    int monitors = 1, monitor = 1;
    bool monitorsGiven = false;
};

// An error ends the run through main, so that every output still open
// removes its temporary file on the way.
struct Failure {
    std::string Message;
};
[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

// A whole decimal integer within [lo, hi], or nothing.
std::optional<int64_t> ParseInteger(const std::string& text, int64_t lo, int64_t hi) {
    if (text.empty()) return std::nullopt;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{1} << 40) return std::nullopt;
    }
    if (text[0] == '-') value = -value;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

// A factory preset by its position (0 to 36) or its name.
int FactoryPresetByNameOrNumber(const std::string& text) {
    const int count = kFactoryPresetCount;
    if (const auto n = ParseInteger(text, 0, count - 1)) return static_cast<int>(*n);
    for (int i = 0; i < count; ++i)
        if (text == kFactoryPresets[i].Name) return i;
    Fail("no factory preset '" + text + "': give a number from 0 to " + std::to_string(count - 1) +
         " or a name, such as 'Alice in Wonderland'");
}

// "WxH", each at least 1, at most 2^28 pixels in all.
void ParseSize(const std::string& v, Options& o) {
    const size_t x = v.find_first_of("xX");
    const auto w = x == std::string::npos ? std::nullopt : ParseInteger(v.substr(0, x), 1, 1 << 20);
    const auto h = x == std::string::npos ? std::nullopt : ParseInteger(v.substr(x + 1), 1, 1 << 20);
    if (!w || !h || v[0] == '+' || v[x + 1] == '+') Fail("--size needs WxH with whole numbers W, H >= 1, not '" + v + "'");
    if (*w * *h > kMaxPixels) Fail("--size " + v + " is larger than 2^28 pixels");
    o.width = static_cast<int32_t>(*w), o.height = static_cast<int32_t>(*h);
}

// X,Y,WxH: what one monitor of a desk shows of a rosette drawn across several.
Rect ParsePart(const std::string& v) {
    const size_t c1 = v.find(','), c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
    const size_t x = c2 == std::string::npos ? c2 : v.find_first_of("xX", c2);
    std::optional<int64_t> px, py, pw, ph;
    if (x != std::string::npos) {
        px = ParseInteger(v.substr(0, c1), 0, 1 << 20), py = ParseInteger(v.substr(c1 + 1, c2 - c1 - 1), 0, 1 << 20);
        pw = ParseInteger(v.substr(c2 + 1, x - c2 - 1), 1, 1 << 20), ph = ParseInteger(v.substr(x + 1), 1, 1 << 20);
    }
    if (!px || !py || !pw || !ph) Fail("--part needs X,Y,WxH with whole numbers X, Y >= 0 and W, H >= 1, not '" + v + "'");
    return Rect{static_cast<int32_t>(*px), static_cast<int32_t>(*py), static_cast<int32_t>(*px + *pw),
                static_cast<int32_t>(*py + *ph)};
}

// Options that contradict each other, or ask for nothing.
void CheckOptions(const Options& o) {
    if (!o.png && !o.trace && !o.settings) Fail("nothing to write: give --png FILE and/or --trace FILE, or --settings");
    if (o.ini && o.preset) Fail("--ini and --preset both name the settings: give one of them");
    if (o.part && !o.png) Fail("--part goes with --png");
    if (o.part && (o.part->Right > o.width || o.part->Bottom > o.height))
        Fail("--part reaches beyond the picture of --size " + std::to_string(o.width) + "x" + std::to_string(o.height));
    if (o.monitorsGiven && !o.ini) Fail("--monitors goes with --ini");
    if (o.monitor > o.monitors)
        Fail("--monitor " + std::to_string(o.monitor) + " is not one of the desk's " + std::to_string(o.monitors) +
             " monitors (give --monitors N)");
}

// The options that end the tool at once.
void ListPresetsAndExit() {
    for (int i = 0; i < kFactoryPresetCount; ++i) std::printf("%d %s\n", i, kFactoryPresets[i].Name);
    std::exit(std::fflush(stdout) == 0 ? 0 : 2);
}

Options ParseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail("option " + arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--ini") {
            o.ini = value();
        } else if (arg == "--preset") {
            o.preset = FactoryPresetByNameOrNumber(value());
        } else if (arg == "--start") {
            const std::string v = value();
            const auto n = ParseInteger(v, INT32_MIN, INT32_MAX);
            if (!n) Fail("--start needs a 32-bit integer, not '" + v + "'");
            o.start = static_cast<int32_t>(*n);
        } else if (arg == "--size") {
            ParseSize(value(), o);
        } else if (arg == "--steps") {
            const std::string v = value();
            const auto k = ParseInteger(v, 0, INT64_C(1) << 40);
            if (!k) Fail("--steps needs a whole number >= 0, not '" + v + "'");
            o.steps = *k;
        } else if (arg == "--png" || arg == "--trace") {
            (arg == "--png" ? o.png : o.trace) = value();
        } else if (arg == "--part") {
            o.part = ParsePart(value());
        } else if (arg == "--monitors" || arg == "--monitor") {
            const std::string v = value();
            const auto n = ParseInteger(v, 1, kMostMonitors);
            if (!n) Fail(arg + " needs a whole number from 1 to " + std::to_string(kMostMonitors) + ", not '" + v + "'");
            (arg == "--monitors" ? o.monitors : o.monitor) = static_cast<int>(*n);
            o.monitorsGiven |= arg == "--monitors";
        } else if (arg == "--settings") {
            o.settings = true;
        } else if (arg == "--list-presets") {
            ListPresetsAndExit();
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", kUsage);
            std::exit(0);
        } else {
            Fail("unknown option '" + arg + "' (" + kUsage + ")");
        }
    }
    CheckOptions(o);
    return o;
}

// An output that appears under its name only when it is complete: it is
// written to a temporary file beside it and renamed at the end.
class Output {
public:
    explicit Output(const std::string& path) : Path(path), Temp(path + ".part") {
        File = std::fopen(Temp.c_str(), "wb");
        if (!File) Fail("cannot write " + path + ": " + std::strerror(errno));
    }
    ~Output() {
        if (File) std::fclose(File);
        if (!Done) std::remove(Temp.c_str());
    }
    std::FILE* Stream() { return File; }
    const std::string& TempPath() const { return Temp; }
    // Closes the stream; the caller may then write the temporary file by name.
    void CloseStream() {
        if (File && std::fclose(File) != 0) {
            File = nullptr;
            Fail("cannot write " + Path + ": " + std::strerror(errno));
        }
        File = nullptr;
    }
    void Commit() {
        CloseStream();
        std::error_code ec;
        std::filesystem::rename(Temp, Path, ec);
        if (ec) Fail("cannot write " + Path + ": " + ec.message());
        Done = true;
    }

private:
    std::string Path, Temp;
    std::FILE* File = nullptr;
    bool Done = false;
};

// The values the saver would draw with: the start-up reader's, after its
// checksum and limits, and the start given on the command line.
// A factory preset as the saver reads it once the dialog has picked it and
// written the settings: the preset's nine values in the fields, the file's
// rules (checksum, limits) for the rest.
PatternInput PresetInput(int index) {
    SettingValues dialog;  // what a preset does not carry stays the default
    dialog[kBoxIndex] = index;
    for (int k = 0; k < kPresetFields; ++k) dialog[kPresetFieldSettings[k]] = kFactoryPresets[index].Values[k];
    MemoryProfile profile;
    const std::string path = "vireska.ini";
    WriteIniSet(profile, path, dialog);
    return ReadPatternInput(profile, path);
}

// What the next start draws on the monitor asked for, and the presets that
// a rotation chose: one for the desk, or one for each monitor.
struct Loaded {
    PatternInput Input;  // the values of a missing file unless told otherwise
    std::optional<std::string> Preset;  // the desk's
    std::vector<std::optional<std::string>> MonitorPresets;  // each monitor's, where they differ
};

Loaded LoadInput(const Options& o) {
    Loaded loaded;
    if (o.preset) loaded.Input = PresetInput(*o.preset);
    if (o.ini) {
        std::error_code ec;
        const std::string full = std::filesystem::absolute(*o.ini, ec).string();
        PlatformProfile profile;
        const PlannedStart plan = PlanStart(profile, ec ? *o.ini : full, o.monitors);
        // The desk's rosettes take the looks in turn, as the saver's do.
        const auto lookOf = [&](int monitor) -> const PlannedLook& {
            return plan.Looks[static_cast<size_t>(monitor - 1) % plan.Looks.size()];
        };
        loaded.Input = lookOf(o.monitor).Input;
        if (plan.Looks.size() == 1) {
            if (plan.Looks.front().Preset) loaded.Preset = plan.Looks.front().Preset->Name;
        } else {
            for (int m = 1; m <= o.monitors; ++m) {
                const PlannedLook& look = lookOf(m);
                loaded.MonitorPresets.push_back(look.Preset ? std::optional<std::string>(look.Preset->Name) : std::nullopt);
            }
        }
    }
    if (o.start) {
        loaded.Input.continue_ = 1;
        loaded.Input.continueat = *o.start;
    }
    return loaded;
}

// One "key=value" line per key of the settings file, in the reader's order,
// then the preset that a rotation chose ("preset.N" for monitor N where each
// monitor has its own; none for one that draws the settings).
void PrintSettings(const Loaded& loaded) {
    for (const SettingKey& key : kSettingKeys)
        if (key.Field) std::printf("%s=%d\n", key.Name, loaded.Input.*key.Field);
    if (loaded.Preset) std::printf("preset=%s\n", loaded.Preset->c_str());
    for (size_t m = 0; m < loaded.MonitorPresets.size(); ++m)
        if (loaded.MonitorPresets[m]) std::printf("preset.%zu=%s\n", m + 1, loaded.MonitorPresets[m]->c_str());
}

// The picture, or the part of it given.
bool WritePng(const SoftCanvas& canvas, const Rect& part, const std::string& path) {
    const int32_t w = part.Right - part.Left, h = part.Bottom - part.Top;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    size_t i = 0;
    for (int32_t y = part.Top; y < part.Bottom; ++y)
        for (int32_t x = part.Left; x < part.Right; ++x) {
            const ColorRef c = canvas.Pixel(x, y);
            rgb[i++] = static_cast<unsigned char>(c & 0xFF);
            rgb[i++] = static_cast<unsigned char>((c >> 8) & 0xFF);
            rgb[i++] = static_cast<unsigned char>((c >> 16) & 0xFF);
        }
    return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

int Run(int argc, char** argv) {
    const Options o = ParseArguments(argc, argv);
    const Loaded loaded = LoadInput(o);
    const PatternInput& input = loaded.Input;
    if (o.settings) {
        PrintSettings(loaded);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    PatternSettings settings = DerivePattern(input, TimeOfDayMs());

    // Open every output before drawing, so a bad path fails at once.
    std::unique_ptr<Output> traceFile, pngFile;
    std::FILE* traceStream = nullptr;
    if (o.trace) {
        if (*o.trace == "-") {
            traceStream = stdout;
        } else {
            traceFile = std::make_unique<Output>(*o.trace);
            traceStream = traceFile->Stream();
        }
    }
    if (o.png) pngFile = std::make_unique<Output>(*o.png);

    std::unique_ptr<SoftCanvas> picture;
    if (o.png) picture = std::make_unique<SoftCanvas>(o.width, o.height);
    NullCanvas nothing;
    Canvas* target = picture ? static_cast<Canvas*>(picture.get()) : &nothing;
    std::unique_ptr<TraceCanvas> tracer;
    if (traceStream) {
        tracer = std::make_unique<TraceCanvas>(traceStream, target);
        target = tracer.get();
    }

    // The first step fills the whole area black, as the drawing thread's does.
    StepRunner runner(settings, target, Rect{0, 0, o.width, o.height});
    for (int64_t i = 0; i < o.steps; ++i) runner.AStep();

    if (traceStream && (std::fflush(traceStream) != 0 || std::ferror(traceStream)))
        Fail("cannot write " + *o.trace + ": " + std::strerror(errno));
    if (traceFile) traceFile->Commit();
    if (pngFile) {
        pngFile->CloseStream();
        if (!WritePng(*picture, o.part.value_or(Rect{0, 0, o.width, o.height}), pngFile->TempPath()))
            Fail("cannot write " + *o.png);
        pngFile->Commit();
        std::printf("%s\n", o.png->c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    vireska::UseExtendedPrecision();
    try {
        return Run(argc, argv);
    } catch (const Failure& f) {
        std::fprintf(stderr, "vireska-render: %s\n", f.Message.c_str());
        return 2;
    }
}
