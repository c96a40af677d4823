// The users that processes run as, and starting a program as one of them,
// never with the installer's own rights: the installer runs elevated, as
// another administrator or as SYSTEM, and what it starts belongs to the user
// whose session it is for, with that user's token as the user's desktop has
// it (see token_choice.h).
#pragma once
#include <windows.h>

namespace vireska {

// Turns on a privilege the installer's account holds (administrators and
// SYSTEM hold these): to look into and end another user's processes, and to
// start a program as another user.
void EnablePrivilege(const wchar_t* name);

DWORD SessionOf(DWORD processId);
DWORD ProcessOf(HWND w);

// The SID of the user a process runs as, as text; 0 where it cannot be had.
wchar_t* UserOfProcess(DWORD processId);

// Whether `process` (opened with PROCESS_QUERY_LIMITED_INFORMATION) runs the program file `path`.
bool RunsImage(HANDLE process, const wchar_t* path);

// A primary token of user `sid` for a program in `session`, as that user's
// desktop has it: as SYSTEM, the session's user token from the system;
// otherwise the token of the session's shell (in the installer's own
// session the process of the shell window; in any session a process of
// %WINDIR%\explorer.exe). Each is taken only as ChooseToken allows,
// a full one through its linked token. 0 where none passes. A null `sid`
// takes the shell's own user (the installer's own session's).
HANDLE DesktopTokenOf(DWORD session, const wchar_t* sid);

// Starts `program` with `arguments` in `folder` as `user`, on that user's
// desktop: as SYSTEM (which may give a process any token, in any session),
// else through the system's secondary logon.
bool StartAs(HANDLE user, const wchar_t* program, const wchar_t* arguments, const wchar_t* folder);

// Starts `program` with `arguments` in `folder` as the user of this session
// (with the shell's token, as DesktopTokenOf takes it), never with the
// installer's own rights; false where that user cannot be had or the start
// fails.
bool StartAsSessionUser(const wchar_t* program, const wchar_t* arguments, const wchar_t* folder);

}  // namespace vireska
