#include "screen_saver_choice.h"

#include "loaded_users.h"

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

// Forgets the choice under `root`\Control Panel\Desktop; `shown` names `root` in a message.
bool Forget(HKEY root, const wchar_t* shown, Problems& problems) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kDesktop, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return true;
    LONG error = ERROR_SUCCESS;
    if (ChoosesVireska(key)) error = RegDeleteValueW(key, kChoice);
    RegCloseKey(key);
    if (error == ERROR_SUCCESS) return true;
    problems.Add(Joined({shown, L"\\", kDesktop, L"\\", kChoice}), static_cast<DWORD>(error));
    return false;
}

}  // namespace

bool ForgetScreenSaverChoices(Problems& problems) {
    bool all = Forget(HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", problems);
    ForEachLoadedUser([&](HKEY root, const wchar_t* sid) {
        all = Forget(root, Joined({L"HKEY_USERS\\", sid}), problems) && all;
    });
    return all;
}

}  // namespace vireska
