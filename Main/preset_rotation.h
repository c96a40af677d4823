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

namespace vireska {

class PausableDrawing;

// The timer by which the saver window and the wallpaper's host change to a
// rotation's next preset.
constexpr UINT_PTR kPresetChangeTimer = 1;

class PresetRotation {
public:
    // `start`: what this run was planned to draw (see PlanStart).
    PresetRotation(std::string iniPath, PlannedStart start);

    // What the run draws: each look's settings, derived with `seed`.
    std::vector<PatternSettings> Looks(uint32_t seed) const;
    // Moves the rotation on to the presets this run draws: for a start that
    // draws for the user (a preview and the render tool only look).
    void Keep() const;
    // Where the drawing of each look stopped (`counters`, as the runner has
    // them): each preset's position, and with `settingsToo` the settings'
    // resume position where a look draws the settings. Failed writes are not reported.
    void StorePositions(const std::vector<int32_t>& counters, bool settingsToo) const;
    // How often a run changes the presets, in milliseconds; 0: it does not.
    UINT ChangeMs() const;
    // Changes `runner` (which `drawing` draws) to the rotation's next presets
    // between two steps: the present ones' positions stored, the rotation
    // moved on, the areas cleared, each preset from where it was left.
    void ChangeTo(StepRunner& runner, PausableDrawing& drawing);

private:
    // The next presets, the present ones left at `counters`; nothing when there are none.
    std::optional<std::vector<PatternSettings>> Next(const std::vector<int32_t>& counters);

    std::string IniPath;
    PlannedStart Start;
};

}  // namespace vireska
