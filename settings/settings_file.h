// The settings file: one INI file in the Windows directory, named after the
// running program. Its keys, their defaults, fallbacks and ranges are in one
// table that the reader, the writer, the dialog and the tests share.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

enum SettingId {
    kDelay, kMsDelay, kLinZahl, kEckenZahl, kLinLaenge, kSpinit, kErase, kAutoLength, kZoom,
    kIndikator, kContinueAt, kContinue, kBoxIndex, kMonitors, kSettingCount
};

struct SettingKey {
    const char* Name;           // the INI key, in Windows-1252
    int32_t Default;            // when missing or malformed
    std::optional<int32_t> Fallback;  // start-up value when the checksum fails
    int32_t Min, Max, Step;     // the dialog's range (Min == Max: no limits)
};

extern const SettingKey kSettingKeys[kSettingCount];

// The integer reading rule: a signed decimal, or hexadecimal after "$", "0x"
// or "0X" (eight digits fill 32 bits); anything else is no integer.
std::optional<int32_t> ParseIniInteger(const std::string& text);
int32_t ReadInteger(Profile& p, const std::string& path, const char* section, const char* key, int32_t def);
bool WriteInteger(Profile& p, const std::string& path, const char* section, const char* key, int32_t value);

// The checksum over the six geometry keys, in 32-bit arithmetic.
int32_t GeometryChecksum(int32_t lines, int32_t corners, int32_t length, int32_t spin, int32_t erase, int32_t autoLength);

// Windows directory, "\", the program's file name with its extension
// replaced by `extension` (".INI" for the start-up reader, ".ini" for the dialog).
std::string SettingsPath(const std::string& windowsDirectory, const std::string& programFile,
                         const std::string& extension);
// The program file's name without folder and extension, every letter after
// the first in lower case.
std::string ApplicationTitle(const std::string& programFile);

// A value for each key of "Vireska Settings", by the key's id.
struct SettingValues {
    std::array<int32_t, kSettingCount> Values{};
    int32_t& operator[](SettingId id) { return Values[id]; }
    int32_t operator[](SettingId id) const { return Values[id]; }
};

// The keys that the dialog's spin fields SpinEdit1 to SpinEdit10 edit: the
// nine fields of a preset record, then the resume position.
constexpr int kSpinFields = 10;
constexpr SettingId kSpinFieldSettings[kSpinFields] = {kDelay,  kLinZahl,     kEckenZahl, kLinLaenge, kSpinit,
                                                        kErase,  kAutoLength, kMsDelay,   kZoom,      kContinueAt};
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

// The keys that reach the drawing, in the reader's order, and the field of
// the reader's values that each fills.
constexpr SettingId kReaderKeys[] = {kDelay, kMsDelay, kLinZahl, kEckenZahl, kLinLaenge, kSpinit,
                                     kErase, kAutoLength, kZoom, kContinueAt, kContinue, kMonitors};
int32_t& InputField(PatternInput& in, SettingId id);
int32_t InputField(const PatternInput& in, SettingId id);

// The start-up reader: keys, checksum fallback and limits; then the derived
// drawing values and the start step (random from `seed` unless "continue").
PatternInput ReadPatternInput(Profile& p, const std::string& path);
PatternSettings ReadIniSet(Profile& p, const std::string& path, uint32_t seed);

// Writes every key in the dialog's order. Stops at the first write that
// fails and returns its message ("Kann nicht nach <path> schreiben").
std::optional<std::string> WriteIniSet(Profile& p, const std::string& path, const SettingValues& v);
std::string WriteErrorMessage(const std::string& path);
// What the full-screen saver stores when it closes: "continueat", the step it
// stopped at. A failed write is not reported (the next run starts elsewhere).
bool WriteResumePosition(Profile& p, const std::string& path, int32_t step);

#ifdef _WIN32
// The Windows directory and the running program's file.
std::string WindowsDirectory();
std::string ProgramFilePath();
#endif

}  // namespace vireska
