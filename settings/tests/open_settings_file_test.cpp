// The settings file's lock as the platform keeps it: whichever process of
// the program makes it, every other one may take its turn.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "open_settings_file.h"

namespace vireska {
namespace {

// This process's token, with its user and the administrators for deny only:
// a process of another user who is no administrator, as a standard user's
// is beside an elevated one that an administrator's credentials started.
HANDLE AnotherUsersToken() {
    HANDLE own = nullptr, restricted = nullptr, impersonation = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &own)) return nullptr;
    BYTE user[256];
    DWORD size = 0;
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD adminsSize = sizeof admins;
    if (GetTokenInformation(own, TokenUser, user, sizeof user, &size) &&
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &adminsSize)) {
        SID_AND_ATTRIBUTES denyOnly[] = {{reinterpret_cast<TOKEN_USER*>(user)->User.Sid, 0}, {admins, 0}};
        if (CreateRestrictedToken(own, 0, 2, denyOnly, 0, nullptr, 0, nullptr, &restricted))
            DuplicateToken(restricted, SecurityImpersonation, &impersonation);
    }
    if (restricted) CloseHandle(restricted);
    CloseHandle(own);
    return impersonation;
}

TEST(SettingsFileLock, AnotherUserWhoIsNoAdministratorMayWaitForItAndReleaseIt) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    OpenSettingsFile held(std::string(temp) + "vireska-lock-test.ini", OpenSettingsFile::Use::Read);
    // Its maker may read the rights the lock was made with.
    HANDLE lock = OpenMutexA(READ_CONTROL, FALSE, "VireskaSettingsFileMutex");
    ASSERT_NE(lock, nullptr) << GetLastError();
    std::vector<BYTE> rights(4096);
    DWORD needed = 0;
    const BOOL read = GetKernelObjectSecurity(
        lock, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, rights.data(),
        static_cast<DWORD>(rights.size()), &needed);
    CloseHandle(lock);
    ASSERT_TRUE(read) << GetLastError();
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(rights.data(), &present, &dacl, &defaulted));
    EXPECT_TRUE(present && dacl) << "the lock has rights of its own, not whatever its maker's token gives";

    HANDLE stranger = AnotherUsersToken();
    ASSERT_NE(stranger, nullptr);
    // A mutex's generic rights, as the platform maps them.
    GENERIC_MAPPING mapping{STANDARD_RIGHTS_READ | MUTANT_QUERY_STATE, STANDARD_RIGHTS_WRITE,
                            STANDARD_RIGHTS_EXECUTE | SYNCHRONIZE, MUTANT_ALL_ACCESS};
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges, granted = 0;
    BOOL allowed = FALSE;
    const DWORD turn = SYNCHRONIZE | MUTEX_MODIFY_STATE;
    ASSERT_TRUE(AccessCheck(rights.data(), stranger, turn, &mapping, &privileges, &privilegesSize, &granted, &allowed))
        << GetLastError();
    CloseHandle(stranger);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(granted, turn);
}

}  // namespace
}  // namespace vireska
