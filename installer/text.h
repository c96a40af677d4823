// Texts and paths for a program that links no runtime: each text lives on the
// process's local heap at the size it needs and is never freed (the installer
// ends right after its work). A text made from a missing part is missing too,
// so that a failed allocation shows as a missing text, never as a wrong one.
#pragma once
#include <windows.h>

#include <initializer_list>

namespace vireska {

wchar_t* NewText(DWORD characters);
// The parts one after another; nothing when a part is missing or there is no memory.
wchar_t* Joined(std::initializer_list<const wchar_t*> parts);
// A text of the platform's ANSI code page.
wchar_t* Widened(const char* text);
// The number in decimal.
wchar_t* Decimal(DWORD number);

// The system's reason for an error, as it words it.
wchar_t* Reason(DWORD error);

// The same file name in any case, whatever the user's language (a Turkish
// "I" is still an "i" here, as it is to the file system).
bool SameName(const wchar_t* a, const wchar_t* b);
// A folder of the system (GetSystemDirectoryW, GetWindowsDirectoryW and the
// like) without a trailing backslash, however long it is.
wchar_t* SystemFolder(UINT(WINAPI* get)(LPWSTR, UINT));
// The file name at the end of a path.
const wchar_t* FileName(const wchar_t* path);
// The folder of a path, with its last "\", "/" or ":".
wchar_t* FolderOf(const wchar_t* path);

bool SameBytes(const BYTE* a, const BYTE* b, SIZE_T size);

// Lines of "what: the system's reason", for a message box.
struct Problems {
    wchar_t* Text = nullptr;
    void Add(const wchar_t* what, DWORD error);
    void AddLine(const wchar_t* line);
    bool Any() const { return Text != nullptr; }
};

}  // namespace vireska
