// Presets that take turns: at each start, or every few minutes, the next
// preset of a set (all presets, or those the user ticked), in the order of
// the preset list or shuffled. Each preset keeps its own resume position.
// What the rotation keeps lives in a section of its own, so the preset
// records stay exactly as they are; a preset is known there by its name, so
// one that is deleted or renamed drops out.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pattern.h"
#include "profile.h"
#include "settings_file.h"

namespace vireska {

constexpr char kRotationSection[] = "Vireska Rotation";

enum class RotationMode : int32_t {
    Off = 0,        // the settings as they stand
    EachStart = 1,  // a new preset at each start
    Timed = 2,      // a new preset every RotationMinutes; a start continues the one that was showing
};
enum class RotationOrder : int32_t {
    ListOrder = 0,  // the preset list's order, after the last the first
    Shuffled = 1,   // every preset of the set once before any repeats
};

// What the rotation keeps between runs.
struct RotationRecord {
    std::vector<std::string> Ticked;  // the set's names ("Preset0", ...); none: every preset
    std::string Current;              // the preset showing, the last one chosen ("Current")
    std::vector<std::string> Left;    // shuffled: those of this round still to come ("Left0", ...)
    std::vector<std::string> Showing;  // a different preset on each monitor: each monitor's ("Showing0", ...)
    std::vector<std::pair<std::string, int32_t>> Positions;  // where each preset was left ("Position0", ...: "name,step")

    std::optional<int32_t> PositionOf(const std::string& name) const;
    void SetPosition(const std::string& name, int32_t step);
};

RotationRecord ReadRotationRecord(Profile& p, const std::string& path);
// Writes the record; each list ends at its first empty key. False when a write fails.
bool WriteRotationRecord(Profile& p, const std::string& path, const RotationRecord& record);

// A preset of the list: its position and its record's text.
struct ListedPreset {
    int Position = 0;
    std::string Name, Record;
};
// The presets of the file's list (as the dialog lists them) that the set
// holds: the ticked ones, or all when none is ticked (or none ticked is listed).
std::vector<ListedPreset> RotationCandidates(Profile& p, const std::string& path, const RotationRecord& record);

// The preset that comes after the record's current one, the record moved on
// to it (Current, and Left when shuffled). A new round is shuffled from the
// preset that ended the last one and the set, so that what the next start
// draws is known before it starts. Nothing when there are no candidates.
std::optional<ListedPreset> NextPreset(const std::vector<ListedPreset>& candidates, RotationOrder order,
                                       RotationRecord& record);

// What a start draws: the stored settings with the preset's nine values in
// place of theirs, read by the start-up rules. It starts where the preset was
// left when "continue" is on (at its first step when it was never shown),
// else at its first step.
PatternInput PresetDrawing(const SettingValues& stored, const ListedPreset& preset, const RotationRecord& record);

// The rotation's keys as the start-up reader takes them.
struct RotationKeys {
    RotationMode Mode = RotationMode::Off;
    int32_t Minutes = 10;
    RotationOrder Order = RotationOrder::ListOrder;
    bool MonitorPresets = false;
};
RotationKeys RotationKeysOf(const SettingValues& v);

// What one monitor draws: a preset, or the settings as they stand.
struct PlannedLook {
    PatternInput Input;
    std::optional<ListedPreset> Preset;
};

// What the next start draws, and the record as that start leaves it (to be
// written by a start that draws for the user; a preview and the render tool
// only look). Looks[0] is the first monitor's: the rotation's preset, or the
// settings while the rotation is off or has no presets. With a different
// preset on each monitor ("MonitorPresets" 1, "Monitors" every monitor) on a
// desk of several, each further monitor has a look of its own: the next
// preset of the rotation's set after the one before (while the rotation is
// off, the presets of the list from the first, the rotation not moved).
struct PlannedStart {
    std::vector<PlannedLook> Looks{PlannedLook{}};
    RotationRecord Record;
    RotationKeys Keys;
};
// `monitors`: the monitors of the desk the start draws on.
PlannedStart PlanStart(Profile& p, const std::string& path, int monitors = 1);

// Where the looks that draw presets were left (`counters`, one a look, as
// the runner has them), set in `record`. A list of positions too long to
// write keeps only those of presets still in the file's list, the drawn ones
// first, so that where they were left is never lost.
void SetLookPositions(Profile& p, const std::string& path, RotationRecord& record,
                      const std::vector<PlannedLook>& looks, const std::vector<int32_t>& counters);

}  // namespace vireska
