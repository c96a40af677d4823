/*
 * Builds texts on the local heap, each allocated at exactly its size, and each function gives null
 * where memory, a part or a system call fails. Joined gives null whenever any part is null, so a
 * failure anywhere in a chain (Reason, Decimal, FolderOf, Problems) ends as a missing text.
 * Problems builds its Text anew with each line, leaving the earlier text allocated.
 */
#include "text.h"

namespace vireska {

wchar_t* NewText(DWORD characters) {
    // LPTR fills the memory with zeros, so a new text starts out empty, which lets Joined append
    // to it; the multiplication is done in SIZE_T, so it cannot wrap a DWORD.
    return static_cast<wchar_t*>(LocalAlloc(LPTR, static_cast<SIZE_T>(characters) * sizeof(wchar_t)));
}

wchar_t* SystemFolder(UINT(WINAPI* get)(LPWSTR, UINT)) {
    // The second call returns the length without the NUL; a result of size or more means the
    // folder grew between the two calls, and the text is then dropped.
    const UINT size = get(nullptr, 0);  // with its NUL
    wchar_t* dir = size ? NewText(size) : nullptr;
    return dir && get(dir, size) < size ? dir : nullptr;
}

wchar_t* Joined(std::initializer_list<const wchar_t*> parts) {
    // The count starts at one for the NUL: {L"ab", L"c"} needs 2 + 1 + 1 = 4 characters.
    DWORD size = 1;
    for (const wchar_t* part : parts) {
        if (!part) return nullptr;
        size += static_cast<DWORD>(lstrlenW(part));
    }
    wchar_t* text = NewText(size);
    if (text)
        for (const wchar_t* part : parts) lstrcatW(text, part);
    return text;
}

wchar_t* Widened(const char* text) {
    // With length -1 the count includes the NUL, and the second conversion has to write exactly
    // that many characters.
    const int size = text ? MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0) : 0;
    wchar_t* wide = size > 0 ? NewText(static_cast<DWORD>(size)) : nullptr;
    return wide && MultiByteToWideChar(CP_ACP, 0, text, -1, wide, size) == size ? wide : nullptr;
}

wchar_t* Decimal(DWORD number) {
    // Sixteen characters hold the largest DWORD's ten digits and the NUL.
    wchar_t* text = NewText(16);
    if (text) wsprintfW(text, L"%lu", number);
    return text;
}

wchar_t* Reason(DWORD error) {
    wchar_t* text = nullptr;
    if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) &&
        text) {
        // System messages end in a line break and sometimes a space, which would show in a message
        // box.
        int end = lstrlenW(text);
        while (end > 0 && (text[end - 1] == L'\r' || text[end - 1] == L'\n' || text[end - 1] == L' ')) text[--end] = 0;
        return text;
    }
    return Joined({L"error ", Decimal(error)});
}

bool SameName(const wchar_t* a, const wchar_t* b) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

const wchar_t* FileName(const wchar_t* path) {
    const wchar_t* name = path;
    // ":" also ends a folder, so "C:a.exe" gives "a.exe".
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
    return name;
}

wchar_t* FolderOf(const wchar_t* path) {
    wchar_t* folder = Joined({path});
    // The copy is cut just after its last separator: "C:\dir\a.exe" gives "C:\dir\", and a bare
    // name gives an empty text.
    if (folder) folder[FileName(folder) - folder] = 0;
    return folder;
}

bool SameBytes(const BYTE* a, const BYTE* b, SIZE_T size) {
    for (SIZE_T i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void Problems::Add(const wchar_t* what, DWORD error) { AddLine(Joined({what, L": ", Reason(error)})); }

// Each line, the first one included, starts with CRLF.
void Problems::AddLine(const wchar_t* line) { Text = Joined({Text ? Text : L"", L"\r\n", line ? line : L"?"}); }

}  // namespace vireska
