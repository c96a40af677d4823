// The settings file: one INI file in the Windows directory, named after the
// running program. Its keys, their defaults, fallbacks and ranges are in one
// table that the reader, the writer, the dialog and the tests share.
#pragma once
#include <array>
#include <iterator>
#include <cstdint>
#include <optional>
#include <string>

#include "numeric.h"
#include "pattern.h"
#include "profile.h"

namespace vireska {

constexpr char kSettingsSection[] = "Vireska Settings";
constexpr char kRegistrationSection[] = "Registration";
constexpr char kVersionKey[] = "Version";
constexpr int32_t kVersionDefault = 300;
// The settings' version: written as this text, compared as its number.
constexpr char kVersionWritten[] = "330";
constexpr int32_t kVersionNumber = (kVersionWritten[0] - '0') * 100 + (kVersionWritten[1] - '0') * 10 + (kVersionWritten[2] - '0');

// The keys of "Vireska Settings". Each is one row of kSettingKeys, which
// holds all there is to know of it; the ids name the rows, in the same order.
enum SettingId {
    kBoxIndex, kDelay, kMsDelay, kLinZahl, kEckenZahl, kLinLaenge, kSpinit, kErase, kAutoLength, kZoom,
    kContinueAt, kContinue, kIndikator, kMonitors, kRotation, kRotationMinutes, kRotationOrder, kMonitorPresets,
    kSettingCount
};

// A key's part in the checksum "indikator" over the geometry: the difference
// of the parts, times 17, in 32-bit arithmetic.
enum class ChecksumPart {
    None,
    First,  // the difference starts from it
    Less,   // taken off the difference
    Sum,    // holds the checksum
};

// How the dialog writes a key's value.
enum class Written {
    Number,  // as a signed decimal
    Flag,    // "1" for any value but 0, else "0"
    // As a signed decimal where the file holds the key or the value is not
    // the default: a file whose user never changed it stays as it was.
    NumberWhenSet,
};

struct SettingKey {
    SettingId Id;
    const char* Name;           // the INI key, in Windows-1252
    int32_t Default;            // when missing or malformed
    std::optional<int32_t> Fallback;  // start-up value when the checksum fails
    int32_t Min, Max, Step;     // the dialog's range (Min == Max: no limits)
    ChecksumPart Checksum;
    int32_t PatternInput::*Field;  // what it fills for the drawing; none: it never reaches it
    int SpinEdit;               // k of the dialog's field "SpinEdit<k>" that edits it; 0: none
    Written As;
    bool OutsideIsDefault = false;  // a value outside the range reads as the default (else only the dialog limits it)
};

// The checksum of `value(id)` over the keys' parts: the difference times 17,
// in 32-bit arithmetic.
template <typename Keys, typename Value>
constexpr int32_t ChecksumOver(const Keys& keys, Value value) {
    int32_t difference = 0;
    for (const SettingKey& key : keys) {
        if (key.Checksum == ChecksumPart::First) difference = Add32(difference, value(key.Id));
        if (key.Checksum == ChecksumPart::Less) difference = Sub32(difference, value(key.Id));
    }
    return Mul32(difference, 17);
}

template <size_t N>
constexpr std::array<SettingKey, N> WithDefaultChecksum(std::array<SettingKey, N> keys) {
    const int32_t sum = ChecksumOver(keys, [&](SettingId id) { return keys[id].Default; });
    for (SettingKey& key : keys)
        if (key.Checksum == ChecksumPart::Sum) key.Default = sum;
    return keys;
}

// The defaults are the values of a missing file; they satisfy the checksum:
// (200 - 7 - 25 - 2 - 1 - 1) * 17 = 2788.
constexpr PatternInput kDefaults = kMissingFileInput;

// Every key, in the order the dialog writes them; the version of section
// "Registration" goes just before the checksum, and a key that came after
// the others goes after them (programs that do not know it ignore it).
inline constexpr auto kSettingKeys = WithDefaultChecksum(std::array<SettingKey, kSettingCount>{{
    {kBoxIndex, "BoxIndex", 0, std::nullopt, -1, 100, 1, ChecksumPart::None, nullptr, 0, Written::Number},
    {kDelay, "Delay", kDefaults.Delay, 0, 0, 1000000, 200, ChecksumPart::None, &PatternInput::Delay, 1, Written::Number},
    {kMsDelay, "msDelay", kDefaults.msDelay, 3, 0, 200, 5, ChecksumPart::None, &PatternInput::msDelay, 8, Written::Number},
    {kLinZahl, "LinZahl", kDefaults.LinZahl, 200, 1, kRingSlots, 1, ChecksumPart::First, &PatternInput::LinZahl, 2, Written::Number},
    {kEckenZahl, "EckenZahl", kDefaults.EckenZahl, 7, 1, 1000, 1, ChecksumPart::Less, &PatternInput::EckenZahl, 3, Written::Number},
    {kLinLaenge, "LinL\xe4nge", kDefaults.LinLaenge, 25, 0, 10000, 1, ChecksumPart::Less, &PatternInput::LinLaenge, 4, Written::Number},
    {kSpinit, "Spinit", kDefaults.Spinit, 2, 0, 2, 1, ChecksumPart::Less, &PatternInput::Spinit, 5, Written::Number},
    {kErase, "Erase", kDefaults.Erase, 1, 0, 1, 1, ChecksumPart::Less, &PatternInput::Erase, 6, Written::Number},
    {kAutoLength, "AutoLength", kDefaults.AutoLength, 1, 0, 1, 1, ChecksumPart::Less, &PatternInput::AutoLength, 7, Written::Number},
    {kZoom, "Zoom", kDefaults.Zoom, std::nullopt, 0, 0, 1, ChecksumPart::None, &PatternInput::Zoom, 9, Written::Number},
    {kContinueAt, "continueat", kDefaults.continueat, std::nullopt, 0, kCounterWrap, 100, ChecksumPart::None, &PatternInput::continueat, 10, Written::Number},
    {kContinue, "continue", kDefaults.continue_, std::nullopt, 0, 1, 1, ChecksumPart::None, &PatternInput::continue_, 0, Written::Flag},
    {kIndikator, "indikator", 0 /* the defaults' checksum */, std::nullopt, 0, 0, 0, ChecksumPart::Sum, nullptr, 0, Written::Number},
    // What it stands for is MonitorModeOf's to say.
    {kMonitors, "Monitors", kDefaults.Monitors, std::nullopt, 0, 2, 1, ChecksumPart::None, &PatternInput::Monitors, 0, Written::Number},
    // The rotation of presets (see rotation.h).
    {kRotation, "Rotation", 0, std::nullopt, 0, 2, 1, ChecksumPart::None, nullptr, 0, Written::NumberWhenSet, true},
    {kRotationMinutes, "RotationMinutes", 10, std::nullopt, 1, 1440, 1, ChecksumPart::None, nullptr, 11, Written::NumberWhenSet, true},
    {kRotationOrder, "RotationOrder", 0, std::nullopt, 0, 1, 1, ChecksumPart::None, nullptr, 0, Written::NumberWhenSet, true},
    {kMonitorPresets, "MonitorPresets", 0, std::nullopt, 0, 1, 1, ChecksumPart::None, nullptr, 0, Written::NumberWhenSet, true},
}});

constexpr bool RowsInTheOrderOfTheirIds() {
    for (int i = 0; i < kSettingCount; ++i)
        if (kSettingKeys[i].Id != i) return false;
    return true;
}
static_assert(RowsInTheOrderOfTheirIds(), "row i of the keys is the key with id i");

// The keys that the dialog's spin fields SpinEdit1 to SpinEdit<kSpinFields> edit.
constexpr int CountSpinFields() {
    int n = 0;
    for (const SettingKey& key : kSettingKeys) n += key.SpinEdit != 0;
    return n;
}
constexpr int kSpinFields = CountSpinFields();
constexpr std::array<SettingId, kSpinFields> SpinFieldKeys() {
    std::array<SettingId, kSpinFields> keys{};
    for (const SettingKey& key : kSettingKeys)
        if (key.SpinEdit != 0) keys[static_cast<size_t>(key.SpinEdit - 1)] = key.Id;
    return keys;
}
// Field k - 1 is the key that SpinEdit<k> edits.
constexpr std::array<SettingId, kSpinFields> kSpinFieldSettings = SpinFieldKeys();
constexpr bool EverySpinFieldOnce() {
    for (int k = 1; k <= kSpinFields; ++k) {
        int n = 0;
        for (const SettingKey& key : kSettingKeys) n += key.SpinEdit == k;
        if (n != 1) return false;
    }
    return true;
}
static_assert(EverySpinFieldOnce(), "the spin fields are SpinEdit1 to SpinEdit<n>, each editing one key");

// The integer reading rule: a signed decimal, or hexadecimal after "$", "0x"
// or "0X" (eight digits fill 32 bits); anything else is no integer.
std::optional<int32_t> ParseIniInteger(const std::string& text);
int32_t ReadInteger(Profile& p, const std::string& path, const char* section, const char* key, int32_t def);
bool WriteInteger(Profile& p, const std::string& path, const char* section, const char* key, int32_t value);


// Windows directory, "\", the program's file name with its extension
// replaced by `extension` (".INI" for the start-up reader, ".ini" for the dialog).
std::string SettingsPath(const std::string& windowsDirectory, const std::string& programFile,
                         const std::string& extension);
// The program file's name without folder and extension, every letter after
// the first in lower case.
std::string ApplicationTitle(const std::string& programFile);

constexpr std::array<int32_t, kSettingCount> DefaultValues() {
    std::array<int32_t, kSettingCount> values{};
    for (const SettingKey& key : kSettingKeys) values[key.Id] = key.Default;
    return values;
}

// A value for each key of "Vireska Settings", by the key's id; each key's
// default until it is given another.
struct SettingValues {
    std::array<int32_t, kSettingCount> Values = DefaultValues();
    int32_t& operator[](SettingId id) { return Values[id]; }
    int32_t operator[](SettingId id) const { return Values[id]; }
};

// The checksum over the geometry keys of `v`, in 32-bit arithmetic.
int32_t GeometryChecksum(const SettingValues& v);

// The value limited to the key's range in the dialog (a key whose lower and
// upper limits are equal has none).
int32_t LimitedToRange(SettingId id, int32_t value);

// Every key of "Vireska Settings" as stored: its value, or its default where
// the key is missing or holds no integer.
SettingValues ReadSettingValues(Profile& p, const std::string& path);

// The two readers of the settings, and how each takes the values as stored.
enum class SettingsReader {
    // At every start: when the checksum fails, the fallbacks of the delays
    // and of the geometry; then the limits the drawing needs.
    StartUp,
    // The dialog's load: each field holds its value limited to its range, and
    // when the checksum over the fields fails, the geometry falls back; the
    // delays stay as shown.
    Dialog,
};
// What `reader` takes from the stored values; keys it does not touch stay as stored.
SettingValues ApplyLoadRules(SettingValues stored, SettingsReader reader);

// The start-up reader: keys, checksum fallback and limits; then the derived
// drawing values and the start step (random from `seed` unless "continue").
PatternInput ReadPatternInput(Profile& p, const std::string& path);
PatternSettings ReadIniSet(Profile& p, const std::string& path, uint32_t seed);

// Writes every key in the dialog's order. Stops at the first write that
// fails and returns its message ("Kann nicht nach <path> schreiben").
std::optional<std::string> WriteIniSet(Profile& p, const std::string& path, const SettingValues& v);
std::string WriteErrorMessage(const std::string& path);
// Whether the file holds `key` in `section` (with any value, an empty one too).
bool HoldsKey(Profile& p, const std::string& path, const char* section, const char* key);
// What the full-screen saver stores when it closes: "continueat", the step it
// stopped at. A failed write is not reported (the next run starts elsewhere).
bool WriteResumePosition(Profile& p, const std::string& path, int32_t step);

#ifdef _WIN32
// The Windows directory and the running program's file.
std::string WindowsDirectory();
std::string ProgramFilePath();
#endif

}  // namespace vireska
