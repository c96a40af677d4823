// A run's part in the rotation of presets: the presets it draws (one, or one
// for each monitor), where each preset was left, and the change to the next
// presets every few minutes.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "pattern.h"
#include "rotation.h"
#include "settings_writes.h"

namespace vireska {

class PausableDrawing;

// The timer by which the saver window and the wallpaper's host change to a
// rotation's next preset.
constexpr UINT_PTR kPresetChangeTimer = 1;

// Its writes of the settings file are made on a thread of their own once
// the file is free (SettingsWrites): the drawing and its window never wait
// for another process of the program.
class PresetRotation {
public:
    // `start`: what this run was planned to draw (see PlanStart).
    PresetRotation(std::string iniPath, PlannedStart start);

    // What the run draws: each look's settings, derived with `seed`.
    std::vector<PatternSettings> Looks(uint32_t seed) const;
    // What a change chooses from while the file is not free: the presets of
    // the rotation's set and the stored settings as `p` has them now.
    void Know(Profile& p, const std::string& path);
    // Moves the rotation on to the presets this run draws: for a start that
    // draws for the user (a preview and the render tool only look). The
    // record is written once the file is free.
    void Keep();
    // Where the drawing of each look stopped (`counters`, as the runner has
    // them): each preset's position, and with `settingsToo` the settings'
    // resume position where a look draws the settings. Written after what
    // is still to be written, once the file is free; returns when it is. The
    // run writes nothing after it. Failed writes are not reported.
    void StorePositions(const std::vector<int32_t>& counters, bool settingsToo);
    // How often a run changes the presets, in milliseconds; 0: it does not.
    UINT ChangeMs() const;
    // Changes `runner` (which `drawing` draws) to the rotation's next presets
    // between two steps, at once: the present ones' positions stored, the
    // rotation moved on, the areas cleared, each preset from where it was
    // left. The choice is made from the file where it is free at this
    // moment, else from what this run knows of it; the record is written
    // once the file is free, or not at all if the run ends first.
    void ChangeTo(StepRunner& runner, PausableDrawing& drawing);

private:
    // The next presets, the present ones left at `counters`; nothing when there are none.
    std::optional<std::vector<PatternSettings>> Next(const std::vector<int32_t>& counters);
    // Where each look's preset was left, in this run's own record.
    static void SetPositions(RotationRecord& record, const std::vector<PlannedLook>& looks,
                             const std::vector<int32_t>& counters);
    // Writes the record's place in the rotation (and the positions of `left`) once the file is free.
    void WriteRecord(const std::vector<PlannedLook>& left, const std::vector<int32_t>& counters);

    std::string IniPath;
    PlannedStart Start;
    std::vector<ListedPreset> Candidates;  // the set, as last read
    SettingValues Stored{};                // the stored settings, as last read
    bool Known = false;
    SettingsWrites Writes;
};

}  // namespace vireska
