/*
 * Reads and writes the INI settings through a Profile, driven row by row by the kSettingKeys
 * table. ReadSettingValues parses each key with ParseIniInteger and falls back to the row's
 * default; ApplyLoadRules then turns those stored values into what the start-up reader or the
 * dialog takes. ReadPatternInput chains the two and copies each row that has a Field into a
 * PatternInput, which ReadIniSet hands to DerivePattern. WriteIniSet goes the other way in table
 * order, recomputing the checksum as it writes it. Helpers build the file's path and title from
 * the program file, and on Windows fetch the directories into growing buffers.
 */
#include "settings_file.h"

#include "numeric.h"
#include "vireska_version.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vireska {

// The settings written by release 3.3.0 carry the version 330.
static_assert(kVersionNumber == VIRESKA_VERSION_MAJOR * 100 + VIRESKA_VERSION_MINOR * 10 + VIRESKA_VERSION_PATCH,
              "the settings' version follows the release");

std::optional<int32_t> ParseIniInteger(const std::string& text) {
    size_t i = 0;
    int base = 10;
    // A lone "$" or "0x" is no prefix: "$" then fails as a digit, and "0x" reads '0' and then
    // fails on 'x'.
    if (text.size() > 1 && text[0] == '$') {
        base = 16, i = 1;
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16, i = 2;
    }
    bool negative = false;
    // Only decimals take a sign, so "$-1" fails on the '-'.
    if (base == 10 && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Nothing after the prefix or sign, as in "" or "-", is no integer; ReadInteger then returns
    // its default.
    if (i >= text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so nine hex digits or an eleven-digit decimal fail long before
        // the 64-bit value could overflow.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (base == 16) return Wrap(static_cast<uint32_t>(value));
    // The negative limit is one larger: "-2147483648" reads, but "-2147483649" and "2147483648" do
    // not.
    if (negative ? value > 2147483648ull : value > 2147483647ull) return std::nullopt;
    // The magnitude is negated in unsigned arithmetic, which wraps modulo 2^32, before Wrap maps
    // it to a signed value.
    return negative ? Wrap(0u - static_cast<uint32_t>(value)) : static_cast<int32_t>(value);
}

int32_t ReadInteger(Profile& p, const std::string& path, const char* section, const char* key, int32_t def) {
    return ParseIniInteger(p.ReadString(path, section, key, "")).value_or(def);
}

bool WriteInteger(Profile& p, const std::string& path, const char* section, const char* key, int32_t value) {
    return p.WriteString(path, section, key, std::to_string(value));
}

int32_t GeometryChecksum(const SettingValues& v) {
    return ChecksumOver(kSettingKeys, [&](SettingId id) { return v[id]; });
}

std::string SettingsPath(const std::string& windowsDirectory, const std::string& programFile,
                         const std::string& extension) {
    const size_t slash = programFile.find_last_of("\\:");
    const std::string name = slash == std::string::npos ? programFile : programFile.substr(slash + 1);
    std::string path = windowsDirectory + "\\" + name;
    // Only a dot after the last backslash marks an extension: with directory "C:\My.Dir" and file
    // "Saver", the last mark is the backslash and nothing is cut.
    const size_t mark = path.find_last_of(".:\\");
    if (mark != std::string::npos && path[mark] == '.') path.erase(mark);
    return path + extension;
}

std::string ApplicationTitle(const std::string& programFile) {
    const size_t slash = programFile.find_last_of("\\:/");
    std::string name = slash == std::string::npos ? programFile : programFile.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    // Starts at index 1 and lowers only ASCII capitals, so "VIRESKA.SCR" gives "Vireska".
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

int32_t LimitedToRange(SettingId id, int32_t value) {
    const SettingKey& key = kSettingKeys[id];
    if (key.Min == key.Max) return value;
    return value < key.Min ? key.Min : value > key.Max ? key.Max : value;
}

SettingValues ReadSettingValues(Profile& p, const std::string& path) {
    SettingValues v;
    for (int id = 0; id < kSettingCount; ++id)
        v.Values[id] = ReadInteger(p, path, kSettingsSection, kSettingKeys[id].Name, kSettingKeys[id].Default);
    return v;
}

SettingValues ApplyLoadRules(SettingValues v, SettingsReader reader) {
    const bool startUp = reader == SettingsReader::StartUp;
    for (const SettingKey& key : kSettingKeys)
        if (key.OutsideIsDefault && (v[key.Id] < key.Min || v[key.Id] > key.Max)) v[key.Id] = key.Default;
    // The dialog's fields hold their values limited, and the checksum looks at the fields.
    if (!startUp)
        for (SettingId id : kSpinFieldSettings) v[id] = LimitedToRange(id, v[id]);
    // For the dialog this compares the limited fields, because the limiting above runs first.
    if (GeometryChecksum(v) != v[kIndikator]) {
        // Both fall back for the geometry; the start-up reader for the delays too.
        for (const SettingKey& key : kSettingKeys)
            if (key.Fallback && (startUp || key.Checksum != ChecksumPart::None)) v[key.Id] = *key.Fallback;
    }
    // Any value but 0, 1 and 2 is the default.
    v[kMonitors] = static_cast<int32_t>(MonitorModeOf(v[kMonitors]));
    // The dialog stops here; the clamps below serve only the start-up drawing.
    if (!startUp) return v;
    if (v[kDelay] < 0) v[kDelay] = 0;
    if (v[kMsDelay] < 0) v[kMsDelay] = 0;
    // After this step Delay and msDelay are never both above zero: a positive msDelay zeroes
    // Delay.
    if (v[kMsDelay] > 0) v[kDelay] = 0;
    if (v[kEckenZahl] < 1) v[kEckenZahl] = kSettingKeys[kEckenZahl].Default;
    // Only a hand-edited file goes beyond the dialog's 1000; the drawing step
    // stays short and exact up to this count.
    if (v[kEckenZahl] > kMostCorners) v[kEckenZahl] = kMostCorners;
    if (v[kLinZahl] > kRingSlots) v[kLinZahl] = kRingSlots;  // the ring holds no more
    return v;
}

PatternInput ReadPatternInput(Profile& p, const std::string& path) {
    const SettingValues v = ApplyLoadRules(ReadSettingValues(p, path), SettingsReader::StartUp);
    PatternInput in;
    for (const SettingKey& key : kSettingKeys)
        if (key.Field) in.*key.Field = v[key.Id];
    return in;
}

PatternSettings ReadIniSet(Profile& p, const std::string& path, uint32_t seed) {
    return DerivePattern(ReadPatternInput(p, path), seed);
}

bool WriteResumePosition(Profile& p, const std::string& path, int32_t step) {
    return WriteInteger(p, path, kSettingsSection, kSettingKeys[kContinueAt].Name, step);
}

std::string WriteErrorMessage(const std::string& path) { return "Kann nicht nach " + path + " schreiben"; }

bool HoldsKey(Profile& p, const std::string& path, const char* section, const char* key) {
    // A missing key reads as whatever default is asked for; a stored one as itself.
    return p.ReadString(path, section, key, "0") != "0" || p.ReadString(path, section, key, "1") != "1";
}

std::optional<std::string> WriteIniSet(Profile& p, const std::string& path, const SettingValues& v) {
    auto write = [&](const char* section, const char* key, const std::string& value) {
        return p.WriteString(path, section, key, value);
    };
    for (const SettingKey& key : kSettingKeys) {
        int32_t value = v[key.Id];
        // On the checksum row the version goes to Registration first, and the indikator written is
        // recomputed from v, so it always matches the geometry values just written.
        if (key.Checksum == ChecksumPart::Sum) {
            if (!write(kRegistrationSection, kVersionKey, kVersionWritten)) return WriteErrorMessage(path);
            value = GeometryChecksum(v);
        }
        if (key.As == Written::NumberWhenSet && value == key.Default && !HoldsKey(p, path, kSettingsSection, key.Name))
            continue;  // neither in the file nor changed
        const std::string text = key.As == Written::Flag ? (value != 0 ? "1" : "0") : std::to_string(value);
        if (!write(kSettingsSection, key.Name, text)) return WriteErrorMessage(path);
    }
    return std::nullopt;
}

#ifdef _WIN32
std::string WindowsDirectory() {
    // The directory is read into a buffer that holds it, however long it is.
    std::string dir(MAX_PATH, '\0');
    UINT n = GetWindowsDirectoryA(dir.data(), static_cast<UINT>(dir.size()));
    // When the buffer is short the call returns the size needed including the terminator, else the
    // length without it; one retry with that size follows.
    if (n >= dir.size()) {
        dir.resize(n + 1);
        n = GetWindowsDirectoryA(dir.data(), static_cast<UINT>(dir.size()));
    }
    // A zero from failure, or a second call that is still short, gives an empty string.
    dir.resize(n < dir.size() ? n : 0);
    return dir;
}

std::string ProgramFilePath() {
    std::string path(MAX_PATH, '\0');
    while (true) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A full buffer means the name was cut, so the buffer doubles; a return of 0 on failure
        // also passes this test and yields an empty path.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
#endif

}  // namespace vireska
