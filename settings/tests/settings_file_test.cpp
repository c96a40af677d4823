/*
 * Exercises the settings file from naming through parsing, reading and writing. Each reading test
 * writes its text into a fresh TempDir, reads it through a PlatformProfile, and compares all
 * fields at once as one vector, so a failure prints every value of the case beside the case's
 * name. The reading tests contrast what the start-up reader and the dialog make of the same stored
 * values. The writing tests check the exact bytes WriteIniSet leaves behind, CRLF endings and key
 * order included.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform_profile.h"
#include "settings_file.h"
#include "temp_dir.h"

namespace vireska {
namespace {

using test::TempDir;

// A "Vireska Settings" section of the given lines.
std::string Section(const std::string& lines) { return "[Vireska Settings]\r\n" + lines; }

// The file lies in the given directory and takes the program's base name. The folder is dropped,
// including a drive-relative prefix such as "D:". Only the last extension is replaced
// ("two.dots.scr" keeps "two.dots"), and a dot in a folder name ("my.dir") is not taken for one.
// The new extension keeps the case it is given. The title check shows an upper-case name coming
// back with only its first letter capital.
TEST(SettingsPath, WindowsDirectoryAndTheProgramsNameWithANewExtension) {
    struct Case { const char* dir; const char* program; const char* ext; const char* want; } cases[] = {
        {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM32\\vireska.scr", ".INI", "C:\\WINDOWS\\vireska.INI"},
        {"C:\\WINDOWS", "D:\\tools\\vireska.exe", ".ini", "C:\\WINDOWS\\vireska.ini"},
        {"C:\\WINDOWS", "D:\\tools\\foo.scr", ".INI", "C:\\WINDOWS\\foo.INI"},
        {"C:\\WINDOWS", "D:vireska.scr", ".INI", "C:\\WINDOWS\\vireska.INI"},
        {"C:\\WINDOWS", "vireska", ".INI", "C:\\WINDOWS\\vireska.INI"},
        {"C:\\WINDOWS", "C:\\my.dir\\saver", ".INI", "C:\\WINDOWS\\saver.INI"},
        {"C:\\WINDOWS", "C:\\a\\two.dots.scr", ".ini", "C:\\WINDOWS\\two.dots.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsPath(c.dir, c.program, c.ext), c.want) << c.program;
    EXPECT_EQ(ApplicationTitle("C:\\WINDOWS\\SYSTEM32\\VIRESKA.SCR"), "Vireska");
}

// Accepted forms are an optional sign before decimal digits, or a "$", "0x" or "0X" prefix before
// hex digits. Hex is taken as 32 unsigned bits, so "$FFFFFFFF" gives -1 and "0x80000000" gives the
// int32 minimum, while decimal "2147483648" is out of range. A sign before hex, a bare prefix or
// sign, trailing letters, a fraction or a leading space each give nullopt rather than a partial
// number.
TEST(IniInteger, DecimalOrHexadecimalElseNothing) {
    struct Case { const char* text; std::optional<int32_t> want; } cases[] = {
        {"0", 0}, {"31", 31}, {"-1530", -1530}, {"+7", 7}, {"$1F", 31}, {"0x1F", 31}, {"0X1f", 31},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"$FFFFFFFF", -1}, {"0x80000000", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"$100000000", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"12abc", std::nullopt}, {"-", std::nullopt}, {"$", std::nullopt}, {"0x", std::nullopt}, {"-$1F", std::nullopt},
        {"1.5", std::nullopt}, {" 5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.want) << '"' << c.text << '"';
}

// One start-up reading: the INI text to lay down, and the eleven PatternInput fields expected
// back.
struct ReaderCase {
    const char* name;
    std::string file;  // empty: no file at all
    PatternInput want;
};

// Arguments follow the order of the comparison vectors below, so each expectation reads left to
// right as Delay, msDelay, LinZahl, EckenZahl, LinLaenge, Spinit, Erase, AutoLength, Zoom,
// continueat, continue_.
PatternInput Values(int32_t delay, int32_t ms, int32_t lines, int32_t corners, int32_t length, int32_t spin,
                    int32_t erase, int32_t autoLength, int32_t zoom, int32_t at, int32_t cont) {
    PatternInput in;
    in.Delay = delay, in.msDelay = ms, in.LinZahl = lines, in.EckenZahl = corners, in.LinLaenge = length;
    in.Spinit = spin, in.Erase = erase, in.AutoLength = autoLength, in.Zoom = zoom, in.continueat = at;
    in.continue_ = cont;
    return in;
}

// The defaults are 0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0. A failed checksum resets geometry and
// delays (Delay 400 and msDelay 0 come back as 0 and 3, LinZahl 300 as 200) but keeps Zoom and the
// resume pair. Start-up then limits: a positive msDelay zeroes Delay, negative delays become 0,
// LinZahl above 800 becomes 800, EckenZahl below 1 becomes 7 and above 1900 becomes 1900. Other
// odd values under a matching checksum, such as LinZahl -3 or Spinit 9, pass. Section and key
// names match regardless of case.
TEST(ReadIniSet, StartUpReaderCases) {
    const ReaderCase cases[] = {
        {"no file", "", Values(0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0)},
        {"empty section", Section(""), Values(0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0)},
        {"checksum fails: fallback, Zoom and resume kept",
         Section("Delay=400\r\nmsDelay=0\r\nLinZahl=300\r\nZoom=-4\r\ncontinueat=777\r\ncontinue=1\r\n"),
         Values(0, 3, 200, 7, 25, 2, 1, 1, -4, 777, 1)},
        {"negative checksum accepted",
         Section("LinZahl=312\r\nEckenZahl=399\r\nLinL\xe4nge=0\r\nSpinit=1\r\nindikator=-1530\r\nmsDelay=0\r\nDelay=9\r\n"),
         Values(9, 0, 312, 399, 0, 1, 1, 1, 15, 0, 0)},
        {"hex values", Section("Delay=$1F\r\nmsDelay=0x0\r\ncontinueat=0X10\r\n"), Values(31, 0, 200, 7, 25, 2, 1, 1, 15, 16, 0)},
        {"letters give defaults", Section("Delay=abc\r\nmsDelay=fast\r\nZoom=big\r\n"), Values(0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0)},
        {"continue 2 resumes", Section("continue=2\r\ncontinueat=12345\r\n"), Values(0, 5, 200, 7, 25, 2, 1, 1, 15, 12345, 2)},
        {"msDelay above 0 forces Delay 0", Section("Delay=5000\r\nmsDelay=10\r\n"), Values(0, 10, 200, 7, 25, 2, 1, 1, 15, 0, 0)},
        {"negative delays become 0", Section("Delay=-5\r\nmsDelay=-7\r\n"), Values(0, 0, 200, 7, 25, 2, 1, 1, 15, 0, 0)},
        {"corners below 1 become 7, lines above 800 become 800",
         Section("LinZahl=1000\r\nEckenZahl=0\r\nindikator=16507\r\n"), Values(0, 5, 800, 7, 25, 2, 1, 1, 15, 0, 0)},
        {"corners up to 1900 kept, more become 1900",
         Section("EckenZahl=1900\r\nLinZahl=1900\r\nLinL\xe4nge=-4\r\nindikator=0\r\n"), Values(0, 5, 800, 1900, -4, 2, 1, 1, 15, 0, 0)},
        {"thirty million corners become 1900",
         Section("EckenZahl=30000000\r\nindikator=-509997093\r\n"), Values(0, 5, 200, 1900, 25, 2, 1, 1, 15, 0, 0)},
        {"hand-edited values pass unchanged",
         Section("LinZahl=-3\r\nLinL\xe4nge=-10\r\nSpinit=9\r\nErase=4\r\nAutoLength=5\r\nindikator=-306\r\n"),
         Values(0, 5, -3, 7, -10, 9, 4, 5, 15, 0, 0)},
        {"other sections and case", "[Other]\r\nDelay=99\r\n[VIRESKA SETTINGS]\r\nDELAY=$20\r\nMSDELAY=0\r\n",
         Values(32, 0, 200, 7, 25, 2, 1, 1, 15, 0, 0)},
    };
    // A fresh TempDir per case keeps one case's file from being read by the next. The file is
    // written only when the case has text, so the first case reads a path where nothing exists.
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("vireska.INI");
        if (!c.file.empty()) TempDir::Write(path, c.file);
        PlatformProfile profile;
        const PatternInput got = ReadPatternInput(profile, path);
        const PatternInput& w = c.want;
        EXPECT_EQ((std::vector<int32_t>{got.Delay, got.msDelay, got.LinZahl, got.EckenZahl, got.LinLaenge, got.Spinit,
                                        got.Erase, got.AutoLength, got.Zoom, got.continueat, got.continue_}),
                  (std::vector<int32_t>{w.Delay, w.msDelay, w.LinZahl, w.EckenZahl, w.LinLaenge, w.Spinit, w.Erase,
                                        w.AutoLength, w.Zoom, w.continueat, w.continue_}))
            << c.name;
        // Reading never creates or changes the file.
        EXPECT_EQ(TempDir::Read(path), c.file) << c.name;
    }
}

// The two readers share the checksum and the geometry's fallback; the
// start-up reader falls back for the delays too and then limits what the
// drawing needs, the dialog limits each field to its range before the checksum.
TEST(LoadRules, WhatTheStartUpReaderAndTheDialogTakeFromTheStoredValues) {
    // Both vectors hold twelve values in the order the line below lists. A failed checksum keeps
    // the stored delays for the dialog. LinZahl 1000 or EckenZahl 30000000 under a matching
    // checksum become 800 and 1900 at start-up but the defaults 200 and 7 in the dialog. Delay
    // 5000 beside msDelay 10 stays in the dialog, and continueat 5000000 is cut to 3000000 only
    // there. Zoom has no limit in either, and Monitors keeps only 0, 1 or 2, else 1, with no
    // checksum needed.
    struct Case { const char* name; std::string file; std::vector<int32_t> startUp, dialog; } cases[] = {
        // Delay, msDelay, lines, corners, length, spin, erase, auto-length, zoom, continueat, continue, monitors
        {"no file", "", {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"checksum fails: the dialog keeps the delays",
         Section("Delay=400\r\nmsDelay=0\r\nLinZahl=300\r\nZoom=-4\r\ncontinueat=777\r\ncontinue=1\r\n"),
         {0, 3, 200, 7, 25, 2, 1, 1, -4, 777, 1, 1}, {400, 0, 200, 7, 25, 2, 1, 1, -4, 777, 1, 1}},
        {"lines beyond the field with a checksum over them",
         Section("LinZahl=1000\r\nindikator=16388\r\n"),
         {0, 5, 800, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"corners 0 with a checksum over them", Section("EckenZahl=0\r\nindikator=2907\r\n"),
         {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"thirty million corners", Section("EckenZahl=30000000\r\nindikator=-509997093\r\n"),
         {0, 5, 200, 1900, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"negative delays", Section("Delay=-5\r\nmsDelay=-7\r\n"),
         {0, 0, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 0, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"a fine delay beside a pause", Section("Delay=5000\r\nmsDelay=10\r\n"),
         {0, 10, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {5000, 10, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"resume beyond the field, zoom without limits",
         Section("continueat=5000000\r\ncontinue=2\r\nZoom=-2000000000\r\n"),
         {0, 5, 200, 7, 25, 2, 1, 1, -2000000000, 5000000, 2, 1}, {0, 5, 200, 7, 25, 2, 1, 1, -2000000000, 3000000, 2, 1}},
        {"stored geometry within the fields",
         Section("LinZahl=312\r\nEckenZahl=399\r\nLinL\xe4nge=0\r\nSpinit=1\r\nindikator=-1530\r\n"),
         {0, 5, 312, 399, 0, 1, 1, 1, 15, 0, 0, 1}, {0, 5, 312, 399, 0, 1, 1, 1, 15, 0, 0, 1}},
        {"monitors across all, outside the checksum", Section("Monitors=2\r\n"),
         {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 2}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 2}},
        {"monitors primary only", Section("Monitors=0\r\n"),
         {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 0}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 0}},
        {"monitors beyond the choices", Section("Monitors=3\r\n"),
         {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"monitors negative", Section("Monitors=-1\r\n"),
         {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"monitors of text", Section("Monitors=all of them\r\n"),
         {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
        {"monitors empty", Section("Monitors=\r\n"),
         {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}, {0, 5, 200, 7, 25, 2, 1, 1, 15, 0, 0, 1}},
    };
    // The file is read once and both rule sets are applied to the same stored values, so any
    // difference between the two vectors comes from ApplyLoadRules alone.
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("vireska.ini");
        if (!c.file.empty()) TempDir::Write(path, c.file);
        PlatformProfile profile;
        const SettingValues stored = ReadSettingValues(profile, path);
        for (const auto& [reader, want] : {std::pair{SettingsReader::StartUp, &c.startUp}, std::pair{SettingsReader::Dialog, &c.dialog}}) {
            const SettingValues got = ApplyLoadRules(stored, reader);
            std::vector<int32_t> values;
            // Only keys with Field set are collected, in kSettingKeys order; that order must match
            // the twelve-value vectors above.
            for (const SettingKey& key : kSettingKeys)
                if (key.Field) values.push_back(got[key.Id]);
            EXPECT_EQ(values, *want) << c.name << (reader == SettingsReader::StartUp ? ", at start-up" : ", in the dialog");
        }
    }
}

// A file as another program wrote it, every key spelt as the file format
// spells it ("LinL\xe4nge" with the single byte 0xE4): every value is taken.
TEST(ReadIniSet, AFileOfAnotherProgramIsReadWithEveryValue) {
    const std::string path = test::FixturePath("vireska-other-program.ini");
    // Stops the test if the fixture is missing or empty, which would otherwise show up only as a
    // mismatch against defaults.
    ASSERT_FALSE(TempDir::Read(path).empty()) << path;
    PlatformProfile profile;
    const PatternInput got = ReadPatternInput(profile, path);
    EXPECT_EQ((std::vector<int32_t>{got.Delay, got.msDelay, got.LinZahl, got.EckenZahl, got.LinLaenge, got.Spinit,
                                    got.Erase, got.AutoLength, got.Zoom, got.continueat, got.continue_}),
              (std::vector<int32_t>{0, 200, 90, 9, 33, 1, 1, 1, 12, 4200, 1}));
    // With continue=1 in the fixture the start step is continueat, 4200, and the seed 0 plays no
    // part.
    EXPECT_EQ(ReadIniSet(profile, path, 0).StepCounter, 4200);
}

// With continue=1 the start step is continueat even at 3000000. With continue=0 the stored
// continueat is ignored and each seed gives a multiple of 100 below 3000000.
TEST(ReadIniSet, StartStepResumesOrIsRandom) {
    TempDir dir;
    const std::string path = dir.File("vireska.INI");
    PlatformProfile profile;
    TempDir::Write(path, Section("continue=1\r\ncontinueat=3000000\r\n"));
    EXPECT_EQ(ReadIniSet(profile, path, 1).StepCounter, 3000000);
    TempDir::Write(path, Section("continue=0\r\ncontinueat=12345\r\n"));
    for (uint32_t seed : {0u, 12345u, 86399999u}) {
        const int32_t start = ReadIniSet(profile, path, seed).StepCounter;
        EXPECT_EQ(start % 100, 0);
        EXPECT_LT(start, 3000000);
    }
}

// A full set of values as the dialog hands them over; its geometry is the one whose checksum the
// written file shows as -1530.
SettingValues Dialog() {
    SettingValues v;
    v[kBoxIndex] = 3, v[kDelay] = 200, v[kMsDelay] = 0, v[kLinZahl] = 312, v[kEckenZahl] = 399, v[kLinLaenge] = 0;
    v[kSpinit] = 1, v[kErase] = 1, v[kAutoLength] = 1, v[kZoom] = -1, v[kContinueAt] = 4200, v[kContinue] = 1;
    v[kMonitors] = 2;
    return v;
}

// Into a new file the keys go in a fixed order, with the indikator checksum computed and placed
// after continue, then Monitors, then a [Registration] section; nullopt means success. The reader
// test accepted the same -1530 with Delay 9 and Zoom 15, while here Delay is 200 and Zoom -1, so
// neither enters the checksum.
TEST(WriteIniSet, NewFileHoldsEveryKeyInTheWritingOrder) {
    TempDir dir;
    const std::string path = dir.File("vireska.ini");
    PlatformProfile profile;
    EXPECT_EQ(WriteIniSet(profile, path, Dialog()), std::nullopt);
    EXPECT_EQ(TempDir::Read(path),
              "[Vireska Settings]\r\nBoxIndex=3\r\nDelay=200\r\nmsDelay=0\r\nLinZahl=312\r\nEckenZahl=399\r\n"
              "LinL\xe4nge=0\r\nSpinit=1\r\nErase=1\r\nAutoLength=1\r\nZoom=-1\r\ncontinueat=4200\r\ncontinue=1\r\n"
              "indikator=-1530\r\nMonitors=2\r\n[Registration]\r\nVersion=330\r\n");
    // What it wrote reads back as written, with a matching checksum.
    const PatternInput in = ReadPatternInput(profile, path);
    EXPECT_EQ(in.LinZahl, 312);
    EXPECT_EQ(in.EckenZahl, 399);
    EXPECT_EQ(in.Zoom, -1);
}

// Keys already in the section are changed where they stand (Zoom 15 becomes -1), and a key this
// program does not write (Mine) stays. The missing keys are appended at the section's end in
// writing order. Other sections are left as they were, and Version in [Registration] is replaced
// (300 becomes 330).
TEST(WriteIniSet, ExistingFileKeepsItsOtherSectionsAndKeys) {
    TempDir dir;
    const std::string path = dir.File("vireska.ini");
    TempDir::Write(path, "[Presets]\r\nSet0=a,\r\n[Vireska Settings]\r\nZoom=15\r\nMine=1\r\ncontinue=0\r\n[Registration]\r\nVersion=300\r\n[Z]\r\nz=1\r\n");
    PlatformProfile profile;
    SettingValues v = Dialog();
    v[kContinue] = 0;
    EXPECT_EQ(WriteIniSet(profile, path, v), std::nullopt);
    EXPECT_EQ(TempDir::Read(path),
              "[Presets]\r\nSet0=a,\r\n[Vireska Settings]\r\nZoom=-1\r\nMine=1\r\ncontinue=0\r\nBoxIndex=3\r\nDelay=200\r\n"
              "msDelay=0\r\nLinZahl=312\r\nEckenZahl=399\r\nLinL\xe4nge=0\r\nSpinit=1\r\nErase=1\r\nAutoLength=1\r\n"
              "continueat=4200\r\nindikator=-1530\r\nMonitors=2\r\n[Registration]\r\nVersion=330\r\n[Z]\r\nz=1\r\n");
}

// A folder that does not exist makes the write fail, and the message carries the path as given.
// WriteInteger on a new file in an existing folder creates the file and writes a negative number
// in decimal.
TEST(WriteIniSet, AFailedWriteIsReportedWithThePath) {
    TempDir dir;
    const std::string path = dir.File("missing-folder/vireska.ini");
    PlatformProfile profile;
    EXPECT_EQ(WriteIniSet(profile, path, Dialog()), "Kann nicht nach " + path + " schreiben");
    PlatformProfile p2;
    EXPECT_TRUE(WriteInteger(p2, dir.File("pos.ini"), kSettingsSection, "continueat", -42));
    EXPECT_EQ(TempDir::Read(dir.File("pos.ini")), "[Vireska Settings]\r\ncontinueat=-42\r\n");
}

}  // namespace
}  // namespace vireska
