#include "dialog_actions.h"

#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>

#include "elevation.h"
#include "system_library.h"
#include "wallpaper_hosts.h"
#include "wallpaper_restart.h"

namespace vireska {

std::string ExecutableCopyPath(const std::string& programFile) {
    std::string path = programFile;
    const size_t mark = path.find_last_of(".:\\");
    if (mark != std::string::npos && path[mark] == '.') path.erase(mark);
    return path + ".exe";
}

void StartExecutableCopy(const std::string& programFile, const char* argument) {
    const std::string copy = ExecutableCopyPath(programFile);
    CopyFileA(programFile.c_str(), copy.c_str(), TRUE);  // an existing copy is never replaced
    ShellExecuteA(nullptr, nullptr, copy.c_str(), argument, nullptr, SW_SHOW);
}

// A wallpaper that does not answer (hung, or its process stopped) is given up
// on, so that the dialog stays usable.
void TerminateWallpaper() {
    const OwnProgramFiles own;
    ProgramWindows hosts = FindWallpaperHosts(own.Files());
    ClosePrograms(hosts);
    Forget(hosts);
}

void StartRememberedWallpaper(const std::string& programFile) {
    DWORD session = 0;
    if (!RememberedWallpaper(HKEY_CURRENT_USER, session)) return;
    ForgetWallpaper(HKEY_CURRENT_USER);
    const OwnProgramFiles own;
    ProgramWindows hosts = FindWallpaperHosts(own.Files());
    if (hosts.Count == 0) StartExecutableCopy(programFile, "-r");
    Forget(hosts);
}

namespace {

// COM's few functions, from the system's libraries at the moment of use:
// only the links of an elevated dialog need them.
struct Com {
    SystemLibrary Ole{"ole32.dll"}, Automation{"oleaut32.dll"};
    decltype(&CoInitializeEx) Initialize = Ole.Entry<decltype(&CoInitializeEx)>("CoInitializeEx");
    decltype(&CoUninitialize) Uninitialize = Ole.Entry<decltype(&CoUninitialize)>("CoUninitialize");
    decltype(&CoCreateInstance) Create = Ole.Entry<decltype(&CoCreateInstance)>("CoCreateInstance");
    decltype(&SysAllocStringLen) Text = Automation.Entry<decltype(&SysAllocStringLen)>("SysAllocStringLen");
    decltype(&SysFreeString) FreeText = Automation.Entry<decltype(&SysFreeString)>("SysFreeString");
    explicit operator bool() const { return Initialize && Uninitialize && Create && Text && FreeText; }
};

// An interface pointer released when it goes.
template <typename T>
struct Held {
    T* P = nullptr;
    ~Held() {
        if (P) P->Release();
    }
    T* operator->() const { return P; }
    void** Out() { return reinterpret_cast<void**>(&P); }
};

// Has the desktop's shell, the signed-in user's program, open `address` as
// if the user had: through the shell's own automation object (the desktop
// window's view, its application, ShellExecute), which runs in the shell's
// process. The calls are made in that process; nothing starts in this one.
bool OpenThroughTheShell(const std::string& address) {
    const Com com;
    if (!com) return false;
    const HRESULT initialized = com.Initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    bool opened = false;
    {
        Held<IShellWindows> windows;
        Held<IDispatch> desktop, background, application;
        Held<IServiceProvider> services;
        Held<IShellBrowser> browser;
        Held<IShellView> view;
        Held<IShellFolderViewDual> folderView;
        Held<IShellDispatch2> shell;
        VARIANT where{}, none{};
        where.vt = VT_I4;
        where.lVal = CSIDL_DESKTOP;
        long window = 0;
        // The wide text of the address, as the shell's automation takes it.
        const int n = MultiByteToWideChar(CP_ACP, 0, address.data(), static_cast<int>(address.size()), nullptr, 0);
        BSTR file = n > 0 ? com.Text(nullptr, static_cast<UINT>(n)) : nullptr;
        if (file) MultiByteToWideChar(CP_ACP, 0, address.data(), static_cast<int>(address.size()), file, n);
        VARIANT show{};
        show.vt = VT_I4;
        show.lVal = SW_SHOWNORMAL;
        opened = file &&
                 SUCCEEDED(com.Create(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.Out())) &&
                 windows->FindWindowSW(&where, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &desktop.P) == S_OK &&
                 desktop.P && SUCCEEDED(desktop->QueryInterface(IID_IServiceProvider, services.Out())) &&
                 SUCCEEDED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.Out())) &&
                 SUCCEEDED(browser->QueryActiveShellView(&view.P)) && view.P &&
                 SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Out())) &&
                 SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.Out())) &&
                 SUCCEEDED(folderView->get_Application(&application.P)) && application.P &&
                 SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.Out())) &&
                 SUCCEEDED(shell->ShellExecute(file, none, none, none, show));
        if (file) com.FreeText(file);
    }
    if (SUCCEEDED(initialized)) com.Uninitialize();
    return opened;
}

}  // namespace

bool OpenLink(HWND owner, const std::string& address) {
    // The handler of an elevated process's ShellExecute would run elevated,
    // and what handles an address is the user's to choose.
    if (RunsElevated()) return OpenThroughTheShell(address);
    SHELLEXECUTEINFOA open{};
    open.cbSize = sizeof open;
    open.hwnd = owner;
    open.lpFile = address.c_str();
    open.nShow = SW_SHOWNORMAL;
    // Failures are the system's to tell (it offers to choose a program).
    ShellExecuteExA(&open);
    return true;
}

}  // namespace vireska
