/*
 * Tests the preset list kept in the file's "[Presets]" section. PrepareNewIni writes the factory
 * presets, and Load reads the Set<n> keys until the first missing or empty one. ParsePresetRecord
 * turns a record into numbered fields, and Add, Save and Delete write the list back through
 * PlatformProfile. Each test works on a file in its own temporary directory, and a list reloaded
 * from disk is compared with the one kept in memory, so a test sees whether the two agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform_profile.h"
#include "presets.h"
#include "settings_file.h"
#include "temp_dir.h"

namespace vireska {
namespace {

using test::TempDir;

class PresetsTest : public ::testing::Test {
protected:
    // A missing key reads as "<missing>", so a test can tell an absent key from an empty value
    // such as the one that ends the list after a Delete.
    std::string Key(int n) { return profile.ReadString(path, kPresetsSection, PresetKey(n), "<missing>"); }
    // Builds a new list from the file alone, so what it shows is what was written, not what
    // another list holds in memory.
    PresetList Reloaded() {
        PresetList list;
        list.Load(profile, path);
        return list;
    }
    TempDir dir;
    // Members are initialized in declaration order, so dir must be declared before path, which is
    // built from it.
    std::string path = dir.File("vireska.ini");
    PlatformProfile profile;
};

TEST_F(PresetsTest, FactoryPresetsAreWrittenAsSet0ToSet36WithinTheDialogsRanges) {
    // PrepareNewIni returns no value on success and an error message on a failed write, as the
    // last test shows.
    ASSERT_EQ(PrepareNewIni(profile, path), std::nullopt);
    // The "[Presets]" section of a fresh file, byte for byte as the dialog writes it.
    const std::string factory = TempDir::Read(test::FixturePath("factory-presets.ini"));
    ASSERT_FALSE(factory.empty());
    EXPECT_EQ(TempDir::Read(path), factory);
    EXPECT_EQ(Key(0), "All in One,0,200,7,25,2,1,1,15,15,");
    EXPECT_EQ(Key(16), "Alice in Wonderland,0,20,15,270,0,1,1,25,-1,");
    EXPECT_EQ(Key(26), "Vinyl,0,312,399,0,1,1,1,5,15,");
    EXPECT_EQ(Key(36), "Old Preset 10,0,312,2,600,0,1,0,15,15,");
    EXPECT_EQ(Key(37), "<missing>");
    const PresetList list = Reloaded();
    ASSERT_EQ(list.Count(), 37);
    for (int i = 0; i < 37; ++i) {
        // The fixture's line "Set<i>=<record>", its name the text before the first comma.
        const std::string line = "Set" + std::to_string(i) + "=";
        // Searching for "\n" plus the key anchors it to the start of a line; for i = 3, at points
        // at the newline, and from skips it and the five characters of "Set3=".
        const size_t at = factory.find("\n" + line);
        ASSERT_NE(at, std::string::npos) << line;
        const size_t from = at + 1 + line.size();
        // The record ends at the CR of the line's CRLF.
        const std::string record = factory.substr(from, factory.find('\r', from) - from);
        EXPECT_EQ(list.Record(i), record);
        EXPECT_EQ(list.Entries()[static_cast<size_t>(i)], record.substr(0, record.find(','))) << record;
        const PresetPick pick = ParsePresetRecord(record);
        EXPECT_EQ(pick.Error, std::nullopt) << record;
        ASSERT_EQ(pick.Fields.size(), static_cast<size_t>(kPresetFields)) << record;
        for (const auto& [k, v] : pick.Fields) {
            // Field numbers start at 1, so field k maps to its setting through
            // kPresetFieldSettings[k - 1]; a setting whose Min equals Max has no range and is not
            // checked.
            const SettingKey& s = kSettingKeys[kPresetFieldSettings[k - 1]];
            if (s.Min != s.Max) {
                EXPECT_TRUE(v >= s.Min && v <= s.Max) << record << " field " << k;
            }
        }
    }
}

TEST_F(PresetsTest, AListOfAnotherProgramLoadsWithItsOwnPresets) {
    PresetList list;
    list.Load(profile, test::FixturePath("vireska-other-program.ini"));
    ASSERT_EQ(list.Count(), 38);
    EXPECT_EQ(list.Entries()[16], "Alice in Wonderland");
    EXPECT_EQ(list.Entries()[37], "Kleine Sch\xe4rfe");
    const PresetPick pick = ParsePresetRecord(list.Record(37));
    EXPECT_EQ(pick.Fields, (std::vector<std::pair<int, int32_t>>{
                               {1, 0}, {2, 90}, {3, 9}, {4, 33}, {5, 1}, {6, 1}, {7, 1}, {8, 200}, {9, 12}}));
    EXPECT_EQ(pick.Error, std::nullopt);
}

TEST_F(PresetsTest, PickingARecordAppliesItsFieldsInOrder) {
    // The record's first part is its name; only text ending in a comma counts as a field, so the
    // last field of "no trailing comma" is dropped. At most nine fields are kept. A non-integer
    // stops the parse with an error but keeps the fields before it, "$1F" reads as hexadecimal 31,
    // and a record with no comma gives no fields and no error.
    struct Case { const char* record; std::vector<std::pair<int, int32_t>> fields; std::optional<std::string> error; } cases[] = {
        {"Alice in Wonderland,0,20,15,270,0,1,1,25,-1,",
         {{1, 0}, {2, 20}, {3, 15}, {4, 270}, {5, 0}, {6, 1}, {7, 1}, {8, 25}, {9, -1}}, std::nullopt},
        {"no trailing comma,1,2,3,4,5,6,7,8,9", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, std::nullopt},
        {"short,5,6,", {{1, 5}, {2, 6}}, std::nullopt},
        {"long,1,2,3,4,5,6,7,8,9,10,11,", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}, std::nullopt},
        {"a,b,0,200,7,25,2,1,1,5,15,", {}, std::string("'b' ist kein g\xfcltiger Integerwert")},
        {"gap,1,,3,", {{1, 1}}, std::string("'' ist kein g\xfcltiger Integerwert")},
        {"no comma at all", {}, std::nullopt},
        {"hex,$1F,", {{1, 31}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const PresetPick pick = ParsePresetRecord(c.record);
        EXPECT_EQ(pick.Fields, c.fields) << c.record;
        EXPECT_EQ(pick.Error, c.error) << c.record;
    }
}

TEST_F(PresetsTest, LoadStopsAtTheFirstMissingOrEmptyKey) {
    // Set1 has no comma, so its name is empty; the empty Set3 ends the list, so Set4 is never
    // read.
    TempDir::Write(path, "[Presets]\r\nSet0=first,\r\nSet1=noname\r\nSet2=third,1,\r\nSet3=\r\nSet4=hidden,\r\n");
    const PresetList list = Reloaded();
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(list.Record(2), "third,1,");
}

TEST_F(PresetsTest, AddSaveAndDeleteKeepListTableAndKeysTogether) {
    ASSERT_EQ(PrepareNewIni(profile, path), std::nullopt);
    PresetList list = Reloaded();
    // The nine values in field order; the record is the name, then each value followed by a comma.
    const PresetValues defaults{0, 200, 7, 25, 2, 1, 1, 5, 15};
    ASSERT_EQ(list.Add(profile, path, "Test", defaults), std::nullopt);
    EXPECT_EQ(Key(37), "Test,0,200,7,25,2,1,1,5,15,");
    EXPECT_EQ(list.Selected(), std::optional<int>(37));

    list.Select(3);
    // Save keeps the selected preset's name, "The Sun", and replaces only its values.
    ASSERT_EQ(list.Save(profile, path, PresetValues{1, 2, 3, 4, 0, 1, 0, 6, -7}), std::nullopt);
    EXPECT_EQ(Key(3), "The Sun,1,2,3,4,0,1,0,6,-7,");

    list.Select(0);
    // Deleting slot 0 moves each later record down one key, so "Test" goes from Set37 to Set36.
    // Set37 is then written empty to end the list, and the selection is cleared.
    ASSERT_EQ(list.Delete(profile, path), std::nullopt);
    EXPECT_EQ(list.Selected(), std::nullopt);
    EXPECT_EQ(Key(0), "Wind Shield Wiper,0,200,1,250,1,1,1,15,15,");
    EXPECT_EQ(Key(36), "Test,0,200,7,25,2,1,1,5,15,");
    EXPECT_EQ(Key(37), "");  // the empty value that ends the list
    EXPECT_EQ(Reloaded().Count(), 37);

    // Nothing selected: Save and Delete do nothing.
    const std::string before = TempDir::Read(path);
    EXPECT_EQ(list.Save(profile, path, defaults), std::nullopt);
    EXPECT_EQ(list.Delete(profile, path), std::nullopt);
    EXPECT_EQ(TempDir::Read(path), before);
    EXPECT_EQ(list.Count(), 37);
}

// A name with a comma (pasted into the dialog, or set there by another
// program) would end early and shift every field of its record.
TEST_F(PresetsTest, ACommaInANameNeverReachesTheRecord) {
    ASSERT_EQ(PrepareNewIni(profile, path), std::nullopt);
    PresetList list = Reloaded();
    ASSERT_EQ(list.Add(profile, path, "Sun,set", PresetValues{0, 200, 7, 25, 2, 1, 1, 5, 15}), std::nullopt);
    EXPECT_EQ(Key(37), "Sunset,0,200,7,25,2,1,1,5,15,");
    EXPECT_EQ(list.Entries().back(), "Sunset") << "the list shows the name as the record keeps it";
    EXPECT_EQ(Reloaded().Entries().back(), "Sunset");
    // Every comma is dropped from the name, so ",,a," becomes "a"; default PresetValues are all
    // zero.
    EXPECT_EQ(FormatPresetRecord(",,a,", PresetValues{}), "a,0,0,0,0,0,0,0,0,0,");
}

TEST_F(PresetsTest, AFullListRefusesAnAddAndWritesNothing) {
    PresetList list;
    // The file does not exist before the first Add, which creates it.
    for (int i = 0; i < kPresetSlots; ++i) ASSERT_EQ(list.Add(profile, path, "p" + std::to_string(i), {}), std::nullopt);
    const std::string before = TempDir::Read(path);
    EXPECT_EQ(list.Add(profile, path, "one too many", {}), std::optional<std::string>(kPresetListFull));
    EXPECT_EQ(list.Count(), kPresetSlots);
    EXPECT_EQ(TempDir::Read(path), before);
    EXPECT_EQ(Reloaded().Count(), kPresetSlots);
}

TEST_F(PresetsTest, RestoreRewritesTheFirst37AndKeepsLaterEntries) {
    ASSERT_EQ(PrepareNewIni(profile, path), std::nullopt);
    PresetList list = Reloaded();
    // The three names land in Set37 to Set39; the second PrepareNewIni rewrites only Set0 to
    // Set36, undoing the Save of slot 5 and leaving the count at 40.
    for (const char* name : {"x", "y", "z"}) ASSERT_EQ(list.Add(profile, path, name, {}), std::nullopt);
    list.Select(5);
    ASSERT_EQ(list.Save(profile, path, PresetValues{}), std::nullopt);
    ASSERT_EQ(PrepareNewIni(profile, path), std::nullopt);
    const PresetList restored = Reloaded();
    ASSERT_EQ(restored.Count(), 40);
    EXPECT_EQ(restored.Record(5), "Big Gong,0,312,25,10,0,1,1,15,15,");
    EXPECT_EQ(restored.Entries()[37], "x");
    EXPECT_EQ(restored.Entries()[39], "z");
}

TEST_F(PresetsTest, RestoreAfterDeletingTenShowsThe37Again) {
    ASSERT_EQ(PrepareNewIni(profile, path), std::nullopt);
    PresetList list = Reloaded();
    for (int i = 0; i < 10; ++i) {
        // Delete clears the selection, so slot 0 must be selected again before each Delete.
        list.Select(0);
        ASSERT_EQ(list.Delete(profile, path), std::nullopt);
    }
    // Ten deletes leave an empty Set27; restoring rewrites Set0 to Set36 and removes that end.
    EXPECT_EQ(Reloaded().Count(), 27);
    ASSERT_EQ(PrepareNewIni(profile, path), std::nullopt);
    EXPECT_EQ(Reloaded().Count(), 37);
}

TEST_F(PresetsTest, AFailedWriteIsReported) {
    // The "missing" directory is never created, so every write to this path fails.
    const std::string bad = dir.File("missing/vireska.ini");
    PresetList list;
    EXPECT_EQ(PrepareNewIni(profile, bad), WriteErrorMessage(bad));
    EXPECT_EQ(list.Add(profile, bad, "n", {}), WriteErrorMessage(bad));
    EXPECT_EQ(list.Count(), 1) << "the list shows the change although the file lacks it";
}

}  // namespace
}  // namespace vireska
