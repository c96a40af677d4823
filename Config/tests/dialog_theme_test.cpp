// The dialog's colours with high contrast off and on, and the dark title
// bar's decision from the user's choice in the registry (this test's own
// Wine prefix: the value is written, then given back as it was).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialog_colours.h"
#include "title_bar.h"

namespace vireska {
namespace {

// System colours that differ from each other and from the strip's own.
constexpr SystemColours kSystem{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12), RGB(13, 14, 15), RGB(16, 17, 18)};
// The strip's own colours: fill 8422144 (red 0, green 131, blue 128), a black outline, white text.
constexpr COLORREF kStripFill = 8422144, kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

TEST(DialogColoursTest, HighContrastTakesTheSystemsColoursAndDrawsPicturesAsShapes) {
    struct Case {
        bool HighContrast;
        DialogColours Want;
    } cases[] = {
        // Off: the strip and the frames in their own colours, the buttons' face
        // and captions the system's as ever, the pictures in their colours.
        {false, {kStripFill, kBlack, kWhite, kSystem.ButtonFace, kSystem.ButtonText, kSystem.GrayText, kBlack, kBlack, false}},
        // On: the strip as a window's text, the buttons as buttons, the focus
        // in the selection's colour, the pictures in the caption's colour.
        {true,
         {kSystem.Window, kSystem.WindowText, kSystem.WindowText, kSystem.ButtonFace, kSystem.ButtonText, kSystem.GrayText,
          kSystem.ButtonText, kSystem.Highlight, true}},
    };
    for (const Case& c : cases) {
        const DialogColours got = ChooseDialogColours(c.HighContrast, kSystem);
        const std::vector<COLORREF> gotColours{got.StripFill,  got.StripOutline, got.StripText,    got.ButtonFace,
                                               got.ButtonText, got.DisabledText, got.DefaultFrame, got.FocusFrame};
        const std::vector<COLORREF> wantColours{c.Want.StripFill,  c.Want.StripOutline, c.Want.StripText,
                                                c.Want.ButtonFace, c.Want.ButtonText,   c.Want.DisabledText,
                                                c.Want.DefaultFrame, c.Want.FocusFrame};
        EXPECT_EQ(gotColours, wantColours) << "high contrast " << c.HighContrast;
        EXPECT_EQ(got.PicturesAsShape, c.Want.PicturesAsShape) << "high contrast " << c.HighContrast;
    }
}

constexpr char kPersonalize[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr char kLightTheme[] = "AppsUseLightTheme";

// The user's value as the test found it, given back at the end; keys of the
// path that the test made go again.
class SavedLightTheme {
public:
    SavedLightTheme() {
        const std::string path = kPersonalize;
        for (size_t end = 0; Made.empty() && end != std::string::npos;) {
            end = path.find('\\', end + 1);
            const std::string key = path.substr(0, end);
            HKEY open;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &open) == ERROR_SUCCESS)
                RegCloseKey(open);
            else
                Made = key;
        }
        RegCreateKeyExA(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr);
        DWORD size = 0;
        if (RegQueryValueExA(Key, kLightTheme, nullptr, &Type, nullptr, &size) == ERROR_SUCCESS) {
            Data.assign(size, 0);
            if (size) RegQueryValueExA(Key, kLightTheme, nullptr, &Type, Data.data(), &size);
            Had = true;
        }
    }
    ~SavedLightTheme() {
        if (Had)
            RegSetValueExA(Key, kLightTheme, 0, Type, Data.data(), static_cast<DWORD>(Data.size()));
        else
            RegDeleteValueA(Key, kLightTheme);
        RegCloseKey(Key);
        if (!Made.empty()) RegDeleteTreeA(HKEY_CURRENT_USER, Made.c_str());
    }
    SavedLightTheme(const SavedLightTheme&) = delete;
    SavedLightTheme& operator=(const SavedLightTheme&) = delete;
    // Writes the value (nothing: removes it).
    void Set(std::optional<DWORD> type, const std::vector<BYTE>& data) {
        if (type)
            ASSERT_EQ(RegSetValueExA(Key, kLightTheme, 0, *type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
        else
            RegDeleteValueA(Key, kLightTheme);
    }

private:
    HKEY Key = nullptr;
    std::string Made;  // the first key of the path that did not exist
    bool Had = false;
    DWORD Type = 0;
    std::vector<BYTE> Data;
};

TEST(TitleBarTest, OnlyTheDwordZeroMeansDarkMode) {
    SavedLightTheme saved;
    struct Case {
        const char* What;
        std::optional<DWORD> Type;
        std::vector<BYTE> Data;
        bool Dark;
    } cases[] = {
        {"DWORD 0", REG_DWORD, {0, 0, 0, 0}, true},
        {"DWORD 1", REG_DWORD, {1, 0, 0, 0}, false},
        {"DWORD 256", REG_DWORD, {0, 1, 0, 0}, false},
        {"no value", std::nullopt, {}, false},
        {"the text 0", REG_SZ, {'0', 0}, false},
        {"four zero bytes", REG_BINARY, {0, 0, 0, 0}, false},
        {"QWORD 0", REG_QWORD, {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"DWORD 0 again", REG_DWORD, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        saved.Set(c.Type, c.Data);
        EXPECT_EQ(AppsUseDarkMode(), c.Dark) << c.What;
    }
}

// The request reaches the window manager through the system's dwmapi.dll,
// which takes it (Wine takes it and draws no title bar of its own).
TEST(TitleBarTest, TheWindowManagerTakesTheRequest) {
    HWND window = CreateWindowExA(0, "STATIC", "title bar", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SetDarkTitleBar(window, true));
    EXPECT_TRUE(SetDarkTitleBar(window, false));
    DestroyWindow(window);
}

}  // namespace
}  // namespace vireska
