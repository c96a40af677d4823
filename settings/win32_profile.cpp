/*
 * Reads and writes settings through the Windows profile service, telling a refused write apart
 * from other failures, and finds the per-user store's folder.
 */
#include "win32_profile.h"

#include <windows.h>
#include <shlobj.h>

namespace vireska {

std::string Win32Profile::ReadString(const std::string& path, const std::string& section, const std::string& key,
                                     const std::string& def) {
    char buffer[kProfileValueLimit + 1] = {};
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buffer, sizeof buffer,
                                             path.c_str());
    // A longer value is cut: the service keeps room for its NUL, so at most kProfileValueLimit
    // characters come back.
    return std::string(buffer, n < sizeof buffer ? n : kProfileValueLimit);
}

WriteResult Win32Profile::Write(const std::string& path, const std::string& section, const std::string& key,
                                const std::string& value) {
    if (WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str())) return WriteResult::Written;
    return GetLastError() == ERROR_ACCESS_DENIED ? WriteResult::Denied : WriteResult::Failed;
}

std::string LocalApplicationData() {
    char folder[MAX_PATH] = {};
    // An empty result means no per-user store, so a UserCopyProfile given it uses the base file
    // alone.
    if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK || !folder[0])
        return std::string();
    return folder;
}

}  // namespace vireska
