#include "users.h"

#include <sddl.h>
#include <tlhelp32.h>

#include "system_library.h"
#include "text.h"
#include "token_choice.h"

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

// The user of a token, on the local heap; 0 where it cannot be read.
TOKEN_USER* UserOfToken(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto* user = size ? static_cast<TOKEN_USER*>(LocalAlloc(LMEM_FIXED, size)) : nullptr;
    if (user && !GetTokenInformation(token, TokenUser, user, size, &size)) {
        LocalFree(user);
        user = nullptr;
    }
    return user;
}

// The SID of a token's user, as text on the local heap.
wchar_t* SidOf(HANDLE token) {
    TOKEN_USER* user = UserOfToken(token);
    wchar_t* text = nullptr;
    if (user) {
        ConvertSidToStringSidW(user->User.Sid, &text);
        LocalFree(user);
    }
    return text;
}

bool RunsAsSystem() {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return false;
    TOKEN_USER* user = UserOfToken(own);
    const bool system = user && IsWellKnownSid(user->User.Sid, WinLocalSystemSid);
    if (user) LocalFree(user);
    CloseHandle(own);
    return system;
}

HANDLE Primary(HANDLE token) {
    HANDLE primary = nullptr;
    return DuplicateTokenEx(token, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &primary) ? primary
                                                                                                           : nullptr;
}

// The token linked to a full one (the user's limited token) as a primary
// token, where the installer's rights give one that can start a program: a
// primary token, or an impersonation token of at least SecurityImpersonation.
// A plain administrator gets an identification token, which cannot.
HANDLE LinkedPrimary(HANDLE token) {
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size) || !linked.LinkedToken)
        return nullptr;
    TOKEN_TYPE type = TokenImpersonation;
    SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
    if (!GetTokenInformation(linked.LinkedToken, TokenType, &type, sizeof type, &size)) type = TokenImpersonation;
    if (type == TokenPrimary) return linked.LinkedToken;
    const bool impersonates =
        GetTokenInformation(linked.LinkedToken, TokenImpersonationLevel, &level, sizeof level, &size) &&
        level >= SecurityImpersonation;
    const HANDLE primary = impersonates ? Primary(linked.LinkedToken) : nullptr;
    CloseHandle(linked.LinkedToken);
    return primary;
}

// What ChooseToken needs to know of `token` for a program of user `sid` in `session`.
TokenCandidate Describe(HANDLE token, DWORD session, const wchar_t* sid, bool installer) {
    TokenCandidate c;
    c.Facts = ReadTokenFacts(token);
    wchar_t* user = SidOf(token);
    c.SameUser = user && sid && SameName(user, sid);
    if (user) LocalFree(user);
    DWORD own = 0, size = 0;
    c.SameSession = GetTokenInformation(token, TokenSessionId, &own, sizeof own, &size) && own == session;
    c.Installer = installer;
    return c;
}

// `token`, or the limited token linked to it, as a primary token for a
// program of user `sid` (null: the token's own user) in `session`, where
// ChooseToken takes it; 0 otherwise.
HANDLE Chosen(HANDLE token, DWORD session, const wchar_t* sid, bool installer) {
    wchar_t* own = sid ? nullptr : SidOf(token);
    const wchar_t* user = sid ? sid : own;
    TokenCandidate c = Describe(token, session, user, installer);
    HANDLE linked = c.Facts.Known && c.Facts.Type == TokenElevationTypeFull ? LinkedPrimary(token) : nullptr;
    c.LinkedUsable = linked != nullptr;
    HANDLE chosen = nullptr;
    switch (ChooseToken(c)) {
    case TokenChoice::Use:
        chosen = Primary(token);
        break;
    case TokenChoice::UseLinked:
        // Checked as any token, but never exchanged once more.
        if (ChooseToken(Describe(linked, session, user, installer)) == TokenChoice::Use) {
            chosen = linked;
            linked = nullptr;
        }
        break;
    case TokenChoice::Refuse:
        break;
    }
    if (linked) CloseHandle(linked);
    if (own) LocalFree(own);
    return chosen;
}

// The token of process `id`, as Chosen takes it.
HANDLE ChosenOfProcess(DWORD id, DWORD session, const wchar_t* sid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) return nullptr;
    HANDLE token = nullptr, chosen = nullptr;
    if (OpenProcessToken(process, TOKEN_QUERY | TOKEN_DUPLICATE, &token)) {
        chosen = Chosen(token, session, sid, id == GetCurrentProcessId());
        CloseHandle(token);
    }
    CloseHandle(process);
    return chosen;
}

// As SYSTEM: the user token of `session` that the system keeps, as Chosen takes it.
HANDLE SessionToken(DWORD session, const wchar_t* sid) {
    const SystemLibrary wts("wtsapi32.dll");
    const auto query = wts.Entry<BOOL(WINAPI*)(ULONG, HANDLE*)>("WTSQueryUserToken");
    HANDLE token = nullptr;
    if (!query || !query(session, &token)) return nullptr;
    const HANDLE chosen = Chosen(token, session, sid, false);
    CloseHandle(token);
    return chosen;
}

// A process of the Windows directory's explorer.exe in `session`, as Chosen takes its token.
HANDLE ExplorerToken(DWORD session, const wchar_t* sid) {
    // The system's Windows directory, never the environment's %WINDIR%.
    const wchar_t* explorer = Joined({SystemFolder(GetSystemWindowsDirectoryW), L"\\explorer.exe"});
    if (!explorer) return nullptr;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE chosen = nullptr;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !chosen; more = Process32NextW(snapshot, &entry)) {
        const DWORD id = entry.th32ProcessID;
        if (!SameName(entry.szExeFile, L"explorer.exe") || SessionOf(id) != session) continue;
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        if (!process) continue;
        if (RunsImage(process, explorer)) chosen = ChosenOfProcess(id, session, sid);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return chosen;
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

wchar_t* UserOfProcess(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return nullptr;
    HANDLE token = nullptr;
    wchar_t* sid = nullptr;
    if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
        sid = SidOf(token);
        CloseHandle(token);
    }
    CloseHandle(process);
    return sid;
}

bool RunsImage(HANDLE process, const wchar_t* path) {
    wchar_t* image = NewText(MAX_PATH * 4);
    DWORD size = MAX_PATH * 4;
    const bool runs = image && QueryFullProcessImageNameW(process, 0, image, &size) && SameName(image, path);
    if (image) LocalFree(image);  // asked of every process, not once
    return runs;
}

HANDLE DesktopTokenOf(DWORD session, const wchar_t* sid) {
    if (RunsAsSystem()) return SessionToken(session, sid);
    if (session == SessionOf(GetCurrentProcessId()))
        if (HWND shell = GetShellWindow())
            if (const HANDLE chosen = ChosenOfProcess(ProcessOf(shell), session, sid)) return chosen;
    return ExplorerToken(session, sid);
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
    const HANDLE user = DesktopTokenOf(SessionOf(GetCurrentProcessId()), nullptr);
    const bool started = StartAs(user, program, arguments, folder);
    if (user) CloseHandle(user);
    return started;
}

}  // namespace vireska
