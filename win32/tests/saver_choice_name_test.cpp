#include <gtest/gtest.h>

#include <string>

#include "saver_choice_name.h"

namespace vireska {
namespace {

// The dialog reads the choice as ANSI text, the uninstaller as wide text:
// the rule is the same for both.
TEST(SaverChoiceName, AChoiceNamesVireskaInAnyFolderCaseQuotesAndBlanks) {
    struct Case {
        const char* choice;
        const char* name;  // the file name the dialog shows
        bool vireska;
    } cases[] = {
        {"vireska.scr", "vireska.scr", true},
        {"VIRESKA.SCR", "VIRESKA.SCR", true},
        {"C:\\Windows\\System32\\vireska.scr", "vireska.scr", true},
        {"\"C:\\Windows\\System32\\vireska.scr\"", "vireska.scr", true},
        {"  \"C:\\Windows\\System32\\vireska.scr\"  ", "vireska.scr", true},
        {"  vireska.scr ", "vireska.scr", true},
        {"C:/x/vireska.scr", "vireska.scr", true},
        {"C:vireska.scr", "vireska.scr", true},
        {"%SystemRoot%\\System32\\ViReSkA.ScR", "ViReSkA.ScR", true},
        {"vireska.scr.bak", "vireska.scr.bak", false},
        {"myvireska.scr", "myvireska.scr", false},
        {"vireska.scrx", "vireska.scrx", false},
        {"vireska.sc", "vireska.sc", false},
        {"C:\\vireska.scr\\ribbons.scr", "ribbons.scr", false},
        {"vireska .scr", "vireska .scr", false},
        {"", "", false},
        {"\"\"", "", false},
        {" \" \" ", "", false},
        {"C:\\Windows\\System32\\", "", false},
    };
    for (const Case& c : cases) {
        const std::string narrow = c.choice;
        const std::wstring wide(narrow.begin(), narrow.end());
        const ChosenName<char> name = ChosenFileName(narrow.data(), narrow.data() + narrow.size());
        EXPECT_EQ(std::string(name.Begin, name.End), c.name) << '[' << c.choice << ']';
        EXPECT_EQ(NamesVireska(narrow.data(), narrow.data() + narrow.size()), c.vireska) << '[' << c.choice << ']';
        EXPECT_EQ(NamesVireska(wide.data(), wide.data() + wide.size()), c.vireska) << '[' << c.choice << "] wide";
    }
}

// Only ASCII letters change case: a letter that some languages fold to an
// ASCII one does not name the file.
TEST(SaverChoiceName, OnlyAsciiLettersMatchInAnyCase) {
    const std::wstring cases[] = {
        L"v\u0131reska.scr",  // dotless i
        L"v\u0130reska.scr",  // capital I with a dot
        L"vire\u017fka.scr",  // long s
        L"vireska.scr\u00a0",  // a no-break space is not a blank here
    };
    for (const std::wstring& c : cases) EXPECT_FALSE(NamesVireska(c.data(), c.data() + c.size()));
}

}  // namespace
}  // namespace vireska
