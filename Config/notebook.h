// The dialog's notebook: one table says what each page is (its tab, its help
// text, its controls); the tabs, the page shown and the keys that choose a
// page follow from it.
#pragma once
#include <windows.h>

namespace vireska {

struct NotebookPage {
    const char* Tab;         // the tab's caption; Alt and the letter after "&" show the page
    const char* HelpTitle;   // what "&Help" shows while the page is on display:
    const char* HelpText;    //   the page's own text, before the text that every page shares
    int FirstControl;        // the page's controls: every control whose id
    int LastControl;         //   lies in this range
};

class Notebook {
public:
    // Gives the notebook `tabs` of `dialog` its tabs.
    void Attach(HWND dialog, HWND tabs);
    // Shows page `page` and its controls and hides every other page's.
    void Show(int page);
    // Shows page `page` with the focus on its tab, as a click on the tab does.
    void Select(int page);
    // Alt and a tab's underlined letter, Ctrl+Tab and Ctrl+Shift+Tab, which
    // the dialog manager does not know; true when `msg` was one of them.
    bool Key(const MSG& msg);
    // The page on display.
    const NotebookPage& Current() const;
    // The help message of the page on display: its text, two carriage returns, the shared text.
    void ShowHelp() const;

private:
    HWND Dialog = nullptr, Tabs = nullptr;
};

}  // namespace vireska
