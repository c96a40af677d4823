/*
 * Fills the dialog's tab control from the kPages table and switches pages by showing only the
 * controls whose ids lie in the chosen page's range. Attach must run first, because Show, Key,
 * Current and ShowHelp all use the dialog and tab handles it stores. Key turns Alt plus a tab's
 * letter and Ctrl+Tab into a Select call, which shows the page and then moves the focus to the
 * tabs. Current reads the tab control's selection, and ShowHelp builds its message from that page.
 */
#include "notebook.h"

#include <commctrl.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

#include "resource.h"

namespace vireska {

namespace {

constexpr char kSharedHelp[] =
    "This is the first screen saver, which introduces the Murmura(TM) technology, which enables the screen saver "
    "to run as animated wallpaper at the windows desktop.";

// The tab order, Ctrl+Tab order and help all follow this table's order. If two pages' id ranges
// overlapped, Show could hide a control of the page it shows.
constexpr NotebookPage kPages[] = {
    {"&Settings", "Vireska Settings", "Here you can adjust the speed and geometrical parameters as you like it. ",
     IDC_SETTINGS_PAGE_FIRST, IDC_SETTINGS_PAGE_LAST},
    {"&Rotation", "Vireska Rotation",
     "Here you can let the presets take turns: a new one at each start, or every few minutes, from those you "
     "tick (none ticked: all of them). ",
     IDC_ROTATION_PAGE_FIRST, IDC_ROTATION_PAGE_LAST},
    {"&Aboutbox", "Vireska Author", "You can contact the author by e-mail, or check the web-page for updates.",
     IDC_ABOUT_PAGE_FIRST, IDC_ABOUT_PAGE_LAST},
};
constexpr int kPageCount = static_cast<int>(std::size(kPages));

// The letter after "&" in a tab's caption, in capitals.
char Mnemonic(const NotebookPage& page) {
    const char* amp = std::strchr(page.Tab, '&');
    // A caption with no "&", or with "&" as its last character, gives '\0'. For example,
    // "&Rotation" gives 'R'.
    return amp && amp[1] ? static_cast<char>(std::toupper(static_cast<unsigned char>(amp[1]))) : '\0';
}

}  // namespace

void Notebook::Attach(HWND dialog, HWND tabs) {
    Dialog = dialog;
    Tabs = tabs;
    for (int i = 0; i < kPageCount; ++i) {
        TCITEMA tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<char*>(kPages[i].Tab);
        TabCtrl_InsertItem(tabs, i, &tab);
    }
}

void Notebook::Show(int page) {
    // Every page's range is walked, not only the old and new page, so the result does not depend
    // on which page was shown before. Ids with no control are skipped.
    for (int i = 0; i < kPageCount; ++i)
        for (int id = kPages[i].FirstControl; id <= kPages[i].LastControl; ++id)
            if (HWND w = GetDlgItem(Dialog, id)) ShowWindow(w, i == page ? SW_SHOW : SW_HIDE);
    TabCtrl_SetCurSel(Tabs, page);
}

void Notebook::Select(int page) {
    Show(page);
    // WM_NEXTDLGCTL with TRUE in lParam gives the focus to the window in wParam through the dialog
    // manager.
    SendMessageA(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Tabs), TRUE);
}

bool Notebook::Key(const MSG& msg) {
    if (msg.message == WM_SYSCHAR) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(msg.wParam)));
        for (int i = 0; i < kPageCount; ++i) {
            if (Mnemonic(kPages[i]) != letter) continue;
            Select(i);
            return true;
        }
        return false;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        // For Shift, stepping by kPageCount - 1 modulo kPageCount goes back one page. With three
        // pages, page 0 goes to (0 + 2) % 3 = 2, the last page.
        const int step = GetKeyState(VK_SHIFT) < 0 ? kPageCount - 1 : 1;
        Select((TabCtrl_GetCurSel(Tabs) + step) % kPageCount);
        return true;
    }
    return false;
}

const NotebookPage& Notebook::Current() const {
    const int page = TabCtrl_GetCurSel(Tabs);
    // A selection of -1 (no tab selected) or one out of range falls back to the first page, so the
    // returned reference is always into kPages.
    return kPages[page >= 0 && page < kPageCount ? page : 0];
}

void Notebook::ShowHelp() const {
    const NotebookPage& page = Current();
    const std::string text = std::string(page.HelpText) + "\r\r" + kSharedHelp;
    MessageBoxA(Dialog, text.c_str(), page.HelpTitle, MB_OK | MB_ICONINFORMATION);
}

}  // namespace vireska
