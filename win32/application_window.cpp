#include "application_window.h"

#include "window_messages.h"

namespace vireska {

namespace {

constexpr char kAppWindowClass[] = "VireskaApplication";
// The window's own bytes: how many shells have started.
constexpr int kShellStartsOffset = 0;

HWND MainFormOf(HWND applicationWindow) {
    return reinterpret_cast<HWND>(GetWindowLongPtrA(applicationWindow, GWLP_USERDATA));
}

// The message a starting shell sends every top-level window.
UINT TaskbarCreated() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

LRESULT CALLBACK ApplicationWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND form = MainFormOf(hwnd);
    const bool childForm = form && (GetWindowLongPtrA(form, GWL_STYLE) & WS_CHILD);
    // Sent, so that the form has followed the desk when the system's message returns.
    if (IsDeskChange(msg, wp) && childForm) SendMessageA(form, WM_DESK_CHANGED, 0, 0);
    // Raw input (the saver's keys) is the main form's; its data lives as long as the call.
    if (msg == WM_INPUT && form) SendMessageA(form, msg, wp, lp);
    // A power notification's setting lives as long as the call: handed on at once.
    if ((msg == WM_POWERBROADCAST || msg == WM_WTSSESSION_CHANGE) && childForm) return SendMessageA(form, msg, wp, lp);
    if (msg == TaskbarCreated() && msg != 0) {
        SetWindowLongPtrA(hwnd, kShellStartsOffset, GetWindowLongPtrA(hwnd, kShellStartsOffset) + 1);
        // The announcement is sent, which a wait in GetMessage serves without returning.
        PostMessageA(hwnd, WM_SHELL_STARTED, 0, 0);
    }
    if (msg == WM_SETFOCUS) {
        // Activated (by a second saver start, or when an owned window closed):
        // the keyboard belongs to the main form while it takes input.
        if (form && IsWindow(form) && IsWindowVisible(form) && IsWindowEnabled(form)) {
            SetFocus(form);
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

HWND CreateApplicationWindow(const std::string& title) {
    TaskbarCreated();  // registered before any shell may send it
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ApplicationWindowProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.lpszClassName = kAppWindowClass;
    RegisterClassA(&wc);
    // Never shown, and a tool window besides: no taskbar button in any role.
    return CreateWindowExA(WS_EX_TOOLWINDOW, kAppWindowClass, title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           instance, nullptr);
}

unsigned ShellStarts(HWND applicationWindow) {
    return applicationWindow ? static_cast<unsigned>(GetWindowLongPtrA(applicationWindow, kShellStartsOffset)) : 0;
}

bool IsDeskChange(UINT msg, WPARAM wp) {
    return msg == WM_DISPLAYCHANGE || msg == WM_DPICHANGED || (msg == WM_SETTINGCHANGE && wp == SPI_SETWORKAREA);
}

void SetMainForm(HWND applicationWindow, HWND form) {
    if (applicationWindow) SetWindowLongPtrA(applicationWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
}

}  // namespace vireska
