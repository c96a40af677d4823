#include "screen_saver_policy.h"

namespace vireska {

bool PolicyChoosesScreenSaver() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSaverPolicyKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    bool decides = RegQueryValueExW(key, kSaverChoiceValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    wchar_t active[4] = {};
    DWORD type = 0, size = sizeof active - sizeof(wchar_t);
    if (RegQueryValueExW(key, kSaverActiveValue, nullptr, &type, reinterpret_cast<BYTE*>(active), &size) == ERROR_SUCCESS &&
        type == REG_SZ && active[0] == L'0' && active[1] == L'\0')
        decides = true;
    RegCloseKey(key);
    return decides;
}

}  // namespace vireska
