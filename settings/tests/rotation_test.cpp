#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform_profile.h"
#include "rotation.h"
#include "settings_file.h"
#include "temp_dir.h"

namespace vireska {
namespace {

using test::TempDir;

// Four presets as the dialog writes them, each a look of its own.
const std::string kPresets =
    "[Presets]\r\n"
    "Set0=All in One,0,200,7,25,2,1,1,15,15,\r\n"
    "Set1=Wind Shield Wiper,0,200,1,250,1,1,1,15,15,\r\n"
    "Set2=Dance for Two,0,200,2,250,1,1,1,15,15,\r\n"
    "Set3=The Sun,0,200,15,100,2,1,0,15,15,\r\n";

std::string Settings(const std::string& lines) { return "[Vireska Settings]\r\n" + lines + kPresets; }

class RotationTest : public ::testing::Test {
protected:
    TempDir Dir;
    std::string Path = Dir.File("vireska.ini");
    PlatformProfile Profile;

    // One start that draws for the user on a desk of `monitors`: what each
    // monitor draws ("" for the settings), the record written as it leaves it.
    std::string Start(int monitors = 1) {
        const PlannedStart plan = PlanStart(Profile, Path, monitors);
        EXPECT_TRUE(WriteRotationRecord(Profile, Path, plan.Record));
        std::string drawn;
        for (size_t i = 0; i < plan.Looks.size(); ++i)
            drawn += (i ? "|" : "") + (plan.Looks[i].Preset ? plan.Looks[i].Preset->Name : std::string());
        return drawn;
    }
};

TEST_F(RotationTest, EachKeyReadsAsItsDefaultWhenMissingEmptyOrOutOfRange) {
    struct Case { const char* line; int32_t rotation, minutes, order, monitorPresets; } cases[] = {
        {"", 0, 10, 0, 0},
        {"Rotation=\r\nRotationMinutes=\r\nRotationOrder=\r\nMonitorPresets=\r\n", 0, 10, 0, 0},
        {"Rotation=2\r\nRotationMinutes=1440\r\nRotationOrder=1\r\nMonitorPresets=1\r\n", 2, 1440, 1, 1},
        {"Rotation=1\r\nRotationMinutes=1\r\n", 1, 1, 0, 0},
        {"Rotation=3\r\nRotationMinutes=1441\r\nRotationOrder=2\r\nMonitorPresets=2\r\n", 0, 10, 0, 0},
        {"Rotation=-1\r\nRotationMinutes=0\r\nRotationOrder=-1\r\nMonitorPresets=-1\r\n", 0, 10, 0, 0},
        {"Rotation=one\r\nRotationMinutes=$5\r\nRotationOrder=0x1\r\n", 0, 5, 1, 0},
    };
    for (const Case& c : cases) {
        TempDir::Write(Path, Settings(c.line));
        for (SettingsReader reader : {SettingsReader::StartUp, SettingsReader::Dialog}) {
            const SettingValues v = ApplyLoadRules(ReadSettingValues(Profile, Path), reader);
            EXPECT_EQ((std::vector<int32_t>{v[kRotation], v[kRotationMinutes], v[kRotationOrder], v[kMonitorPresets]}),
                      (std::vector<int32_t>{c.rotation, c.minutes, c.order, c.monitorPresets}))
                << '"' << c.line << '"';
        }
    }
}

TEST_F(RotationTest, InListOrderEachStartDrawsTheNextPresetAndAfterTheLastTheFirst) {
    TempDir::Write(Path, Settings("Rotation=1\r\nRotationOrder=0\r\n"));
    std::vector<std::string> shown;
    for (int i = 0; i < 6; ++i) shown.push_back(Start());
    EXPECT_EQ(shown, (std::vector<std::string>{"All in One", "Wind Shield Wiper", "Dance for Two", "The Sun",
                                               "All in One", "Wind Shield Wiper"}));
}

TEST_F(RotationTest, ShuffledEveryPresetComesOnceBeforeAnyRepeatsAcrossRestarts) {
    TempDir::Write(Path, Settings("Rotation=1\r\nRotationOrder=1\r\n"));
    const std::set<std::string> all = {"All in One", "Wind Shield Wiper", "Dance for Two", "The Sun"};
    std::string last;
    for (int round = 0; round < 3; ++round) {
        std::set<std::string> seen;
        for (int i = 0; i < 4; ++i) {
            // Each start is a new process: the record comes from the file.
            const std::string name = Start();
            EXPECT_NE(name, last) << "round " << round << ": no preset twice in a row";
            EXPECT_TRUE(seen.insert(name).second) << "round " << round << ": " << name << " again";
            last = name;
        }
        EXPECT_EQ(seen, all) << "round " << round;
    }
}

TEST_F(RotationTest, TheTickedSetAloneTakesTurnsAndARenamedOrDeletedPresetDropsOut) {
    TempDir::Write(Path, Settings("Rotation=1\r\n") +
                             "[Vireska Rotation]\r\nPreset0=The Sun\r\nPreset1=Wind Shield Wiper\r\nPreset2=Gone\r\n");
    EXPECT_EQ(Start(), "Wind Shield Wiper");
    EXPECT_EQ(Start(), "The Sun");
    EXPECT_EQ(Start(), "Wind Shield Wiper");
    // "The Sun" renamed: the set holds one preset of the list.
    Profile.WriteString(Path, "Presets", "Set3", "Sunrise,0,200,15,100,2,1,0,15,15,");
    EXPECT_EQ(Start(), "Wind Shield Wiper");
    EXPECT_EQ(Start(), "Wind Shield Wiper");
    // None of the ticked ones in the list: every preset takes its turn.
    Profile.WriteString(Path, "Presets", "Set1", "Wiper,0,200,1,250,1,1,1,15,15,");
    EXPECT_EQ(Start(), "All in One");
    EXPECT_EQ(Start(), "Wiper");
}

TEST_F(RotationTest, APresetStartsWhereItWasLeftWhenContinueIsOnElseAtItsFirstStep) {
    const std::string rotation = "[Vireska Rotation]\r\nCurrent=All in One\r\nPosition0=Dance for Two,123400\r\n"
                                 "Position1=Wind Shield Wiper,500\r\n";
    struct Case { const char* settings; const char* preset; int32_t start; } cases[] = {
        {"Rotation=1\r\ncontinue=1\r\n", "Wind Shield Wiper", 500},
        {"Rotation=1\r\ncontinue=0\r\n", "Wind Shield Wiper", 0},
        {"Rotation=2\r\ncontinue=1\r\n", "All in One", 0},  // a timed rotation goes on with it; never left yet
    };
    for (const Case& c : cases) {
        TempDir::Write(Path, Settings(c.settings) + rotation);
        const PlannedLook look = PlanStart(Profile, Path).Looks.at(0);
        ASSERT_TRUE(look.Preset) << c.settings;
        EXPECT_EQ(look.Preset->Name, c.preset) << c.settings;
        const PatternSettings drawn = DerivePattern(look.Input, 0);
        EXPECT_EQ(drawn.ContinueAt, c.start) << c.settings;
    }
    // The preset's own values are drawn, the others' stay the settings'.
    TempDir::Write(Path, Settings("Rotation=1\r\nMonitors=2\r\nmsDelay=100\r\n") +
                             "[Vireska Rotation]\r\nCurrent=Wind Shield Wiper\r\n");
    const PatternInput in = PlanStart(Profile, Path).Looks.at(0).Input;
    EXPECT_EQ((std::vector<int32_t>{in.LinZahl, in.EckenZahl, in.LinLaenge, in.Spinit, in.AutoLength, in.msDelay, in.Monitors}),
              (std::vector<int32_t>{200, 2, 250, 1, 1, 15, 2}))
        << "Dance for Two's values, the file's Monitors";
}

TEST_F(RotationTest, OffOrWithoutPresetsTheSettingsAreDrawnAsTheyStand) {
    for (const std::string& file : {Settings("Rotation=0\r\nLinZahl=300\r\nindikator=1\r\n"),
                                    std::string("[Vireska Settings]\r\nRotation=1\r\n")}) {
        TempDir::Write(Path, file);
        const PlannedStart plan = PlanStart(Profile, Path);
        ASSERT_EQ(plan.Looks.size(), 1u);
        EXPECT_FALSE(plan.Looks[0].Preset);
        const PatternInput read = ReadPatternInput(Profile, Path);
        EXPECT_EQ(plan.Looks[0].Input.LinZahl, read.LinZahl);
        EXPECT_EQ(plan.Looks[0].Input.continue_, read.continue_);
    }
}

// A different preset on each monitor: each monitor draws the next preset of
// the rotation after the one before, so a start moves the rotation on by the
// number of monitors; shuffled, a round still holds every preset once.
TEST_F(RotationTest, OnADeskOfSeveralMonitorsEachDrawsTheNextPresetOfTheRotation) {
    TempDir::Write(Path, Settings("Rotation=1\r\nMonitorPresets=1\r\n"));
    EXPECT_EQ(Start(2), "All in One|Wind Shield Wiper");
    EXPECT_EQ(Start(3), "Dance for Two|The Sun|All in One");
    EXPECT_EQ(Start(1), "Wind Shield Wiper") << "one monitor: one preset";
    EXPECT_EQ(Start(2), "Dance for Two|The Sun");

    TempDir::Write(Path, Settings("Rotation=1\r\nRotationOrder=1\r\nMonitorPresets=1\r\n"));
    for (int round = 0; round < 3; ++round) {
        std::set<std::string> seen;
        for (int start = 0; start < 2; ++start) {
            const std::string both = Start(2);
            const size_t bar = both.find('|');
            ASSERT_NE(bar, std::string::npos) << both;
            seen.insert(both.substr(0, bar));
            seen.insert(both.substr(bar + 1));
        }
        EXPECT_EQ(seen.size(), 4u) << "round " << round << ": every preset once";
    }

    // Only "Monitors" every monitor has a rosette for each monitor.
    for (const char* monitors : {"Monitors=0\r\n", "Monitors=2\r\n"}) {
        TempDir::Write(Path, Settings(std::string("Rotation=1\r\nMonitorPresets=1\r\n") + monitors));
        EXPECT_EQ(Start(2), "All in One") << monitors;
    }
}

// While the rotation is off the first monitor draws the settings as they
// stand and each other one a preset of the list from the first, the same at
// every start; a timed rotation goes on with the presets that were showing
// while the set holds them all, each from where it was left.
TEST_F(RotationTest, OffTheOtherMonitorsDrawTheListsPresetsAndATimedStartGoesOnWithThoseShowing) {
    TempDir::Write(Path, Settings("MonitorPresets=1\r\ncontinue=1\r\ncontinueat=7000\r\n") +
                             "[Vireska Rotation]\r\nPosition0=Wind Shield Wiper,900\r\n");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Start(3), "|All in One|Wind Shield Wiper");
    const PlannedStart off = PlanStart(Profile, Path, 3);
    EXPECT_EQ(off.Looks[0].Input.continueat, 7000) << "the settings' own position";
    EXPECT_EQ(off.Looks[1].Input.continueat, 0) << "never left";
    EXPECT_EQ(off.Looks[2].Input.continueat, 900);
    EXPECT_EQ(off.Looks[2].Input.EckenZahl, 1) << "Wind Shield Wiper's values";

    TempDir::Write(Path, Settings("Rotation=2\r\nMonitorPresets=1\r\n") +
                             "[Vireska Rotation]\r\nCurrent=The Sun\r\nShowing0=Dance for Two\r\nShowing1=The Sun\r\n");
    EXPECT_EQ(Start(2), "Dance for Two|The Sun");
    EXPECT_EQ(Start(1), "Dance for Two") << "the first monitor's goes on";
    EXPECT_EQ(Start(2), "The Sun|All in One") << "too few showing: the next ones";
    Profile.WriteString(Path, "Presets", "Set0", "One,0,200,7,25,2,1,1,15,15,");
    EXPECT_EQ(Start(2), "One|Wind Shield Wiper") << "one of them renamed: the next ones (after one no longer listed, the first)";
}

// Undocked from three monitors to one, a timed rotation goes on with the
// preset the first monitor showed, start after start, until its time comes.
TEST_F(RotationTest, UndockedFromThreeMonitorsATimedRotationGoesOnWithTheFirstMonitorsPreset) {
    for (const std::string order : {"0", "1"}) {
        TempDir::Write(Path, Settings("Rotation=2\r\nMonitorPresets=1\r\nMonitors=1\r\nRotationOrder=" + order + "\r\n"));
        const std::string docked = Start(3);
        ASSERT_EQ(std::count(docked.begin(), docked.end(), '|'), 2) << docked;
        const std::string first = docked.substr(0, docked.find('|'));
        EXPECT_EQ(Start(1), first) << "order " << order << ", the first start on one monitor";
        EXPECT_EQ(Start(1), first) << "order " << order << ", the second start on one monitor";
    }
}

// The positions' list holds as many names as the preset list has places
// (101). Full, or longer still, of presets that are gone, it still takes
// where the drawn preset was left, and the next start reads it back; full of
// presets that exist, it stays as it was but for the drawn one's step.
TEST_F(RotationTest, AFullListOfPositionsStillKeepsWhereTheDrawnPresetWasLeft) {
    struct Case { const char* name; int listed, gone, existing; size_t kept; } cases[] = {
        {"101 names of presets that are gone", 4, 101, 0, 1},
        {"150 names of presets that are gone", 4, 150, 0, 1},
        {"one of a preset that exists, 100 of presets that are gone", 4, 100, 1, 2},
        {"101 names of presets that exist", 101, 0, 101, 101},
    };
    for (const Case& c : cases) {
        std::string file = "[Vireska Settings]\r\nRotation=2\r\ncontinue=1\r\n[Presets]\r\n";
        for (int n = 0; n < c.listed; ++n)
            file += "Set" + std::to_string(n) + "=Look " + std::to_string(n) + ",0,200,7,25,2,1,1,15,15,\r\n";
        file += "[Vireska Rotation]\r\nCurrent=Look 3\r\n";
        for (int n = 0; n < c.existing + c.gone; ++n)
            file += "Position" + std::to_string(n) + "=" + (n < c.existing ? "Look " : "Gone ") + std::to_string(n) + "," +
                    std::to_string(1000 + n) + "\r\n";
        TempDir::Write(Path, file);
        const PlannedStart start = PlanStart(Profile, Path);
        ASSERT_TRUE(start.Looks[0].Preset) << c.name;
        ASSERT_EQ(start.Looks[0].Preset->Name, "Look 3") << c.name;
        // The run ends at step 4200 and stores where it left the preset.
        RotationRecord record = ReadRotationRecord(Profile, Path);
        SetLookPositions(Profile, Path, record, start.Looks, {4200});
        ASSERT_TRUE(WriteRotationRecord(Profile, Path, record)) << c.name;

        EXPECT_EQ(PlanStart(Profile, Path).Looks[0].Input.continueat, 4200) << c.name << ": the next start";
        const RotationRecord stored = ReadRotationRecord(Profile, Path);
        EXPECT_EQ(stored.Positions.size(), c.kept) << c.name << ": only the presets still listed keep theirs";
        if (c.existing > 0) {
            EXPECT_EQ(stored.PositionOf("Look 0"), 1000) << c.name;
        }
        if (c.gone == 0) {
            const std::string line = "\r\nPosition3=Look 3,";
            file.replace(file.find(line + "1003"), line.size() + 4, line + "4200");
            EXPECT_EQ(TempDir::Read(Path), file) << c.name;
        }
    }
}

// With the rotation off the dialog writes what it wrote before: none of the
// rotation's keys, unless the file holds one already.
TEST_F(RotationTest, TheDialogWritesTheRotationsKeysOnlyWhereTheyAreSetOrStored) {
    SettingValues v = ApplyLoadRules(ReadSettingValues(Profile, Path), SettingsReader::Dialog);
    ASSERT_EQ(WriteIniSet(Profile, Path, v), std::nullopt);
    const std::string written = TempDir::Read(Path);
    for (const char* key : {"Rotation", "RotationMinutes", "RotationOrder", "MonitorPresets"})
        EXPECT_EQ(written.find(std::string("\n") + key + "="), std::string::npos) << key;
    v[kRotation] = 2;
    ASSERT_EQ(WriteIniSet(Profile, Path, v), std::nullopt);
    EXPECT_NE(TempDir::Read(Path).find("\r\nRotation=2\r\n"), std::string::npos);
    v[kRotation] = 0;
    ASSERT_EQ(WriteIniSet(Profile, Path, v), std::nullopt);
    EXPECT_NE(TempDir::Read(Path).find("\r\nRotation=0\r\n"), std::string::npos) << "turned off, it says so";
}

}  // namespace
}  // namespace vireska
