#include "preset_rotation.h"

#include "drawing_pauses.h"
#include "open_settings_file.h"

namespace vireska {

PresetRotation::PresetRotation(std::string iniPath, PlannedStart start)
    : IniPath(std::move(iniPath)), Start(std::move(start)) {}

void PresetRotation::Keep() const {
    if (!Start.Preset) return;
    OpenSettingsFile file(IniPath, OpenSettingsFile::Use::Write);
    RotationRecord record = ReadRotationRecord(file.Service(), file.Path());
    record.Current = Start.Record.Current;
    record.Left = Start.Record.Left;
    WriteRotationRecord(file.Service(), file.Path(), record);
}

void PresetRotation::StorePosition(int32_t step) const {
    OpenSettingsFile file(IniPath, OpenSettingsFile::Use::Write);
    if (!Start.Preset) {
        WriteResumePosition(file.Service(), file.Path(), step);
        return;
    }
    RotationRecord record = ReadRotationRecord(file.Service(), file.Path());
    record.SetPosition(Start.Preset->Name, step);
    WriteRotationRecord(file.Service(), file.Path(), record);
}

UINT PresetRotation::ChangeMs() const {
    return Start.Preset && Start.Keys.Mode == RotationMode::Timed ? static_cast<UINT>(Start.Keys.Minutes) * 60000u : 0;
}

std::optional<PatternSettings> PresetRotation::Next(int32_t step) {
    if (!Start.Preset) return std::nullopt;
    OpenSettingsFile file(IniPath, OpenSettingsFile::Use::Write);
    Profile& p = file.Service();
    RotationRecord record = ReadRotationRecord(p, file.Path());
    // The position of the preset being left is stored first: a crash loses at most the next one's progress.
    record.SetPosition(Start.Preset->Name, step);
    record.Current = Start.Preset->Name;
    const std::optional<ListedPreset> next = NextPreset(RotationCandidates(p, file.Path(), record), Start.Keys.Order, record);
    WriteRotationRecord(p, file.Path(), record);
    if (!next) return std::nullopt;
    Start.Preset = next;
    Start.Record = record;
    Start.Input = PresetDrawing(ReadSettingValues(p, file.Path()), *next, record);
    return DerivePattern(Start.Input, 0);
}

void PresetRotation::ChangeTo(StepRunner& runner, PausableDrawing& drawing) {
    const std::optional<PatternSettings> next = Next(runner.Counter());
    if (!next) return;
    runner.StartAnew(*next);
    drawing.Start(runner);
    if (next->FineDelay == 0) drawing.SetPriority(THREAD_PRIORITY_HIGHEST);
}

}  // namespace vireska
