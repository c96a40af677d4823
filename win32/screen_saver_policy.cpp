/*
 * Tells whether the user's policy key decides the screen saver: a choice value present with any
 * text, or an active value reading exactly "0".
 */
#include "screen_saver_policy.h"

#include "registry_text.h"

namespace vireska {

bool PolicyChoosesScreenSaver() {
    HKEY key = nullptr;
    // No key: nothing decides.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSaverPolicyKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    bool decides = RegQueryValueExW(key, kSaverChoiceValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    wchar_t active[4];
    if (ReadRegistryText(key, kSaverActiveValue, active, 4) == RegistryText::Read && active[0] == L'0' &&
        active[1] == L'\0')
        decides = true;
    RegCloseKey(key);
    return decides;
}

}  // namespace vireska
