// Where the installer works: the system directory that the saver goes into,
// the folder in Program Files that keeps a copy of the installer for the
// removal, and the settings file that stays.
#pragma once
#include <windows.h>

namespace vireska {

struct Places {
    wchar_t* Own = nullptr;         // the installer's program file
    wchar_t* System = nullptr;      // the system directory, no trailing backslash
    wchar_t* Saver = nullptr;       // vireska.scr there
    wchar_t* SaverCopy = nullptr;   // vireska.exe there, which "&Test" and "on Desktop" start
    wchar_t* KeptFolder = nullptr;  // %ProgramFiles%\Vireska, which only administrators may write,
    wchar_t* Kept = nullptr;        // where the copy of the installer lies that Apps & Features starts
    wchar_t* Settings = nullptr;    // the settings file, which stays
};

// False when a folder of the system cannot be had.
bool FindPlaces(Places& p);

}  // namespace vireska
