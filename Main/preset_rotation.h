// A run's part in the rotation of presets: the preset it draws, where each
// preset was left, and the change to the next preset every few minutes.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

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

    // Moves the rotation on to the preset this run draws: for a start that
    // draws for the user (a preview and the render tool only look).
    void Keep() const;
    // Where the drawing stopped: the preset's position, or the settings'
    // resume position when no rotation chose a preset. A failed write is not reported.
    void StorePosition(int32_t step) const;
    // The same, only where a rotation chose the preset (a wallpaper stores no
    // resume position of the settings).
    void StorePresetPosition(int32_t step) const {
        if (Start.Preset) StorePosition(step);
    }
    // How often a run changes the preset, in milliseconds; 0: it does not.
    UINT ChangeMs() const;
    // The next preset of the rotation, the present one left at `step` (its
    // position stored, the rotation moved on); nothing when there is none.
    std::optional<PatternSettings> Next(int32_t step);
    // Changes `runner` (which `drawing` draws) to the next preset between two
    // steps: its areas cleared, the preset from where it was left.
    void ChangeTo(StepRunner& runner, PausableDrawing& drawing);

private:
    std::string IniPath;
    PlannedStart Start;
};

}  // namespace vireska
