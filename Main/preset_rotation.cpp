/*
 * Keeps this run's planned start and moves it on as presets change. Know caches the set and the
 * stored settings for changes made while the file is busy. Next reads the file when it can be
 * held, else uses that cache, chooses the following presets and replaces Start.Looks. Every file
 * write is queued on Writes: WriteRecord adds writes, and StorePositions finishes the queue with a
 * last write and waits for it.
 */
#include "preset_rotation.h"

#include "drawing_pauses.h"
#include "open_settings_file.h"

namespace vireska {

PresetRotation::PresetRotation(std::string iniPath, PlannedStart start)
    : IniPath(std::move(iniPath)), Start(std::move(start)), Writes(IniPath) {}

std::vector<PatternSettings> PresetRotation::Looks(uint32_t seed) const {
    std::vector<PatternSettings> looks;
    for (const PlannedLook& look : Start.Looks) looks.push_back(DerivePattern(look.Input, seed));
    return looks;
}

void PresetRotation::Know(Profile& p, const std::string& path) {
    // Only the first look is checked, so Start.Looks must not be empty.
    if (!Start.Looks.front().Preset) return;  // nothing to change
    Candidates = RotationCandidates(p, path, Start.Record);
    Stored = ReadSettingValues(p, path);
    Known = true;
}

void PresetRotation::SetPositions(RotationRecord& record, const std::vector<PlannedLook>& looks,
                                  const std::vector<int32_t>& counters) {
    for (size_t i = 0; i < looks.size() && i < counters.size(); ++i)
        if (looks[i].Preset) record.SetPosition(looks[i].Preset->Name, counters[i]);
}

void PresetRotation::WriteRecord(const std::vector<PlannedLook>& left, const std::vector<int32_t>& counters) {
    // What this run says: where it left its presets, and its place in the rotation.
    const RotationRecord place = Start.Record;
    Writes.Add([place, left, counters](Profile& p, const std::string& path) {
        // The record is read again when the write runs, so other processes' changes survive except
        // Current, Left and Showing.
        RotationRecord record = ReadRotationRecord(p, path);
        SetLookPositions(p, path, record, left, counters);
        record.Current = place.Current;
        record.Left = place.Left;
        record.Showing = place.Showing;
        WriteRotationRecord(p, path, record);
    });
}

void PresetRotation::Keep() {
    if (Start.Keys.Mode == RotationMode::Off || !Start.Looks.front().Preset) return;
    WriteRecord({}, {});
}

void PresetRotation::StorePositions(const std::vector<int32_t>& counters, bool settingsToo) {
    bool presets = false;
    for (const PlannedLook& look : Start.Looks) presets |= look.Preset.has_value();
    // The settings' resume position is stored only when the first look draws the settings rather
    // than a preset, from the first counter.
    const bool settings = settingsToo && !Start.Looks.front().Preset && !counters.empty();
    if (!presets && !settings) {
        // Even with nothing to write, Finish still waits for the writes already queued.
        Writes.Finish(nullptr);
        return;
    }
    const std::vector<PlannedLook> looks = Start.Looks;
    Writes.Finish([looks, counters, settings, presets](Profile& p, const std::string& path) {
        if (settings) WriteResumePosition(p, path, counters.front());
        if (!presets) return;
        RotationRecord record = ReadRotationRecord(p, path);
        SetLookPositions(p, path, record, looks, counters);
        WriteRotationRecord(p, path, record);
    });
}

UINT PresetRotation::ChangeMs() const {
    // For example, 5 minutes gives 5 × 60000 = 300000 ms; a rotation that is not timed, or
    // settings without a preset, give 0.
    return Start.Looks.front().Preset && Start.Keys.Mode == RotationMode::Timed
               ? static_cast<UINT>(Start.Keys.Minutes) * 60000u
               : 0;
}

std::optional<std::vector<PatternSettings>> PresetRotation::Next(const std::vector<int32_t>& counters) {
    if (!Start.Looks.front().Preset) return std::nullopt;
    RotationRecord record = Start.Record;
    {
        // The file as it is now, where nobody else has it at this moment.
        OpenSettingsFile file(IniPath, OpenSettingsFile::Use::Read, 0);
        // When the file cannot be held, record stays this run's own and the Candidates and Stored
        // cached earlier are used.
        if (file.Held()) {
            record = ReadRotationRecord(file.Service(), file.Path());
            // The place in the rotation stays this run's, even if another process wrote a
            // different one.
            record.Current = Start.Record.Current;
            Candidates = RotationCandidates(file.Service(), file.Path(), record);
            Stored = ReadSettingValues(file.Service(), file.Path());
            Known = true;
        }
    }
    // Neither read here nor by an earlier Know: there is nothing to choose from.
    if (!Known) return std::nullopt;
    // The positions of the presets being left go first: a crash loses at most the next ones' progress.
    SetPositions(record, Start.Looks, counters);
    std::vector<ListedPreset> next;
    for (size_t i = 0; i < Start.Looks.size(); ++i)
        if (const auto preset = NextPreset(Candidates, Start.Keys.Order, record)) next.push_back(*preset);
    record.Showing.clear();
    // Showing lists the presets' names only when more than one is shown.
    if (next.size() > 1)
        for (const ListedPreset& preset : next) record.Showing.push_back(preset.Name);
    // Start.Record is not yet replaced, so the changes made to record here are dropped.
    if (next.empty()) return std::nullopt;
    // The looks being left are copied before Start.Looks is replaced, so their positions go into
    // the queued write.
    const std::vector<PlannedLook> left = Start.Looks;
    Start.Record = record;
    WriteRecord(left, counters);
    Start.Looks.clear();
    std::vector<PatternSettings> looks;
    for (const ListedPreset& preset : next) {
        Start.Looks.push_back(PlannedLook{PresetDrawing(Stored, preset, record), preset});
        // New looks are derived with seed 0, unlike Looks, which takes the caller's seed.
        looks.push_back(DerivePattern(Start.Looks.back().Input, 0));
    }
    return looks;
}

void PresetRotation::ChangeTo(StepRunner& runner, PausableDrawing& drawing) {
    const std::optional<std::vector<PatternSettings>> next = Next(runner.Counters());
    // With no next presets, the runner keeps drawing what it draws.
    if (!next) return;
    // The runner starts over with the new settings before the drawing is started on it again.
    runner.StartAnew(*next);
    drawing.Start(runner);
}

}  // namespace vireska
