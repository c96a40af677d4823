/*
 * Test helpers for driving the program under test from the outside: they start it as a child
 * process with a chosen environment and security, find and wait for windows, capture screen
 * pixels, and read or write its settings files. They also send synthetic keyboard and mouse input,
 * fake a shell desktop tree, and serve a cover window when this executable is relaunched with
 * "--cover". Two pieces of state are shared. TheSaverPath is the program SaverProcess starts by
 * default; SetSaverPath sets it and ProgramFolder swaps it for its lifetime, so SetSaverPath must
 * come first. CurrentDesktop lets TreeProc reach the one live TestDesktop, so a desktop must
 * outlive the messages its windows get.
 */
#include "saver_harness.h"

#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// The toolchain's headers do not declare it.
extern "C" __declspec(dllimport) BOOL WINAPI SetShellWindow(HWND);

namespace vireska::e2e {

namespace {
// Program that SaverProcess starts when no program is given; it is already converted by
// WindowsPath.
std::string TheSaverPath;

// The test's environment with `changes` ("NAME=value") in place of its own
// variables of those names, as CreateProcess takes it.
std::vector<char> EnvironmentWith(const std::vector<std::string>& changes) {
    // A variable's name; those of the drives' folders start with "=".
    const auto name = [](const std::string& v) { return v.substr(0, v.find('=', 1)); };
    // Compares names only, case-insensitively, so "Path=a" and "PATH=b" count as the same
    // variable. name searches for '=' from the second character, so "=C:=C:\x" has the name "=C:".
    const auto compare = [&](const std::string& a, const std::string& b) {
        return _stricmp(name(a).c_str(), name(b).c_str());
    };
    // Changes go in first and an own variable is kept only when no change has its name, so a
    // change replaces it; "NAME=" gives an empty value rather than removing the variable.
    std::vector<std::string> entries = changes;
    char* own = GetEnvironmentStringsA();
    // The block is NUL-separated strings ending with an empty one; a null block adds nothing.
    for (const char* v = own; v && *v; v += std::strlen(v) + 1)
        if (std::none_of(changes.begin(), changes.end(), [&](const std::string& c) { return compare(c, v) == 0; }))
            entries.push_back(v);
    if (own) FreeEnvironmentStringsA(own);
    // Sorted by name, as the system keeps an environment.
    std::sort(entries.begin(), entries.end(),
              [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
    std::vector<char> block;
    // Each entry keeps its terminating NUL, and the extra NUL after the loop ends the block, as
    // CreateProcess requires.
    for (const std::string& e : entries) block.insert(block.end(), e.c_str(), e.c_str() + e.size() + 1);
    block.push_back('\0');
    return block;
}
}  // namespace

// A path starting with '/' is mapped onto drive Z: with backslashes, e.g. "/tmp/a.scr" becomes
// "Z:\tmp\a.scr"; empty and other paths come back unchanged.
std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

void SetSaverPath(const std::string& path) { TheSaverPath = WindowsPath(path); }
const std::string& SaverPath() { return TheSaverPath; }

// Previous keeps the path in effect so the destructor can restore it. The folder name carries the
// process id and a per-process counter, e.g. "vireska-program-1234-0", so folders of nested or
// parallel instances differ. If TheSaverPath is unset the copy fails, yet TheSaverPath still
// points into the new folder.
ProgramFolder::ProgramFolder() : Previous(TheSaverPath) {
    static int counter = 0;
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    Path = std::string(temp) + "vireska-program-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++);
    CreateDirectoryA(Path.c_str(), nullptr);
    CopyFileA(Previous.c_str(), File("vireska.scr").c_str(), FALSE);
    TheSaverPath = File("vireska.scr");
}

// The path is restored before cleanup. Up to 50 rounds, 100 ms apart (about 5 s in all), delete
// every file in the folder and try to remove it, stopping at the first successful removal.
// Subfolders are never deleted, so a folder holding one is left behind.
ProgramFolder::~ProgramFolder() {
    TheSaverPath = Previous;
    // A program started from here may take a moment to let go of its file.
    for (int attempt = 0; attempt < 50; ++attempt) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(File("*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(File(found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        if (RemoveDirectoryA(Path.c_str())) return;
        Sleep(100);
    }
}

// Whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Only the environment is changed: VIRESKA_WINE_TOKEN is set to an empty value for the child.
StartHow Elevated() { return StartHow{0, nullptr, {"VIRESKA_WINE_TOKEN="}}; }

// An empty program means TheSaverPath. If the SDDL string cannot be converted, nothing is started
// and the handles stay unset. Every other method checks those handles, so a failed start only
// shows as a missing process.
SaverProcess::SaverProcess(const std::string& arguments, const std::string& program, StartHow how) {
    const std::string exe = program.empty() ? TheSaverPath : program;
    // The program is quoted so a path with spaces stays one argument: "Z:\t\vireska.scr" with "/s"
    // becomes "\"Z:\t\vireska.scr\" /s".
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    // CreateProcessA may write into the command line, so it gets a modifiable copy instead of the
    // string's buffer.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};
    if (how.ProcessSecurity &&
        !ConvertStringSecurityDescriptorToSecurityDescriptorA(how.ProcessSecurity, SDDL_REVISION_1,
                                                              &security.lpSecurityDescriptor, nullptr))
        return;
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // With no changes the environment pointer is null, and the child inherits the test's own
    // environment.
    std::vector<char> environment = how.Environment.empty() ? std::vector<char>{} : EnvironmentWith(how.Environment);
    if (CreateProcessA(exe.c_str(), buffer.data(), how.ProcessSecurity ? &security : nullptr, nullptr, FALSE,
                       how.Flags, environment.empty() ? nullptr : environment.data(), nullptr, &si, &pi)) {
        Thread = pi.hThread;
        Process = pi.hProcess;
        ProcessId = pi.dwProcessId;
    }
    // The descriptor is only needed while the process is created, so it is freed on both the
    // success and the failure path.
    if (security.lpSecurityDescriptor) LocalFree(security.lpSecurityDescriptor);
}

// Only has an effect when how.Flags started the process suspended.
void SaverProcess::Resume() {
    if (Thread) ResumeThread(Thread);
}

// A child still running is ended with exit code 99 and given up to 5 seconds to go before its
// handle is closed.
SaverProcess::~SaverProcess() {
    if (Thread) CloseHandle(Thread);
    if (!Process) return;
    if (WaitForSingleObject(Process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(Process, 99);
        WaitForSingleObject(Process, 5000);
    }
    CloseHandle(Process);
}

// Polls in 10 ms steps and pumps the test's own messages between them, so test windows stay
// responsive while waiting. Unsigned tick subtraction keeps the timeout right across a
// GetTickCount wrap. Gives nullopt for no process or on timeout.
std::optional<DWORD> SaverProcess::WaitExit(DWORD ms) {
    if (!Process) return std::nullopt;
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(Process, 10) == WAIT_TIMEOUT) {
        PumpFor(0);
        if (GetTickCount() - start > ms) return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(Process, &code);
    return code;
}

// w keeps the result of the latest check, so it is null when nothing matched. A null cls or title
// matches any.
HWND WaitForWindow(const char* cls, const char* title, DWORD ms) {
    HWND w = nullptr;
    WaitUntil([&] { return (w = FindWindowA(cls, title)) != nullptr; }, ms);
    return w;
}

bool WaitForNoWindow(const char* cls, const char* title, DWORD ms) {
    return WaitUntil([&] { return !FindWindowA(cls, title); }, ms);
}

// Continuing the search after the previous hit walks all top-level windows in z-order, collecting
// every match.
std::vector<HWND> TopLevelWindows(const char* cls, const char* title) {
    std::vector<HWND> found;
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, cls, title)) != nullptr) found.push_back(w);
    return found;
}

namespace {
// Parameters and result of one AddWindowOf enumeration, passed through EnumWindows' LPARAM.
struct WindowSearch {
    DWORD Pid;
    HWND Except;
    bool VisibleOnly;
    std::vector<HWND> Found;
};

// Always returns TRUE so that every top-level window is visited.
BOOL CALLBACK AddWindowOf(HWND w, LPARAM p) {
    auto* search = reinterpret_cast<WindowSearch*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == search->Pid && w != search->Except && (!search->VisibleOnly || IsWindowVisible(w)))
        search->Found.push_back(w);
    return TRUE;
}
BOOL CALLBACK AddWindow(HWND w, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return TRUE;
}
}  // namespace

std::vector<HWND> VisibleWindowsOf(DWORD pid, HWND except) {
    WindowSearch search{pid, except, true, {}};
    EnumWindows(AddWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

std::vector<HWND> TopLevelWindowsOf(DWORD pid) {
    WindowSearch search{pid, nullptr, false, {}};
    EnumWindows(AddWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// One line per top-level window: class, title, owning process id and visibility, for test failure
// messages. Class names are cut at 63 characters and titles at 127.
std::string WindowsOnTheDesk() {
    std::vector<HWND> windows;
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
    std::string all;
    for (HWND w : windows) {
        char cls[64] = "", title[128] = "";
        GetClassNameA(w, cls, sizeof cls);
        // A window of a hung process is not waited for.
        SendMessageTimeoutA(w, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title), SMTO_ABORTIFHUNG, 500, nullptr);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        all += std::string("\n  ") + cls + " \"" + title + "\" of process " + std::to_string(pid) +
               (IsWindowVisible(w) ? ", shown" : ", hidden");
    }
    return all;
}

// Handle stays null if the process cannot be opened; the destructor then does nothing. Otherwise a
// process still running is terminated with code 99 when this goes away.
ProcessOfWindow::ProcessOfWindow(HWND w) {
    GetWindowThreadProcessId(w, &Id);
    Handle = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, Id);
}

ProcessOfWindow::~ProcessOfWindow() {
    if (!Handle) return;
    if (WaitForSingleObject(Handle, 0) == WAIT_TIMEOUT) TerminateProcess(Handle, 99);
    CloseHandle(Handle);
}

// Focus window of the thread that owns w, which may belong to another process; null if that thread
// has no focus or the query fails, since info starts zeroed.
HWND FocusOf(HWND w) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info);
    return info.hwndFocus;
}

bool WaitForForeground(HWND w, DWORD ms) {
    return WaitUntil([&] { return GetForegroundWindow() == w; }, ms);
}

// SetForegroundWindow may be refused, so success is judged by the window actually reaching the
// foreground within 10 seconds.
bool BringToForeground(HWND w) {
    SetForegroundWindow(w);
    return WaitForForeground(w, 10000);
}

// vireska.ini directly in the Windows directory.
std::string SettingsFilePath() {
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, sizeof(dir));
    return std::string(dir) + "\\vireska.ini";
}

void RemoveSettingsFile() { DeleteFileA(SettingsFilePath().c_str()); }

void WriteSettingsFile(const std::string& content) {
    std::ofstream out(SettingsFilePath(), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadSettingsFile() { return ReadFileBytes(SettingsFilePath()); }

// The per-user VirtualStore copy of that file: the Windows directory without its drive is
// appended, e.g. "C:\Windows" gives "<local app data>\VirtualStore\Windows\vireska.ini".
std::string UserCopyFilePath() {
    char local[MAX_PATH] = {}, windows[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(local) + "\\VirtualStore" + (windows + 2) + "\\vireska.ini";
}

void RemoveUserCopy() { DeleteFileA(UserCopyFilePath().c_str()); }

void WriteUserCopy(const std::string& content) {
    const std::string path = UserCopyFilePath();
    // Creates each parent folder in turn. The search starts after "C:\" so the drive root is
    // skipped, and it stops at the last backslash so the file name never becomes a folder. Folders
    // that already exist only make CreateDirectoryA fail.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ReadUserCopy() { return ReadFileBytes(UserCopyFilePath()); }

std::optional<std::string> SettingsValue(const std::string& key, const std::string& section) {
    return SettingsValueIn(ReadSettingsFile(), key, section);
}

// Minimal INI lookup: CR is stripped and a header must equal "[section]" exactly, case aside, so
// trailing spaces break the match. The key is the text before the first '=', compared
// case-insensitively without trimming. The first match in the section wins and its value is
// returned untrimmed. Keys before any header never match. Example: "[A]\r\nx=1\r\n" with key "X"
// and section "a" gives "1".
std::optional<std::string> SettingsValueIn(const std::string& text, const std::string& key, const std::string& section) {
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = _stricmp(line.c_str(), ("[" + section + "]").c_str()) == 0;
            continue;
        }
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos && _stricmp(line.substr(0, eq).c_str(), key.c_str()) == 0)
            return line.substr(eq + 1);
    }
    return std::nullopt;
}

std::string ReadFixture(const std::string& name) {
    return ReadFileBytes(WindowsPath(VIRESKA_FIXTURES_DIR) + "\\" + name);
}

// Settings text with CRLF line ends, holding fixed values for the other keys.
std::string SettingsText(int32_t msDelay, int32_t continueFlag, int32_t continueAt, int32_t lines, int32_t corners,
                         int32_t length, int32_t zoom) {
    // In 32-bit arithmetic that wraps, as the program computes it.
    const int32_t indikator = static_cast<int32_t>(
        (static_cast<uint32_t>(lines) - static_cast<uint32_t>(corners) - static_cast<uint32_t>(length) - 4u) * 17u);
    char text[512];
    std::snprintf(text, sizeof text,
                  "[Vireska Settings]\r\nDelay=0\r\nmsDelay=%d\r\nLinZahl=%d\r\nEckenZahl=%d\r\nLinL\xe4nge=%d\r\n"
                  "Spinit=2\r\nErase=1\r\nAutoLength=1\r\nZoom=%d\r\ncontinueat=%d\r\ncontinue=%d\r\nindikator=%d\r\n",
                  msDelay, lines, corners, length, zoom, continueAt, continueFlag, indikator);
    return text;
}

// Counts pixels that are not exactly black.
size_t Screen::NonBlack() const {
    size_t n = 0;
    for (uint32_t p : Pixels) n += p != 0;
    return n;
}

Screen CaptureScreen() {
    return CaptureArea(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

// Needs more than lit non-black pixels but fewer than half the pixels, so a mostly lit screen does
// not count. A 1920x1080 capture of 2,073,600 pixels must stay under 1,036,800.
bool ShowsDrawing(const Screen& s, size_t lit) {
    const size_t n = s.NonBlack();
    return n > lit && n < s.Pixels.size() / 2;
}

bool WaitForDrawing(size_t lit, DWORD ms) {
    return WaitUntil([&] { return ShowsDrawing(CaptureScreen(), lit); }, ms);
}

// Each capture that differs from the one before counts as one change, however many pixels differ.
// A count of zero or less succeeds on the first check.
bool WaitForScreenChanges(int changes, DWORD ms, const RECT& area) {
    std::vector<uint32_t> last = CaptureArea(area).Pixels;
    return WaitUntil(
        [&] {
            std::vector<uint32_t> now = CaptureArea(area).Pixels;
            if (now != last) --changes, last = std::move(now);
            return changes <= 0;
        },
        ms);
}

bool WaitForScreenChanges(int changes, DWORD ms) {
    return WaitForScreenChanges(changes, ms, RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

// Copies the area into a 32-bit top-down DIB (negative height) and converts it to COLORREF layout,
// red in the low byte, so pixels compare with RGB() values. GdiFlush makes sure BitBlt has
// finished before the bits are read. An empty area gives no pixels.
Screen CaptureArea(const RECT& area) {
    Screen s;
    s.Width = area.right - area.left;
    s.Height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = s.Width;
    bi.bmiHeader.biHeight = -s.Height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, s.Width, s.Height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    s.Pixels.resize(static_cast<size_t>(s.Width) * s.Height);
    const auto* src = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < s.Pixels.size(); ++i) {
        const uint32_t v = src[i];  // blue in the low byte
        s.Pixels[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return s;
}

// A class registered earlier makes RegisterClassA fail, and the existing class is used. The 50 ms
// pump lets creation messages be handled before the test goes on.
TestWindow::TestWindow(const char* cls, const char* title, HWND parent, DWORD style, int w, int h) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    Hwnd = CreateWindowExA(0, cls, title, style, 0, 0, w, h, parent, nullptr, wc.hInstance, nullptr);
    PumpFor(50);
}

TestWindow::~TestWindow() {
    if (IsWindow(Hwnd)) DestroyWindow(Hwnd);
}

namespace {
// The one desktop of the test at a time, for its windows' procedure.
TestDesktop* CurrentDesktop = nullptr;
constexpr UINT kMakeRoomBehindIcons = 0x052C;
}  // namespace

// Installed on every window of a TestDesktop. It records each window that gets WM_PAINT and
// answers kMakeRoomBehindIcons sent to Progman by counting the request and running MakeRoom. With
// no current desktop it only does the default processing.
LRESULT CALLBACK TestDesktop::TreeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (TestDesktop* d = CurrentDesktop) {
        if (msg == WM_PAINT) d->Paints.push_back(w);
        if (msg == kMakeRoomBehindIcons && w == d->Progman) {
            ++d->Asked;
            d->MakeRoom();
            return 0;
        }
    }
    return DefWindowProcA(w, msg, wp, lp);
}

// Windows are held through unique_ptr, so the returned reference survives later push_back calls.
// Top-level windows are placed over Area; children get the same size at their parent's origin.
TestWindow& TestDesktop::Add(const char* cls, HWND parent) {
    // The shell's windows are never activated, so they keep their order.
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
    const int w = Area.right - Area.left, h = Area.bottom - Area.top;
    Windows.push_back(std::make_unique<TestWindow>(cls, "", parent, style, w, h));
    HWND hwnd = Windows.back()->Hwnd;
    if (!parent) {
        SetWindowLongPtrA(hwnd, GWL_EXSTYLE, WS_EX_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, Area.left, Area.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // The procedure is swapped in after creation, so paints during CreateWindowExA and the
    // constructor's pump are not recorded.
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TreeProc));
    return *Windows.back();
}

// What the shell does when asked to make room behind the icons; asked again,
// it finds the room made and does nothing.
void TestDesktop::MakeRoom() {
    // Behind already set means the room exists; the Older shape never makes any.
    if (Behind || Shape == DesktopShape::Older) return;
    if (Shape == DesktopShape::Windows10) {
        // Made in this order, the empty one stays right behind the holder.
        Behind = Add("WorkerW", nullptr).Hwnd;
        HWND holder = Add("WorkerW", nullptr).Hwnd;
        SetParent(View, holder);
    } else {
        // A child WorkerW of Progman inserted right after View in z-order, that is, just behind
        // it.
        Behind = Add("WorkerW", Progman).Hwnd;
        SetWindowPos(Behind, View, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    PumpFor(50);
}

// CurrentDesktop is set before any window exists so TreeProc sees this desktop from the start; a
// newer desktop replaces it. Builds Progman, SHELLDLL_DefView, the icon list titled "FolderView"
// and its header. Shell records whether Progman really became the shell window, which fails when
// another one is already registered.
TestDesktop::TestDesktop(DesktopShape shape, bool arranged, RECT area) : Shape(shape), Area(area) {
    CurrentDesktop = this;
    Progman = Add("Progman", nullptr).Hwnd;
    SetWindowTextA(Progman, "Program Manager");
    View = Add("SHELLDLL_DefView", Progman).Hwnd;
    Icons = Add("TestIconList", View).Hwnd;
    SetWindowTextA(Icons, "FolderView");
    Add("TestIconHeader", Icons);
    Shell = SetShellWindow(Progman) && GetShellWindow() == Progman;
    if (arranged) MakeRoom();
}

// Cleared only if still current. The windows are destroyed afterwards, so their last messages get
// default handling.
TestDesktop::~TestDesktop() {
    if (CurrentDesktop == this) CurrentDesktop = nullptr;
}

std::vector<HWND> TestDesktop::All() const {
    std::vector<HWND> all;
    for (const auto& w : Windows) all.push_back(w->Hwnd);
    return all;
}

// Searches the direct children of every desktop window for a visible host window; null if none
// appears in time.
HWND TestDesktop::WaitForWallpaper(DWORD ms) const {
    HWND host = nullptr;
    WaitUntil(
        [&] {
            for (const auto& w : Windows) {
                host = FindWindowExA(w->Hwnd, nullptr, kHostClass, kHostTitle);
                if (host && IsWindowVisible(host)) return true;
            }
            host = nullptr;
            return false;
        },
        ms);
    return host;
}

bool TestDesktop::Painted(HWND w) const { return std::find(Paints.begin(), Paints.end(), w) != Paints.end(); }

// Up to 300 rounds of a 50 ms pump, about 15 seconds, looking for a visible host among parent's
// direct children.
HWND WaitForChild(HWND parent) {
    for (int i = 0; i < 300; ++i) {
        PumpFor(50);
        HWND host = FindWindowExA(parent, nullptr, kHostClass, kHostTitle);
        if (host && IsWindowVisible(host)) return host;
    }
    return nullptr;
}

// Up to 1023 characters. Unlike WindowsOnTheDesk this blocks if the window's thread does not
// answer.
std::string Text(HWND w) {
    char buf[1024] = {};
    SendMessageA(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return buf;
}

void SetText(HWND control, const std::string& text) {
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// All keys go down in order, then up in reverse, in one SendInput call so no other input falls
// between them. {VK_CONTROL, 'C'} gives Ctrl down, C down, C up, Ctrl up.
void PressKeys(const std::vector<WORD>& keys) {
    std::vector<INPUT> inputs;
    for (WORD k : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = k;
        inputs.push_back(in);
    }
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *k;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

namespace {
// An absolute pointer position on the virtual desk (every monitor), as SendInput takes it: 0 to 65535.
INPUT PointerAt(int x, int y, DWORD flags) {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    // The centre of pixel x maps back to x.
    in.mi.dx = static_cast<LONG>(((x - left) * 65536LL + 32768) / width);
    in.mi.dy = static_cast<LONG>(((y - top) * 65536LL + 32768) / height);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | flags;
    return in;
}
}  // namespace

// Press and release at the same point, sent together with the move in one call.
void ClickAt(int x, int y) {
    INPUT in[2] = {PointerAt(x, y, MOUSEEVENTF_LEFTDOWN), PointerAt(x, y, MOUSEEVENTF_LEFTUP)};
    SendInput(2, in, sizeof(INPUT));
}

void MovePointerTo(int x, int y) {
    INPUT in = PointerAt(x, y, 0);
    SendInput(1, &in, sizeof(INPUT));
}

// Class and title of cover windows; the "taskbar" kind uses Shell_TrayWnd instead.
constexpr char kCoverClass[] = "VireskaTestCover";
constexpr char kCoverTitle[] = "a window of another program";

// Relaunches this test executable as "--cover kind left top right bottom", which RunAsCover
// handles in the child. The window lives as long as Process, whose destructor terminates it.
Cover::Cover(const char* kind, const RECT& r) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string args = std::string("--cover ") + kind + " " + std::to_string(r.left) + " " +
                             std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom);
    Process = std::make_unique<SaverProcess>(args, self);
}

// True once the cover process has any visible top-level window.
bool Cover::Shows() const { return !VisibleWindowsOf(Process->Id()).empty(); }

// Gives nullopt when the arguments are not a cover request, so the caller goes on as the test
// runner. Coordinates that are not numbers become 0.
std::optional<int> RunAsCover(int argc, char** argv) {
    if (argc < 7 || std::string(argv[1]) != "--cover") return std::nullopt;
    const std::string kind = argv[2];
    const RECT r{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kind == "taskbar" ? "Shell_TrayWnd" : kCoverClass;
    RegisterClassA(&wc);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HWND cover;
    // A maximized cover starts as a normal window at half size and is then maximized; every other
    // kind is a topmost popup exactly over r.
    if (kind == "maximized") {
        cover = CreateWindowExA(0, wc.lpszClassName, kCoverTitle, WS_OVERLAPPEDWINDOW, r.left, r.top, w / 2, h / 2,
                                nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(cover, SW_MAXIMIZE);
    } else {
        cover = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, kCoverTitle, WS_POPUP | WS_VISIBLE, r.left, r.top, w,
                                h, nullptr, nullptr, wc.hInstance, nullptr);
    }
    // Exit code 1 when no window could be made; otherwise the message loop runs until WM_QUIT,
    // giving 0, or until the harness terminates the process.
    if (!cover) return 1;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

}  // namespace vireska::e2e
