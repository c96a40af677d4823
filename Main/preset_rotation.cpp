#include "preset_rotation.h"

#include "drawing_pauses.h"
#include "open_settings_file.h"

namespace vireska {

PresetRotation::PresetRotation(std::string iniPath, PlannedStart start)
    : IniPath(std::move(iniPath)), Start(std::move(start)) {}

std::vector<PatternSettings> PresetRotation::Looks(uint32_t seed) const {
    std::vector<PatternSettings> looks;
    for (const PlannedLook& look : Start.Looks) looks.push_back(DerivePattern(look.Input, seed));
    return looks;
}

void PresetRotation::Keep() const {
    if (Start.Keys.Mode == RotationMode::Off || !Start.Looks.front().Preset) return;
    OpenSettingsFile file(IniPath, OpenSettingsFile::Use::Write);
    RotationRecord record = ReadRotationRecord(file.Service(), file.Path());
    record.Current = Start.Record.Current;
    record.Left = Start.Record.Left;
    record.Showing = Start.Record.Showing;
    WriteRotationRecord(file.Service(), file.Path(), record);
}

void PresetRotation::StorePositions(const std::vector<int32_t>& counters, bool settingsToo) const {
    bool presets = false;
    for (const PlannedLook& look : Start.Looks) presets |= look.Preset.has_value();
    const bool settings = settingsToo && !Start.Looks.front().Preset && !counters.empty();
    if (!presets && !settings) return;
    OpenSettingsFile file(IniPath, OpenSettingsFile::Use::Write);
    if (settings) WriteResumePosition(file.Service(), file.Path(), counters.front());
    if (!presets) return;
    RotationRecord record = ReadRotationRecord(file.Service(), file.Path());
    SetLookPositions(file.Service(), file.Path(), record, Start.Looks, counters);
    WriteRotationRecord(file.Service(), file.Path(), record);
}

UINT PresetRotation::ChangeMs() const {
    return Start.Looks.front().Preset && Start.Keys.Mode == RotationMode::Timed
               ? static_cast<UINT>(Start.Keys.Minutes) * 60000u
               : 0;
}

std::optional<std::vector<PatternSettings>> PresetRotation::Next(const std::vector<int32_t>& counters) {
    if (!Start.Looks.front().Preset) return std::nullopt;
    OpenSettingsFile file(IniPath, OpenSettingsFile::Use::Write);
    Profile& p = file.Service();
    RotationRecord record = ReadRotationRecord(p, file.Path());
    // The positions of the presets being left are stored first: a crash loses at most the next ones' progress.
    SetLookPositions(p, file.Path(), record, Start.Looks, counters);
    record.Current = Start.Record.Current;
    const std::vector<ListedPreset> candidates = RotationCandidates(p, file.Path(), record);
    std::vector<ListedPreset> next;
    for (size_t i = 0; i < Start.Looks.size(); ++i)
        if (const auto preset = NextPreset(candidates, Start.Keys.Order, record)) next.push_back(*preset);
    record.Showing.clear();
    if (next.size() > 1)
        for (const ListedPreset& preset : next) record.Showing.push_back(preset.Name);
    WriteRotationRecord(p, file.Path(), record);
    if (next.empty()) return std::nullopt;
    const SettingValues stored = ReadSettingValues(p, file.Path());
    Start.Record = record;
    Start.Looks.clear();
    std::vector<PatternSettings> looks;
    for (const ListedPreset& preset : next) {
        Start.Looks.push_back(PlannedLook{PresetDrawing(stored, preset, record), preset});
        looks.push_back(DerivePattern(Start.Looks.back().Input, 0));
    }
    return looks;
}

void PresetRotation::ChangeTo(StepRunner& runner, PausableDrawing& drawing) {
    const std::optional<std::vector<PatternSettings>> next = Next(runner.Counters());
    if (!next) return;
    runner.StartAnew(*next);
    drawing.Start(runner);
}

}  // namespace vireska
