// The per-user copy of the settings file, over the build's own profile service
// and file operations. A protected folder stands in for a Windows directory
// that a standard user may not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform_profile.h"
#include "settings_file.h"
#include "temp_dir.h"
#include "user_copy_profile.h"

namespace vireska {
namespace {

using test::TempDir;

// Refuses every write to a file under `folder` as access denied, as the
// system does for a standard user in the Windows directory.
class ProtectedFolder : public Profile {
public:
    ProtectedFolder(Profile& base, std::string folder) : Base(base), Folder(std::move(folder)) {}
    std::string ReadString(const std::string& path, const std::string& section, const std::string& key,
                           const std::string& def) override {
        return Base.ReadString(path, section, key, def);
    }
    WriteResult Write(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) override {
        if (path.compare(0, Folder.size(), Folder) == 0) return WriteResult::Denied;
        return Base.Write(path, section, key, value);
    }

private:
    Profile& Base;
    std::string Folder;
};

class UserCopyTest : public ::testing::Test {
protected:
    UserCopyTest() : Windows(dir.File("windows")), Local(dir.File("users/me")), Store(Local + "/VirtualStore") {
        std::filesystem::create_directories(Windows);
    }
    std::string Ini() const { return Windows + "/vireska.ini"; }
    std::string Copy() const { return UserCopyPath(Store, Ini()); }
    static bool Exists(const std::string& path) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    }
    static void MakeFoldersOf(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    }
    TempDir dir;
    std::string Windows, Local, Store;
    PlatformProfile platform;
    PlatformFileOps Files{Local};
};

TEST(UserCopyPathTest, IsTheStoreThenThePathWithoutItsDrive) {
    EXPECT_EQ(UserCopyPath("C:\\Users\\me\\AppData\\Local\\VirtualStore", "C:\\WINDOWS\\vireska.ini"),
              "C:\\Users\\me\\AppData\\Local\\VirtualStore\\WINDOWS\\vireska.ini");
    EXPECT_EQ(UserCopyPath("D:\\store", "E:vireska.ini"), "D:\\store\\vireska.ini");
    EXPECT_EQ(UserCopyPath("/home/me/store", "/var/w/vireska.ini"), "/home/me/store/var/w/vireska.ini");
}

TEST_F(UserCopyTest, WhileTheFolderTakesWritesTheyGoToTheFileAlone) {
    UserCopyProfile p(platform, Files, Store);
    ASSERT_TRUE(p.WriteString(Ini(), "Vireska Settings", "continueat", "42"));
    EXPECT_EQ(TempDir::Read(Ini()), "[Vireska Settings]\r\ncontinueat=42\r\n");
    EXPECT_FALSE(Exists(Copy()));
}

TEST_F(UserCopyTest, ARefusedWriteCopiesTheFileToTheUserStoreAndGoesThere) {
    const std::string original = "[Vireska Settings]\r\nZoom=15\r\nLinZahl=312\r\n";
    TempDir::Write(Ini(), original);
    ProtectedFolder system(platform, Windows);
    UserCopyProfile p(system, Files, Store);
    ASSERT_TRUE(p.WriteString(Ini(), "Vireska Settings", "continueat", "42"));
    EXPECT_EQ(TempDir::Read(Ini()), original);
    EXPECT_EQ(TempDir::Read(Copy()), original + "continueat=42\r\n");
    // From now on the copy is the file: a change of the original is not seen.
    TempDir::Write(Ini(), "[Vireska Settings]\r\nLinZahl=7\r\n");
    EXPECT_EQ(p.ReadString(Ini(), "Vireska Settings", "LinZahl", ""), "312");
    EXPECT_EQ(p.ReadString(Ini(), "Vireska Settings", "continueat", ""), "42");
}

TEST_F(UserCopyTest, ARefusedWriteOfAMissingFileStartsTheUserCopy) {
    ProtectedFolder system(platform, Windows);
    UserCopyProfile p(system, Files, Store);
    ASSERT_TRUE(p.WriteString(Ini(), "Vireska Settings", "continueat", "42"));
    EXPECT_FALSE(Exists(Ini()));
    EXPECT_EQ(TempDir::Read(Copy()), "[Vireska Settings]\r\ncontinueat=42\r\n");
}

TEST_F(UserCopyTest, AnExistingUserCopyServesEveryReadAndWrite) {
    TempDir::Write(Ini(), "[Vireska Settings]\r\nZoom=15\r\n");
    MakeFoldersOf(Copy());
    TempDir::Write(Copy(), "[Vireska Settings]\r\nZoom=-3\r\n");
    UserCopyProfile p(platform, Files, Store);  // the folder would take the write
    EXPECT_EQ(ReadInteger(p, Ini(), kSettingsSection, "Zoom", 0), -3);
    ASSERT_TRUE(p.WriteString(Ini(), "Vireska Settings", "Zoom", "4"));
    EXPECT_EQ(TempDir::Read(Copy()), "[Vireska Settings]\r\nZoom=4\r\n");
    EXPECT_EQ(TempDir::Read(Ini()), "[Vireska Settings]\r\nZoom=15\r\n");
}

TEST_F(UserCopyTest, WhenTheUserStoreRefusesTooTheWriteErrorAppears) {
    TempDir::Write(Ini(), "[Vireska Settings]\r\nZoom=15\r\n");
    MakeFoldersOf(Store);
    TempDir::Write(Store, "");  // a file where the store's folder would be: nothing can be made there
    ProtectedFolder system(platform, Windows);
    UserCopyProfile p(system, Files, Store);
    EXPECT_EQ(p.Write(Ini(), "Vireska Settings", "Zoom", "4"), WriteResult::Denied);
    SettingValues values;
    EXPECT_EQ(WriteIniSet(p, Ini(), values), std::optional<std::string>("Kann nicht nach " + Ini() + " schreiben"));
    EXPECT_EQ(TempDir::Read(Ini()), "[Vireska Settings]\r\nZoom=15\r\n");
}

TEST_F(UserCopyTest, WithoutAStoreTheServiceAloneAnswers) {
    ProtectedFolder system(platform, Windows);
    UserCopyProfile p(system, Files, "");
    EXPECT_EQ(p.Write(Ini(), "Vireska Settings", "Zoom", "4"), WriteResult::Denied);
    EXPECT_EQ(p.ReadString(Ini(), "Vireska Settings", "Zoom", "d"), "d");
}

// The store is the user's: whatever a program of the user put at the copy's
// place that is not a plain file with one name at exactly that place is
// never read or written. Reads and writes go to the file itself, and where
// it refuses, the write fails; the file loses nothing.
TEST_F(UserCopyTest, WhatIsNoPlainFileAtTheCopysPlaceIsNeverReadOrWritten) {
    const std::string settings = "[Vireska Settings]\r\nZoom=15\r\n";
    const std::string planted = "[Vireska Settings]\r\nZoom=-3\r\n";
    // The file a program of the user wants written, outside the store.
    const std::string victim = dir.File("victim.bat");
    const std::string elsewhere = dir.File("elsewhere");
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a second name of another file", [&] { std::filesystem::create_hard_link(victim, Copy()); }},
        {"a folder", [&] { std::filesystem::create_directories(Copy()); }},
#ifndef _WIN32  // Wine makes no links of its own; Unix ones stand in for them here
        {"a link to another file", [&] { std::filesystem::create_symlink(victim, Copy()); }},
        {"a file in a linked folder",
         [&] {
             const std::filesystem::path folder = std::filesystem::path(Copy()).parent_path();
             std::filesystem::remove(folder);
             std::filesystem::create_directory_symlink(elsewhere, folder);
             std::filesystem::rename(victim, Copy());
             std::filesystem::create_symlink(Copy(), victim);  // the victim is still where it was watched
         }},
#endif
    };
    for (const Case& c : cases) {
        for (bool refused : {false, true}) {
            const std::string name = std::string(c.name) + (refused ? ", the folder refusing" : "");
            std::filesystem::remove_all(Store);
            std::filesystem::remove_all(elsewhere);
            std::filesystem::remove(victim);
            std::filesystem::create_directories(elsewhere);
            TempDir::Write(Ini(), settings);
            TempDir::Write(victim, planted);
            MakeFoldersOf(Copy());
            c.make();
            ProtectedFolder system(platform, Windows);
            UserCopyProfile p(refused ? static_cast<Profile&>(system) : platform, Files, Store);
            EXPECT_EQ(p.ReadString(Ini(), "Vireska Settings", "Zoom", ""), "15") << name;
            const WriteResult written = p.Write(Ini(), "Vireska Settings", "continueat", "42");
            EXPECT_EQ(written, refused ? WriteResult::Denied : WriteResult::Written) << name;
            EXPECT_EQ(TempDir::Read(Ini()), refused ? settings : settings + "continueat=42\r\n") << name;
            EXPECT_EQ(TempDir::Read(victim), planted) << name;
        }
    }
}

// A copy taken for a link after it was read: the rest of the routine writes
// the file it read, and the next routine takes the link for no copy at all.
TEST_F(UserCopyTest, ACopySwappedForALinkAfterItWasReadIsNeverWrittenThroughTheLink) {
    const std::string victim = dir.File("victim.bat"), victimText = "@echo off\r\n";
    TempDir::Write(victim, victimText);
    TempDir::Write(Ini(), "[Vireska Settings]\r\nZoom=15\r\n");
    MakeFoldersOf(Copy());
    TempDir::Write(Copy(), "[Vireska Settings]\r\nZoom=-3\r\n");
    ProtectedFolder system(platform, Windows);
    {
        UserCopyProfile p(system, Files, Store);
        ASSERT_EQ(p.ReadString(Ini(), "Vireska Settings", "Zoom", ""), "-3");
        std::filesystem::rename(Copy(), Copy() + ".old");
        std::filesystem::create_hard_link(victim, Copy());
        EXPECT_EQ(p.Write(Ini(), "Vireska Settings", "continueat", "42"), WriteResult::Written);
        EXPECT_EQ(TempDir::Read(Copy() + ".old"), "[Vireska Settings]\r\nZoom=-3\r\ncontinueat=42\r\n");
    }
    UserCopyProfile next(system, Files, Store);
    EXPECT_EQ(next.ReadString(Ini(), "Vireska Settings", "Zoom", ""), "15");
    EXPECT_EQ(next.Write(Ini(), "Vireska Settings", "continueat", "43"), WriteResult::Denied);
    EXPECT_EQ(TempDir::Read(victim), victimText);
}

}  // namespace
}  // namespace vireska
