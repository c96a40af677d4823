#include "files.h"

namespace vireska {

namespace {

constexpr DWORD kChunk = 64 * 1024;

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// The names of the installer's temporary files beside `target`:
// "target~XXXXXXXX.tmp", which nothing else makes, so that the next run can
// clear what a killed one left.
constexpr wchar_t kTemporaryMark[] = L"~";
constexpr wchar_t kTemporaryEnd[] = L".tmp";

DWORD TheNextNumber = 0;

// A new, empty file of a name of its own beside `target`.
wchar_t* TemporaryBeside(const wchar_t* target) {
    if (TheNextNumber == 0) TheNextNumber = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t number[16];
        wsprintfW(number, L"%08lX", TheNextNumber++);
        wchar_t* name = Joined({target, kTemporaryMark, number, kTemporaryEnd});
        if (!name) return nullptr;
        const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return nullptr;
    }
    return nullptr;
}

// Whether the rest of open file `file` from where it stands is exactly `content`.
bool ReadsAs(HANDLE file, Bytes content) {
    auto* buffer = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, kChunk));
    bool same = buffer != nullptr;
    for (DWORD done = 0; same;) {
        DWORD read = 0;
        same = ReadFile(file, buffer, kChunk, &read, nullptr);
        if (!same || read == 0) {
            same = same && done == content.Size;
            break;
        }
        same = read <= content.Size - done && SameBytes(buffer, content.Data + done, read);
        done += read;
    }
    if (buffer) LocalFree(buffer);
    return same;
}

// Writes `content` into the existing file `path`, to the disk, and reads it back.
bool WriteWhole(const wchar_t* path, Bytes content, DWORD& error) {
    const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, content.Data, content.Size, &written, nullptr) && written == content.Size &&
              FlushFileBuffers(file);
    if (!ok) error = GetLastError();
    if (ok && (SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0 || !ReadsAs(file, content))) {
        ok = false;
        error = ERROR_WRITE_FAULT;  // the disk does not give back what was written
    }
    CloseHandle(file);
    return ok;
}

// Deletes `path` now, or when Windows restarts where that is refused.
void RemoveNowOrAtRestart(const wchar_t* path) {
    if (path && !DeleteFileW(path)) MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Puts the fresh file of `r` in place of its target, the earlier file set
// aside under a temporary name (a running program's file may be renamed,
// never replaced or deleted). Within one folder a rename is one step: a
// name holds a whole file or none.
bool Place(Replacement& r, Problems& problems) {
    if (Exists(r.Target)) {
        r.Old = TemporaryBeside(r.Target);
        if (!r.Old || !MoveFileExW(r.Target, r.Old, MOVEFILE_REPLACE_EXISTING)) {
            problems.Add(r.Target, GetLastError());
            if (r.Old) DeleteFileW(r.Old);
            r.Old = nullptr;
            return false;
        }
    }
    if (!MoveFileExW(r.Fresh, r.Target, 0)) {
        problems.Add(r.Target, GetLastError());
        return false;
    }
    r.Placed = true;
    return true;
}

// Undoes what ReplaceAll did, the last file first.
void PutBack(Replacement* files, int count, Problems& problems) {
    for (int i = count - 1; i >= 0; --i) {
        Replacement& r = files[i];
        if (r.Placed) {
            if (MoveFileExW(r.Target, r.Fresh, 0))
                r.Placed = false;
            else
                problems.Add(Joined({r.Target, L" (the new file, which stays)"}), GetLastError());
        }
        if (r.Old && !r.Placed) {
            if (MoveFileExW(r.Old, r.Target, 0))
                r.Old = nullptr;
            else
                problems.Add(Joined({r.Target, L" (the earlier file, which lies at ", r.Old, L")"}), GetLastError());
        }
    }
}

}  // namespace

bool Holds(const wchar_t* path, Bytes content) {
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool same = ReadsAs(file, content);
    CloseHandle(file);
    return same;
}

bool WriteFresh(Replacement* files, int count, Problems& problems) {
    for (int i = 0; i < count; ++i) {
        Replacement& r = files[i];
        r.Fresh = TemporaryBeside(r.Target);
        DWORD error = r.Fresh ? ERROR_SUCCESS : GetLastError();
        if (r.Fresh && WriteWhole(r.Fresh, r.Content, error)) continue;
        problems.Add(r.Target, error);
        RemoveLeftovers(files, i + 1);
        return false;
    }
    return true;
}

bool ReplaceAll(Replacement* files, int count, Problems& problems) {
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) ok = Place(files[i], problems);
    for (int i = 0; ok && i < count; ++i) {
        if (Holds(files[i].Target, files[i].Content)) continue;
        problems.AddLine(Joined({files[i].Target, L": it does not hold what was written to it"}));
        ok = false;
    }
    if (!ok) PutBack(files, count, problems);
    return ok;
}

void RemoveStaleTemporaries(const wchar_t* target) {
    wchar_t* pattern = Joined({target, kTemporaryMark, L"*", kTemporaryEnd});
    wchar_t* folder = FolderOf(target);
    WIN32_FIND_DATAW found;
    const HANDLE search = pattern && folder ? FindFirstFileW(pattern, &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            RemoveNowOrAtRestart(Joined({folder, found.cFileName}));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void RemoveLeftovers(Replacement* files, int count) {
    for (int i = 0; i < count; ++i) {
        Replacement& r = files[i];
        // An earlier file that could not be put back stays where the message said.
        if (r.Placed)
            RemoveNowOrAtRestart(r.Old);
        else
            RemoveNowOrAtRestart(r.Fresh);
        r.Fresh = r.Old = nullptr;
    }
}

Gone RemoveFile(const wchar_t* path, DWORD& error) {
    // A deletion that reports success while the file stays (seen where the
    // file system refuses it quietly) counts as refused.
    if (DeleteFileW(path) && !Exists(path)) return Gone::Now;
    error = GetLastError();
    if (!Exists(path)) return Gone::Now;
    if (error == ERROR_SUCCESS) error = ERROR_ACCESS_DENIED;
    const wchar_t* doomed = path;
    if (wchar_t* aside = TemporaryBeside(path)) {
        if (MoveFileExW(path, aside, MOVEFILE_REPLACE_EXISTING))
            doomed = aside;
        else
            DeleteFileW(aside);
    }
    if (MoveFileExW(doomed, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return Gone::AtRestart;
    error = GetLastError();
    if (doomed != path) MoveFileExW(doomed, path, 0);
    return Gone::Not;
}

}  // namespace vireska
