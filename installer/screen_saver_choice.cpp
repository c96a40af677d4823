#include "screen_saver_choice.h"

namespace vireska {

namespace {

constexpr wchar_t kDesktop[] = L"Control Panel\\Desktop";
constexpr wchar_t kChoice[] = L"SCRNSAVE.EXE";

// Whether the choice in `key` names vireska.scr.
bool ChoosesVireska(HKEY key) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kChoice, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    wchar_t* value = NewText(size / sizeof(wchar_t) + 1);  // the stored text need not end in a NUL
    return value && RegQueryValueExW(key, kChoice, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
           SameName(FileName(value), L"vireska.scr");
}

// Forgets the choice under `root`\`user`\Control Panel\Desktop; `shown` names the root in a message.
bool Forget(HKEY root, const wchar_t* user, const wchar_t* shown, Problems& problems) {
    wchar_t* path = *user ? Joined({user, L"\\", kDesktop}) : Joined({kDesktop});
    HKEY key = nullptr;
    if (!path || RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return true;
    LONG error = ERROR_SUCCESS;
    if (ChoosesVireska(key)) error = RegDeleteValueW(key, kChoice);
    RegCloseKey(key);
    if (error == ERROR_SUCCESS) return true;
    problems.Add(Joined({shown, L"\\", path, L"\\", kChoice}), static_cast<DWORD>(error));
    return false;
}

}  // namespace

bool ForgetScreenSaverChoices(Problems& problems) {
    bool all = Forget(HKEY_CURRENT_USER, L"", L"HKEY_CURRENT_USER", problems);
    wchar_t user[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof user / sizeof user[0];
        const LONG error = RegEnumKeyExW(HKEY_USERS, i, user, &length, nullptr, nullptr, nullptr, nullptr);
        if (error == ERROR_MORE_DATA) continue;  // no user's name is that long
        if (error != ERROR_SUCCESS) break;
        all = Forget(HKEY_USERS, user, L"HKEY_USERS", problems) && all;
    }
    return all;
}

}  // namespace vireska
