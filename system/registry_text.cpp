/*
 * Reads a registry text value into a fixed buffer, sorting each outcome into one answer and
 * clearing the buffer for all but Read.
 */
#include "registry_text.h"

namespace vireska {

namespace {

RegistryText Empty(wchar_t* text, DWORD capacity, RegistryText answer) {
    if (capacity > 0) text[0] = L'\0';
    return answer;
}

}  // namespace

RegistryText ReadRegistryText(HKEY key, const wchar_t* name, wchar_t* text, DWORD capacity) {
    // Capping the capacity keeps capacity times two inside a DWORD.
    constexpr DWORD kMost = MAXDWORD / sizeof(wchar_t);  // characters whose bytes a DWORD can count
    if (capacity > kMost) capacity = kMost;
    DWORD type = REG_NONE;
    DWORD bytes = capacity * sizeof(wchar_t);
    const LONG error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    if (error == ERROR_FILE_NOT_FOUND) return Empty(text, capacity, RegistryText::Missing);
    // The type is checked before the size, so a long REG_BINARY value answers NotText, not
    // TooLong.
    if ((error == ERROR_SUCCESS || error == ERROR_MORE_DATA) && type != REG_SZ && type != REG_EXPAND_SZ)
        return Empty(text, capacity, RegistryText::NotText);
    if (error == ERROR_MORE_DATA) return Empty(text, capacity, RegistryText::TooLong);
    if (error != ERROR_SUCCESS || bytes > capacity * sizeof(wchar_t)) {
        SetLastError(error != ERROR_SUCCESS ? static_cast<DWORD>(error) : ERROR_INVALID_DATA);
        return Empty(text, capacity, RegistryText::Unreadable);
    }
    // Dividing drops a last odd byte: 21 bytes give 10 characters.
    const DWORD stored = bytes / sizeof(wchar_t);
    DWORD length = 0;
    while (length < stored && text[length] != L'\0') ++length;
    // A text that fills the buffer to its end leaves no room for the NUL.
    if (length == capacity) return Empty(text, capacity, RegistryText::TooLong);
    text[length] = L'\0';
    return RegistryText::Read;
}

}  // namespace vireska
