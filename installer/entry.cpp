#include "entry.h"

#include "registry_text.h"
#include "vireska_version.h"

namespace vireska {

namespace {

// The key under its root.
const wchar_t* const kEntryKey = kEntryName + sizeof "HKEY_LOCAL_MACHINE\\" - 1;

struct Value {
    const wchar_t* Name;
    const wchar_t* Text;
};
constexpr Value kFixedTexts[] = {
    {L"DisplayVersion", L"" VIRESKA_VERSION},
    {L"Publisher", L"The Vireska project"},
};
// Apps & Features lists an entry once it has a name: written last and
// removed first, so that it never lists a part of an entry.
constexpr Value kName = {L"DisplayName", L"Vireska Screen Saver"};

LONG SetText(HKEY key, const wchar_t* name, const wchar_t* value) {
    return value ? RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                  static_cast<DWORD>((lstrlenW(value) + 1) * sizeof(wchar_t)))
                 : ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace

bool WriteEntry(const Places& p, DWORD installedBytes, Problems& problems) {
    HKEY key = nullptr;
    LONG error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kEntryKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (error == ERROR_SUCCESS) {
        const wchar_t* quoted = Joined({L"\"", p.Kept, L"\""});
        const Value texts[] = {
            {L"DisplayIcon", Joined({p.Kept, L",0"})},
            {L"UninstallString", Joined({quoted, L" /uninstall"})},
            {L"QuietUninstallString", Joined({quoted, L" /uninstall /S"})},
        };
        for (const Value& v : kFixedTexts)
            if (error == ERROR_SUCCESS) error = SetText(key, v.Name, v.Text);
        for (const Value& v : texts)
            if (error == ERROR_SUCCESS) error = SetText(key, v.Name, v.Text);
        // In KB, as Apps & Features shows it.
        const struct {
            const wchar_t* Name;
            DWORD Value;
        } numbers[] = {{L"EstimatedSize", (installedBytes + 1023) / 1024}, {L"NoModify", 1}, {L"NoRepair", 1}};
        for (const auto& n : numbers)
            if (error == ERROR_SUCCESS)
                error = RegSetValueExW(key, n.Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n.Value),
                                       sizeof n.Value);
        if (error == ERROR_SUCCESS) error = SetText(key, kName.Name, kName.Text);
        RegFlushKey(key);
        RegCloseKey(key);
    }
    if (error == ERROR_SUCCESS) return true;
    problems.Add(kEntryName, static_cast<DWORD>(error));
    return false;
}

wchar_t* Unlist() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
        return nullptr;
    // Far more than any name of a release's entry; one that does not fit is
    // not ours to take away and give back.
    constexpr DWORD kNameCapacity = 256;
    wchar_t* name = NewText(kNameCapacity);
    if (name && ReadRegistryText(key, kName.Name, name, kNameCapacity) == RegistryText::Read &&
        RegDeleteValueW(key, kName.Name) == ERROR_SUCCESS)
        RegFlushKey(key);
    else
        name = nullptr;
    RegCloseKey(key);
    return name;
}

void Relist(const wchar_t* name) {
    HKEY key = nullptr;
    if (!name || RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return;
    SetText(key, kName.Name, name);
    RegFlushKey(key);
    RegCloseKey(key);
}

LONG RemoveEntry() {
    HKEY key = nullptr;
    LONG error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key);
    if (error == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (error == ERROR_SUCCESS) {
        error = RegDeleteValueW(key, kName.Name);
        RegCloseKey(key);
    }
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return error;
    error = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kEntryKey, KEY_WOW64_64KEY, 0);
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

}  // namespace vireska
