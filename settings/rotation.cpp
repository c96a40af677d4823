#include "rotation.h"

#include <algorithm>

#include "presets.h"

namespace vireska {

namespace {

constexpr char kTickedKey[] = "Preset";
constexpr char kCurrentKey[] = "Current";
constexpr char kLeftKey[] = "Left";
constexpr char kPositionKey[] = "Position";
constexpr char kShowingKey[] = "Showing";
// Lists longer than the preset list are not read.
constexpr int kMostListed = kPresetSlots;

// A list of keys "<stem>0", "<stem>1", ... up to the first missing or empty one.
std::vector<std::string> ReadList(Profile& p, const std::string& path, const char* stem) {
    std::vector<std::string> items;
    for (int n = 0; n < kMostListed; ++n) {
        std::string item = p.ReadString(path, kRotationSection, stem + std::to_string(n), "");
        if (item.empty()) break;
        items.push_back(std::move(item));
    }
    return items;
}

bool WriteList(Profile& p, const std::string& path, const char* stem, const std::vector<std::string>& items) {
    const size_t count = std::min(items.size(), static_cast<size_t>(kMostListed));
    for (size_t n = 0; n < count; ++n)
        if (!p.WriteString(path, kRotationSection, stem + std::to_string(n), items[n])) return false;
    // An empty key ends the list, where one was longer before.
    return count == static_cast<size_t>(kMostListed) || !HoldsKey(p, path, kRotationSection, (stem + std::to_string(count)).c_str()) ||
           p.WriteString(path, kRotationSection, stem + std::to_string(count), "");
}

// FNV-1a over the names, each ended by a comma (which no name holds).
uint32_t Fingerprint(const std::string& current, const std::vector<std::string>& names) {
    uint32_t hash = 2166136261u;
    const auto add = [&](const std::string& text) {
        for (char c : text + ",") hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    };
    add(current);
    for (const std::string& name : names) add(name);
    return hash;
}

// A small generator of its own, so that a shuffle is the same on every platform.
uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

std::optional<int32_t> RotationRecord::PositionOf(const std::string& name) const {
    for (const auto& [preset, step] : Positions)
        if (preset == name) return step;
    return std::nullopt;
}

void RotationRecord::SetPosition(const std::string& name, int32_t step) {
    for (auto& [preset, at] : Positions)
        if (preset == name) {
            at = step;
            return;
        }
    Positions.emplace_back(name, step);
}

RotationRecord ReadRotationRecord(Profile& p, const std::string& path) {
    RotationRecord r;
    r.Ticked = ReadList(p, path, kTickedKey);
    r.Current = p.ReadString(path, kRotationSection, kCurrentKey, "");
    r.Left = ReadList(p, path, kLeftKey);
    r.Showing = ReadList(p, path, kShowingKey);
    for (const std::string& item : ReadList(p, path, kPositionKey)) {
        // "name,step": the name has no comma (one would have ended it in its record).
        const size_t comma = item.rfind(',');
        const auto step = comma == std::string::npos ? std::nullopt : ParseIniInteger(item.substr(comma + 1));
        if (step && *step >= 0 && *step <= kCounterWrap) r.SetPosition(item.substr(0, comma), *step);
    }
    return r;
}

bool WriteRotationRecord(Profile& p, const std::string& path, const RotationRecord& record) {
    std::vector<std::string> positions;
    for (const auto& [name, step] : record.Positions) positions.push_back(name + "," + std::to_string(step));
    // No preset showed yet: nothing to say, unless the file says otherwise.
    const bool current = !record.Current.empty() || HoldsKey(p, path, kRotationSection, kCurrentKey);
    // Where the presets were left first, the preset showing last: a run that
    // ends in between has stored its progress and not yet moved on, and who
    // sees the new current preset sees the whole record.
    return WriteList(p, path, kTickedKey, record.Ticked) && WriteList(p, path, kPositionKey, positions) &&
           WriteList(p, path, kLeftKey, record.Left) && WriteList(p, path, kShowingKey, record.Showing) &&
           (!current || p.WriteString(path, kRotationSection, kCurrentKey, record.Current));
}

std::vector<ListedPreset> RotationCandidates(Profile& p, const std::string& path, const RotationRecord& record) {
    PresetList list;
    list.Load(p, path);
    std::vector<ListedPreset> all, ticked;
    for (int i = 0; i < list.Count(); ++i) {
        ListedPreset preset{i, list.Entries()[static_cast<size_t>(i)], list.Record(i)};
        if (std::find(record.Ticked.begin(), record.Ticked.end(), preset.Name) != record.Ticked.end())
            ticked.push_back(preset);
        all.push_back(std::move(preset));
    }
    return ticked.empty() ? all : ticked;
}

std::optional<ListedPreset> NextPreset(const std::vector<ListedPreset>& candidates, RotationOrder order,
                                       RotationRecord& record) {
    if (candidates.empty()) return std::nullopt;
    const auto named = [&](const std::string& name) {
        return std::find_if(candidates.begin(), candidates.end(), [&](const ListedPreset& c) { return c.Name == name; });
    };
    if (order == RotationOrder::ListOrder) {
        // The first after the current one in the list, else the first.
        const auto current = named(record.Current);
        const auto next = current == candidates.end() || current + 1 == candidates.end() ? candidates.begin() : current + 1;
        record.Current = next->Name;
        record.Left.clear();
        return *next;
    }
    // What is left of the round, as far as the set still holds it.
    record.Left.erase(std::remove_if(record.Left.begin(), record.Left.end(),
                                     [&](const std::string& name) { return named(name) == candidates.end(); }),
                      record.Left.end());
    if (record.Left.empty()) {
        for (const ListedPreset& c : candidates)
            if (std::find(record.Left.begin(), record.Left.end(), c.Name) == record.Left.end()) record.Left.push_back(c.Name);
        uint32_t state = Fingerprint(record.Current, record.Left);
        for (size_t i = record.Left.size(); i > 1; --i) std::swap(record.Left[i - 1], record.Left[NextRandom(state) % i]);
        // A new round does not begin with the preset that ended the last one.
        if (record.Left.size() > 1 && record.Left.front() == record.Current) std::swap(record.Left[0], record.Left[1]);
    }
    record.Current = record.Left.front();
    record.Left.erase(record.Left.begin());
    return *named(record.Current);
}

PatternInput PresetDrawing(const SettingValues& stored, const ListedPreset& preset, const RotationRecord& record) {
    SettingValues v = stored;
    const PresetPick pick = ParsePresetRecord(preset.Record);
    for (const auto& [k, value] : pick.Fields) v[kPresetFieldSettings[static_cast<size_t>(k - 1)]] = value;
    v[kIndikator] = GeometryChecksum(v);
    const SettingValues taken = ApplyLoadRules(v, SettingsReader::StartUp);
    PatternInput in;
    for (const SettingKey& key : kSettingKeys)
        if (key.Field) in.*key.Field = taken[key.Id];
    in.continueat = in.continue_ ? record.PositionOf(preset.Name).value_or(0) : 0;
    in.continue_ = 1;
    return in;
}

RotationKeys RotationKeysOf(const SettingValues& v) {
    RotationKeys keys;
    keys.Mode = static_cast<RotationMode>(v[kRotation]);
    keys.Minutes = v[kRotationMinutes];
    keys.Order = static_cast<RotationOrder>(v[kRotationOrder]);
    keys.MonitorPresets = v[kMonitorPresets] == 1;
    return keys;
}

PlannedStart PlanStart(Profile& p, const std::string& path, int monitors) {
    PlannedStart plan;
    const SettingValues stored = ReadSettingValues(p, path);
    const RotationKeys keys = plan.Keys = RotationKeysOf(ApplyLoadRules(stored, SettingsReader::StartUp));
    plan.Looks.front().Input = ReadPatternInput(p, path);
    const bool eachMonitor = keys.MonitorPresets && monitors > 1 &&
                             MonitorModeOf(plan.Looks.front().Input.Monitors) == MonitorMode::EveryMonitor;
    const size_t looks = eachMonitor ? static_cast<size_t>(monitors) : 1;
    if (keys.Mode == RotationMode::Off && looks == 1) return plan;
    plan.Record = ReadRotationRecord(p, path);
    std::vector<std::optional<ListedPreset>> chosen;
    if (keys.Mode == RotationMode::Off) {
        // The settings on the first monitor; the list's presets from its first on the others.
        const std::vector<ListedPreset> all = RotationCandidates(p, path, RotationRecord{});
        RotationRecord walk;
        chosen.push_back(std::nullopt);
        while (chosen.size() < looks) chosen.push_back(NextPreset(all, RotationOrder::ListOrder, walk));
    } else {
        const std::vector<ListedPreset> candidates = RotationCandidates(p, path, plan.Record);
        const auto named = [&](const std::string& name) -> std::optional<ListedPreset> {
            for (const ListedPreset& c : candidates)
                if (c.Name == name) return c;
            return std::nullopt;
        };
        // A timed rotation goes on with the presets that were showing, while the set holds them.
        if (keys.Mode == RotationMode::Timed) {
            const std::vector<std::string> showing =
                plan.Record.Showing.empty() ? std::vector<std::string>{plan.Record.Current} : plan.Record.Showing;
            for (size_t i = 0; i < looks && i < showing.size() && named(showing[i]); ++i) chosen.push_back(named(showing[i]));
            // On fewer monitors than before, the rotation goes on from the
            // last one still showing, as a start on this desk would leave it.
            if (chosen.size() < looks) chosen.clear();
            else plan.Record.Current = chosen.back()->Name;
        }
        while (chosen.size() < looks) chosen.push_back(NextPreset(candidates, keys.Order, plan.Record));
        plan.Record.Showing.clear();
        if (looks > 1)
            for (const auto& c : chosen)
                if (c) plan.Record.Showing.push_back(c->Name);
    }
    // A monitor for which there is no preset draws the settings; beyond the
    // first, it is left to the first look (the desk's rosettes take turns).
    while (chosen.size() > 1 && !chosen.back()) chosen.pop_back();
    plan.Looks.resize(chosen.size(), plan.Looks.front());
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (!chosen[i]) continue;
        plan.Looks[i].Preset = chosen[i];
        plan.Looks[i].Input = PresetDrawing(stored, *chosen[i], plan.Record);
    }
    return plan;
}

void SetLookPositions(Profile& p, const std::string& path, RotationRecord& record,
                      const std::vector<PlannedLook>& looks, const std::vector<int32_t>& counters) {
    std::vector<std::string> drawn;
    for (size_t i = 0; i < looks.size() && i < counters.size(); ++i)
        if (looks[i].Preset) {
            record.SetPosition(looks[i].Preset->Name, counters[i]);
            drawn.push_back(looks[i].Preset->Name);
        }
    if (record.Positions.size() <= static_cast<size_t>(kMostListed)) return;
    // Names of deleted and renamed presets fill the list over time: they make room.
    PresetList list;
    list.Load(p, path);
    const auto holds = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    auto& positions = record.Positions;
    positions.erase(std::remove_if(positions.begin(), positions.end(),
                                   [&](const auto& at) { return !holds(list.Entries(), at.first); }),
                    positions.end());
    std::stable_partition(positions.begin(), positions.end(), [&](const auto& at) { return holds(drawn, at.first); });
}

}  // namespace vireska
