// A small harness for end-to-end tests: starts the real saver as a separate
// process and observes it only through the platform: windows, the settings
// file, screen pixels, posted input and exit codes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pump.h"

namespace vireska::e2e {

// The names by which the program's windows are found, as other programs and
// the tests spell them.
constexpr char kSaverClass[] = "TSForm";
constexpr char kSaverTitle[] = "VireskaSForm";
constexpr char kHostClass[] = "ClVireskaPreview";
constexpr char kHostTitle[] = "WndVireskaSaver";
constexpr char kDialogTitle[] = "Settings for Vireska - Screen Saver";
// A message box of another process.
constexpr char kMessageBoxClass[] = "#32770";
// The program's processes take turns with the settings file through this mutex.
constexpr char kSettingsFileMutex[] = "VireskaSettingsFileMutex";

// Paths given on the test's command line (Unix paths become Z: paths).
std::string WindowsPath(const std::string& path);
void SetSaverPath(const std::string& path);
const std::string& SaverPath();

// A program folder of the test's own: a copy of the built saver as
// vireska.scr and nothing else, so that what "&Test" and "on Desktop" start
// beside it is exactly what the test put there. While it exists, processes
// start the copy. Removed, with whatever was added to it, at the end.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
    std::string File(const std::string& name) const { return Path + "\\" + name; }

private:
    std::string Path, Previous;
};

// A file's bytes; empty when it does not exist.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);


// How a process is made: CreateProcess's `Flags` (with CREATE_SUSPENDED
// it runs once Resume is called), the security of its process object
// as an SDDL text (nothing: the platform's default), and variables
// ("NAME=value") that its environment has instead of the test's own.
struct StartHow {
    DWORD Flags = 0;
    const char* ProcessSecurity = nullptr;
    std::vector<std::string> Environment;
};
// A start whose program reads its token as Wine gives it, an administrator's
// full one (the tests' Wine runner has every token read as a standard
// user's, as users run the program).
StartHow Elevated();

class SaverProcess {
public:
    // Starts `program` (the saver by default) with the arguments after it.
    explicit SaverProcess(const std::string& arguments, const std::string& program = "", StartHow how = {});
    ~SaverProcess();  // ends the process if it still runs
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    bool Started() const { return Process != nullptr; }
    // Lets a process made suspended run.
    void Resume();
    // The exit code, or nothing when the process is still running after `ms`.
    std::optional<DWORD> WaitExit(DWORD ms);
    DWORD Id() const { return ProcessId; }

private:
    HANDLE Process = nullptr, Thread = nullptr;
    DWORD ProcessId = 0;
};

using test::PumpFor;
using test::WaitUntil;

// Polls until `find` gives a window or `ms` pass.
HWND WaitForWindow(const char* cls, const char* title, DWORD ms);
// Polls until no such window exists.
bool WaitForNoWindow(const char* cls, const char* title, DWORD ms);
// Every top-level window of that class and title.
std::vector<HWND> TopLevelWindows(const char* cls, const char* title);
// The visible top-level windows of process `pid` but `except`.
std::vector<HWND> VisibleWindowsOf(DWORD pid, HWND except = nullptr);
// Every top-level window of process `pid`, hidden ones too.
std::vector<HWND> TopLevelWindowsOf(DWORD pid);
// For a failure's message: every top-level window with its class, title,
// process and whether it shows (a crash report of the system is one).
std::string WindowsOnTheDesk();

// A process found by a window of it, ended by the test if it still runs at the end.
class ProcessOfWindow {
public:
    explicit ProcessOfWindow(HWND w);
    ~ProcessOfWindow();
    ProcessOfWindow(const ProcessOfWindow&) = delete;
    ProcessOfWindow& operator=(const ProcessOfWindow&) = delete;
    bool Ends(DWORD ms) const { return Handle && WaitForSingleObject(Handle, ms) == WAIT_OBJECT_0; }
    DWORD Id = 0;
    HANDLE Handle = nullptr;
};

// The control that has the keyboard focus in the thread of window `w`.
HWND FocusOf(HWND w);
// Polls until `w` is the foreground window.
bool WaitForForeground(HWND w, DWORD ms);
// Brings a window of the test's own to the foreground and waits until it is there.
bool BringToForeground(HWND w);

// The settings file of a saver named vireska.scr: vireska.ini in the Windows directory.
std::string SettingsFilePath();
void RemoveSettingsFile();
// Writes the whole file as given (CRLF line ends are the caller's).
void WriteSettingsFile(const std::string& content);
// The file's bytes; empty when it does not exist.
std::string ReadSettingsFile();
// The per-user copy of the settings file that the system keeps for a user
// who may not write the Windows directory: the local application data
// folder, "VirtualStore", the Windows directory without its drive, the name.
std::string UserCopyFilePath();
void RemoveUserCopy();
// Writes the copy, making its folders.
void WriteUserCopy(const std::string& content);
// Its bytes; empty when it does not exist.
std::string ReadUserCopy();

// The value of a key in "Vireska Settings" (or another section) read from the file's text.
std::optional<std::string> SettingsValue(const std::string& key, const std::string& section = "Vireska Settings");
// The same, from the text of a settings file.
std::optional<std::string> SettingsValueIn(const std::string& text, const std::string& key,
                                           const std::string& section = "Vireska Settings");

// A settings file of the fixtures folder, byte for byte.
std::string ReadFixture(const std::string& name);

// A settings file text for the given geometry and timing, with a matching checksum.
std::string SettingsText(int32_t msDelay, int32_t continueFlag, int32_t continueAt, int32_t lines = 200,
                         int32_t corners = 7, int32_t length = 25, int32_t zoom = 15);

// The screen's pixels as COLORREF values, row by row.
struct Screen {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    size_t NonBlack() const;
};
// The primary screen.
Screen CaptureScreen();
// Whether the saver's drawing shows: its black covers most of the screen
// (which the desktop's colour fills before), with more than `lit` pixels lit.
bool ShowsDrawing(const Screen& s, size_t lit);
// Polls the primary screen until it shows the saver's drawing.
bool WaitForDrawing(size_t lit, DWORD ms);
// Polls the primary screen (or `area` of the virtual screen) until its
// picture has changed `changes` times (each step of the drawing changes it).
bool WaitForScreenChanges(int changes, DWORD ms);
bool WaitForScreenChanges(int changes, DWORD ms, const RECT& area);
// Any area of the virtual screen (all monitors), in screen coordinates.
Screen CaptureArea(const RECT& area);

// A plain window of the test's own, with a class of that name.
class TestWindow {
public:
    TestWindow(const char* cls, const char* title, HWND parent, DWORD style, int w, int h);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Hwnd;
};

// The desktop window tree that the wallpaper lives in, as the shell of each
// Windows keeps it: "Progman" holding a "SHELLDLL_DefView", which holds the
// icon list, which holds a header as its first child. Its "Progman" answers
// the shell's message 0x052C (while the test pumps messages) as that shell does.
enum class DesktopShape {
    Older,           // no answer: the tree stays as it is
    Windows10,       // the view moves into a new top-level "WorkerW", an empty one right behind it
    Windows11_24H2,  // "Progman" gets a child "WorkerW" after the view
};
class TestDesktop {
public:
    // `arranged`: the shell made its room before the test (a slideshow or
    // another program did). `area`: the desktop's place on the screen, which
    // every window of the tree fills.
    explicit TestDesktop(DesktopShape shape = DesktopShape::Older, bool arranged = false,
                         RECT area = RECT{0, 0, 400, 300});
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;
    HWND Progman = nullptr, View = nullptr, Icons = nullptr;
    // Whether its "Progman" is the shell's window (GetShellWindow), as the
    // shell makes its own; the system forgets it when the window goes.
    bool Shell = false;
    // Where a wallpaper belongs: the "WorkerW" behind the icons once the
    // shell has made room, else the icon list.
    HWND WallpaperPlace() const { return Behind ? Behind : Icons; }
    // The saver's host window in any window of the tree, once it is shown
    // (within `ms`).
    HWND WaitForWallpaper(DWORD ms = 15000) const;
    // How often "Progman" was sent 0x052C.
    int Asked = 0;
    // Every window of the tree: none of them may be closed by the program.
    std::vector<HWND> All() const;
    // Whether a window of the tree was painted since the last ForgetPaints.
    bool Painted(HWND w) const;
    void ForgetPaints() { Paints.clear(); }

private:
    DesktopShape Shape;
    RECT Area;
    HWND Behind = nullptr;
    std::vector<HWND> Paints;
    std::vector<std::unique_ptr<TestWindow>> Windows;
    TestWindow& Add(const char* cls, HWND parent);
    void MakeRoom();
    static LRESULT CALLBACK TreeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
};

// A window of another process over a part of the screen, until the cover
// goes: the test program started again as "--cover KIND L T R B" (which its
// main hands to RunAsCover). KIND "popup" is a topmost window of that
// rectangle, "maximized" a window maximized on the monitor at that place,
// "taskbar" one of the shell's taskbar's class over that rectangle.
class Cover {
public:
    Cover(const char* kind, const RECT& r);
    // Whether its window shows.
    bool Shows() const;

private:
    std::unique_ptr<SaverProcess> Process;  // killed when the cover goes
};
// The cover's program: with "--cover KIND L T R B" on the command line it
// shows that window until it is ended, and gives the exit code; otherwise nothing.
std::optional<int> RunAsCover(int argc, char** argv);

// The saver's host window ("ClVireskaPreview", "WndVireskaSaver") inside
// `parent`, once it is shown (it is made hidden and then shown).
HWND WaitForChild(HWND parent);

// A window's text, asked of the window itself (GetWindowText does not ask a
// control of another process).
std::string Text(HWND w);

// Puts `text` into a control of another process, as WM_SETTEXT does (which
// crosses processes; SetWindowText does not change another program's control).
void SetText(HWND control, const std::string& text);

// Real keyboard input, as a person types it: it goes to whichever window holds
// the keyboard focus. The keys are pressed in order and released in reverse.
// It returns at once: wait for the effect the keys have.
void PressKeys(const std::vector<WORD>& keys);
// A real click of the left mouse button at (x, y) on the screen (any
// monitor): the pointer's move there and the press are one input, so nothing
// that comes between them can move the press. It returns at once: wait for
// the effect the click has.
void ClickAt(int x, int y);
// A real pointer move to (x, y) on the screen.
void MovePointerTo(int x, int y);

}  // namespace vireska::e2e
