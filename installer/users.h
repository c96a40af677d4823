// The users that processes run as, and starting a program as one of them,
// never with the installer's own rights: the installer runs elevated, as
// another administrator or as SYSTEM, and what it starts belongs to the user
// whose session it is for.
#pragma once
#include <windows.h>

namespace vireska {

// Turns on a privilege the installer's account holds (administrators and
// SYSTEM hold these): to look into and end another user's processes, and to
// start a program as another user.
void EnablePrivilege(const wchar_t* name);

DWORD SessionOf(DWORD processId);
DWORD ProcessOf(HWND w);

// A primary token of the user a process runs as, to start a program as that
// user; 0 where it cannot be had.
HANDLE UserOf(DWORD processId);
// The SID of a token's user, as text.
wchar_t* SidOf(HANDLE token);
// A primary token of user `sid` from one of that user's processes in `session`.
HANDLE TokenOfUserIn(DWORD session, const wchar_t* sid);

// Starts `program` with `arguments` in `folder` as `user`, on that user's
// desktop: as SYSTEM (which may give a process any token, in any session),
// else through the system's secondary logon.
bool StartAs(HANDLE user, const wchar_t* program, const wchar_t* arguments, const wchar_t* folder);

// Starts `program` with `arguments` in `folder` as the user of this session
// (as its shell runs, not elevated), never with the installer's own rights;
// false where that user cannot be had or the start fails.
bool StartAsSessionUser(const wchar_t* program, const wchar_t* arguments, const wchar_t* folder);

}  // namespace vireska
