#include "entry.h"

#include "vireska_version.h"

namespace vireska {

namespace {

// The key under its root.
const wchar_t* const kEntryKey = kEntryName + sizeof "HKEY_LOCAL_MACHINE\\" - 1;

struct Value {
    const wchar_t* Name;
    const wchar_t* Text;
};
// In the program's data rather than made on the stack: its addresses give the
// loader something to move, without which Windows cannot give the program a
// base of its own choosing.
constexpr Value kFixedTexts[] = {
    {L"DisplayName", L"Vireska Screen Saver"},
    {L"DisplayVersion", L"" VIRESKA_VERSION},
    {L"Publisher", L"The Vireska project"},
};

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
        RegCloseKey(key);
    }
    if (error == ERROR_SUCCESS) return true;
    problems.Add(kEntryName, static_cast<DWORD>(error));
    return false;
}

LONG RemoveEntry() {
    const LONG error = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kEntryKey, KEY_WOW64_64KEY, 0);
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

}  // namespace vireska
