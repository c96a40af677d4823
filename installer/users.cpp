#include "users.h"

#include <sddl.h>
#include <tlhelp32.h>

#include "system_library.h"
#include "text.h"

namespace vireska {

namespace {

// The user's environment (their folders and variables), where it can be made.
class UserEnvironment {
public:
    explicit UserEnvironment(HANDLE user) {
        const auto create = Library.Entry<BOOL(WINAPI*)(void**, HANDLE, BOOL)>("CreateEnvironmentBlock");
        if (create && !create(&Block, user, FALSE)) Block = nullptr;
    }
    ~UserEnvironment() {
        if (const auto destroy = Library.Entry<BOOL(WINAPI*)(void*)>("DestroyEnvironmentBlock"); Block && destroy)
            destroy(Block);
    }
    UserEnvironment(const UserEnvironment&) = delete;
    UserEnvironment& operator=(const UserEnvironment&) = delete;
    void* Block = nullptr;
    DWORD Flags() const { return Block ? CREATE_UNICODE_ENVIRONMENT : 0; }

private:
    SystemLibrary Library{"userenv.dll"};
};

// The user of this session as its shell runs (signed in, not elevated); else
// the installer's own user without the elevation; 0 where neither can be had.
HANDLE SessionUser() {
    if (HWND shell = GetShellWindow())
        if (HANDLE user = UserOf(ProcessOf(shell))) return user;
    HANDLE own = nullptr, primary = nullptr;
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) {
        if (GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size) && linked.LinkedToken) {
            if (!DuplicateTokenEx(linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                                  &primary))
                primary = nullptr;
            CloseHandle(linked.LinkedToken);
        }
        CloseHandle(own);
    }
    return primary;
}

}  // namespace

void EnablePrivilege(const wchar_t* name) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return;
    TOKEN_PRIVILEGES p;
    p.PrivilegeCount = 1;
    p.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, name, &p.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &p, sizeof p, nullptr, nullptr);
    CloseHandle(token);
}

DWORD SessionOf(DWORD processId) {
    DWORD session = 0;
    return ProcessIdToSessionId(processId, &session) ? session : 0;
}

DWORD ProcessOf(HWND w) {
    DWORD id = 0;
    GetWindowThreadProcessId(w, &id);
    return id;
}

HANDLE UserOf(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return nullptr;
    HANDLE token = nullptr, primary = nullptr;
    if (OpenProcessToken(process, TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, &token)) {
        if (!DuplicateTokenEx(token, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &primary))
            primary = nullptr;
        CloseHandle(token);
    }
    CloseHandle(process);
    return primary;
}

wchar_t* SidOf(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto* user = size ? static_cast<TOKEN_USER*>(LocalAlloc(LMEM_FIXED, size)) : nullptr;
    wchar_t* text = nullptr;
    if (user && GetTokenInformation(token, TokenUser, user, size, &size)) ConvertSidToStringSidW(user->User.Sid, &text);
    if (user) LocalFree(user);
    return text;
}

HANDLE TokenOfUserIn(DWORD session, const wchar_t* sid) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE found = nullptr;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        if (SessionOf(entry.th32ProcessID) != session) continue;
        found = UserOf(entry.th32ProcessID);
        wchar_t* user = found ? SidOf(found) : nullptr;
        if (!user || !SameName(user, sid)) {
            if (found) CloseHandle(found);
            found = nullptr;
        }
        if (user) LocalFree(user);
    }
    CloseHandle(snapshot);
    return found;
}

bool StartAs(HANDLE user, const wchar_t* program, const wchar_t* arguments, const wchar_t* folder) {
    wchar_t* line = Joined({L"\"", program, L"\" ", arguments});
    if (!user || !line) return false;
    STARTUPINFOW startup;
    SecureZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    wchar_t desktop[] = L"winsta0\\default";
    startup.lpDesktop = desktop;
    const UserEnvironment environment(user);
    PROCESS_INFORMATION started;
    const bool done = CreateProcessAsUserW(user, program, line, nullptr, nullptr, FALSE, environment.Flags(),
                                           environment.Block, folder, &startup, &started) ||
                      CreateProcessWithTokenW(user, 0, program, line, environment.Flags(), environment.Block, folder,
                                              &startup, &started);
    if (!done) return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

bool StartAsSessionUser(const wchar_t* program, const wchar_t* arguments, const wchar_t* folder) {
    EnablePrivilege(L"SeAssignPrimaryTokenPrivilege");
    EnablePrivilege(L"SeIncreaseQuotaPrivilege");
    const HANDLE user = SessionUser();
    const bool started = StartAs(user, program, arguments, folder);
    if (user) CloseHandle(user);
    return started;
}

}  // namespace vireska
