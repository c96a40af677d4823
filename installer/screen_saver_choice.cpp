#include "screen_saver_choice.h"

#include "loaded_users.h"
#include "registry_text.h"
#include "saver_choice_name.h"

namespace vireska {

namespace {

constexpr wchar_t kDesktop[] = L"Control Panel\\Desktop";
constexpr wchar_t kChoice[] = L"SCRNSAVE.EXE";

// Forgets the choice under `root`\Control Panel\Desktop where it names
// vireska.scr, read into `choice` (kChoiceCapacity characters); `shown`
// names `root` in a message. Its user's programs may have stored anything there.
bool Forget(HKEY root, const wchar_t* shown, wchar_t* choice, Problems& problems) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kDesktop, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return true;
    LONG error = ERROR_SUCCESS;
    const RegistryText read = ReadRegistryText(key, kChoice, choice, kChoiceCapacity);
    if (read == RegistryText::Unreadable)
        error = static_cast<LONG>(GetLastError());
    else if (read == RegistryText::Read && NamesVireska(choice, choice + lstrlenW(choice)))
        error = RegDeleteValueW(key, kChoice);
    RegCloseKey(key);
    if (error == ERROR_SUCCESS) return true;
    problems.Add(Joined({shown, L"\\", kDesktop, L"\\", kChoice}), static_cast<DWORD>(error));
    return false;
}

}  // namespace

bool ForgetScreenSaverChoices(Problems& problems) {
    wchar_t* choice = NewText(kChoiceCapacity);
    if (!choice) {
        problems.Add(Joined({kDesktop, L"\\", kChoice}), ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    bool all = Forget(HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", choice, problems);
    ForEachLoadedUser([&](HKEY root, const wchar_t* sid) {
        all = Forget(root, Joined({L"HKEY_USERS\\", sid}), choice, problems) && all;
    });
    LocalFree(choice);
    return all;
}

}  // namespace vireska
