/*
 * Handles the named preset records of the settings file. It builds and splits the comma-separated
 * records, writes the factory set into a new file, and holds the dialog's table of records with
 * its list of names. PresetList::Load fills Table and Names from key Set0 onward, and Select marks
 * a position. Add, Save and Delete first change the table in memory, then write through the given
 * Profile, and return the write error text if a write fails. Table slot i, Names entry i and key
 * Set<i> stay in step, and the list ends at its first empty key.
 */
#include "presets.h"

#include <iterator>

#include "settings_file.h"

namespace vireska {

// Add returns this once Count() reaches kPresetSlots; the 101 in the text matches that constant.
const char kPresetListFull[] = "The preset list is full (101 presets): delete one before adding another";

// Delay, LinZahl, EckenZahl, LinLaenge, Spinit, Erase, AutoLength, msDelay, Zoom.
const FactoryPreset kFactoryPresets[] = {
    {"All in One", {0, 200, 7, 25, 2, 1, 1, 15, 15}},
    {"Wind Shield Wiper", {0, 200, 1, 250, 1, 1, 1, 15, 15}},
    {"Dance for Two", {0, 200, 2, 250, 1, 1, 1, 15, 15}},
    {"The Sun", {0, 200, 15, 100, 2, 1, 0, 15, 15}},
    {"Chakra", {0, 20, 15, 200, 2, 1, 0, 15, 15}},
    {"Big Gong", {0, 312, 25, 10, 0, 1, 1, 15, 15}},
    {"Trinity", {0, 312, 3, 30, 0, 1, 0, 15, 15}},
    {"Universe", {0, 312, 12, 20, 1, 1, 1, 15, 15}},
    {"Mikado", {0, 15, 8, 200, 1, 1, 1, 20, 9}},
    {"Quarks", {0, 312, 1, 2, 1, 1, 0, 5, 15}},
    {"Large smooth Colors", {0, 312, 200, 2000, 0, 0, 0, 25, 15}},
    {"Peace", {0, 200, 15, 100, 0, 1, 0, 15, 15}},
    {"3D-Chross", {0, 5, 4, 200, 1, 1, 1, 15, 15}},
    {"Aquarium", {0, 400, 1, 50, 0, 1, 0, 15, 15}},
    {"Short Insights into Eternity", {0, 312, 100, 2000, 1, 0, 0, 25, 15}},
    {"Micro-Cosmos", {0, 20, 15, 200, 0, 0, 1, 25, 1}},
    {"Alice in Wonderland", {0, 20, 15, 270, 0, 1, 1, 25, -1}},
    {"I am falling", {0, 20, 15, 400, 0, 0, 0, 25, 0}},
    {"drunken", {0, 20, 15, 400, 1, 0, 0, 25, 0}},
    {"Laser-Show", {0, 1, 15, 400, 1, 1, 0, 5, 0}},
    {"Trilobit", {0, 312, 3, 120, 2, 1, 0, 15, 5}},
    {"Bizarre 5", {0, 312, 5, 120, 2, 1, 1, 15, 3}},
    {"Big Bang of a Black Hole", {0, 10, 100, 100, 2, 1, 1, 5, 15}},
    {"Cones between Mirrors", {0, 20, 1, 400, 0, 0, 0, 25, 0}},
    {"Eye Contact", {0, 20, 2, 400, 0, 0, 0, 25, 1}},
    {"Bended Time", {0, 20, 1, 400, 0, 0, 0, 25, 1}},
    {"Vinyl", {0, 312, 399, 0, 1, 1, 1, 5, 15}},
    {"Old Preset 1", {0, 200, 7, 25, 0, 1, 0, 15, 15}},
    {"Old Preset 2", {0, 200, 15, 100, 0, 1, 0, 15, 15}},
    {"Old Preset 3", {0, 20, 15, 200, 0, 1, 0, 25, 15}},
    {"Old Preset 4", {0, 200, 5, 200, 0, 1, 0, 15, 15}},
    {"Old Preset 5", {0, 312, 25, 10, 0, 1, 0, 15, 15}},
    {"Old Preset 6", {0, 312, 3, 30, 0, 1, 0, 15, 15}},
    {"Old Preset 7", {0, 312, 12, 20, 0, 1, 0, 15, 15}},
    {"Old Preset 8", {0, 312, 8, 4, 0, 1, 0, 15, 15}},
    {"Old Preset 9", {0, 400, 1, 50, 0, 1, 0, 15, 15}},
    {"Old Preset 10", {0, 312, 2, 600, 0, 1, 0, 15, 15}},
};
const int kFactoryPresetCount = static_cast<int>(std::size(kFactoryPresets));

// No padding: 0 gives "Set0", 100 gives "Set100".
std::string PresetKey(int n) { return "Set" + std::to_string(n); }

std::string FormatPresetRecord(const std::string& name, const PresetValues& values) {
    // A comma in the name would end it early and shift every field after it.
    std::string record;
    for (char c : name)
        if (c != ',') record += c;
    record += ",";
    // The last value also gets a comma, because ParsePresetRecord takes a field only when it meets
    // a comma. For example, "Peace" with {0,200,15,100,0,1,0,15,15} gives
    // "Peace,0,200,15,100,0,1,0,15,15,".
    for (int32_t v : values) record += std::to_string(v) + ",";
    return record;
}

std::string PresetName(const std::string& record) {
    const size_t comma = record.find(',');
    return comma == std::string::npos ? std::string() : record.substr(0, comma);
}

PresetPick ParsePresetRecord(const std::string& record) {
    PresetPick pick;
    const size_t first = record.find(',');
    // A record without a comma gives no fields and no error.
    if (first == std::string::npos) return pick;
    std::string field;
    int k = 1;
    // Text after the last comma is not a field; fields beyond the ninth are not applied.
    for (size_t i = first + 1; i < record.size() && k <= kPresetFields; ++i) {
        if (record[i] != ',') {
            field += record[i];
            continue;
        }
        const auto value = ParseIniInteger(field);
        if (!value) {
            // Fields already collected stay in pick.Fields. For example, "X,5,abc,7," gives Fields
            // {(1,5)} and an error naming "abc".
            pick.Error = "'" + field + "' ist kein g\xfcltiger Integerwert";
            return pick;
        }
        pick.Fields.emplace_back(k++, *value);
        field.clear();
    }
    return pick;
}

std::optional<std::string> PrepareNewIni(Profile& p, const std::string& path) {
    // Writes the 37 records Set0 to Set36. A failed write leaves the keys before it already
    // written.
    for (int i = 0; i < kFactoryPresetCount; ++i)
        if (!p.WriteString(path, kPresetsSection, PresetKey(i),
                           FormatPresetRecord(kFactoryPresets[i].Name, kFactoryPresets[i].Values)))
            return WriteErrorMessage(path);
    return std::nullopt;
}

void PresetList::Load(Profile& p, const std::string& path) {
    for (int n = 0; n < kPresetSlots; ++n) {
        Table[static_cast<size_t>(n)] = p.ReadString(path, kPresetsSection, PresetKey(n), "");
        // A missing key reads as the "" default, so it ends the list just as an empty one does.
        // The slot where the list ends is stored as empty too.
        if (Table[static_cast<size_t>(n)].empty()) break;
        // A load appends to the list; a reload empties it first (Clear).
        Names.push_back(PresetName(Table[static_cast<size_t>(n)]));
    }
}

void PresetList::Clear() {
    Names.clear();
    Selection.reset();
}

void PresetList::Select(std::optional<int> position) {
    // With 5 entries, Select(5) or Select(-1) leaves nothing selected.
    Selection = (position && *position >= 0 && *position < Count()) ? position : std::nullopt;
}

std::optional<std::string> PresetList::Add(Profile& p, const std::string& path, const std::string& name,
                                           const PresetValues& values) {
    // Key number 101 would never be read again: refuse instead of losing the preset.
    if (Count() >= kPresetSlots) return std::string(kPresetListFull);
    const int n = Count();
    Table[static_cast<size_t>(n)] = FormatPresetRecord(name, values);
    // Taking the name from the record drops any commas, so Names always shows what Load would read
    // back.
    Names.push_back(PresetName(Table[static_cast<size_t>(n)]));  // the name as the record keeps it
    // The table, Names and Selection already hold the new entry when the write fails.
    Selection = n;
    if (!p.WriteString(path, kPresetsSection, PresetKey(n), Table[static_cast<size_t>(n)]))
        return WriteErrorMessage(path);
    return std::nullopt;
}

std::optional<std::string> PresetList::Save(Profile& p, const std::string& path, const PresetValues& values) {
    if (!Selection) return std::nullopt;
    const int n = *Selection;
    // The stored name is kept and only the values are replaced; the selection stays.
    Table[static_cast<size_t>(n)] = FormatPresetRecord(Names[static_cast<size_t>(n)], values);
    if (!p.WriteString(path, kPresetsSection, PresetKey(n), Table[static_cast<size_t>(n)]))
        return WriteErrorMessage(path);
    return std::nullopt;
}

std::optional<std::string> PresetList::Delete(Profile& p, const std::string& path) {
    if (!Selection) return std::nullopt;
    const int k = *Selection, count = Count();
    // Later slots move down one place, and the old last slot is emptied. For example, with 3
    // records and slot 0 deleted, the rewrite stores Set0 = old Set1, Set1 = old Set2 and Set2 =
    // "". That empty key makes Load stop there.
    for (int j = k; j + 1 < count; ++j) Table[static_cast<size_t>(j)] = Table[static_cast<size_t>(j + 1)];
    Table[static_cast<size_t>(count - 1)].clear();
    Names.erase(Names.begin() + k);
    Selection.reset();
    // The whole list from key number 0; an empty value ends it.
    for (int j = 0; j < count; ++j)
        if (!p.WriteString(path, kPresetsSection, PresetKey(j), Table[static_cast<size_t>(j)]))
            return WriteErrorMessage(path);
    // Keys beyond the old count are not touched, since the key that follows them is already empty
    // or missing.
    return std::nullopt;
}

}  // namespace vireska
