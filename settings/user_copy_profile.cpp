/*
 * Keeps a per-user copy of a settings file for when the shared file refuses writes.
 * UserCopyProfile sits in front of a base Profile: on the first access to a path, Copy looks for
 * the copy at UserCopyPath(StoreRoot, path). If a usable one is there, every later read and write
 * for that path goes to its bytes held in memory and its open handle. Otherwise the base answers,
 * and only a Denied write with nothing at the copy's place makes Write create the copy from the
 * original's bytes plus the new value. PlatformFileOps opens and creates copies without following
 * a final link, keeping a handle only for a regular file with one name at the place derived from
 * TrustedFolder's resolved path.
 */
#include "user_copy_profile.h"

#include "file_profile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#endif

namespace vireska {

namespace {

// A settings file is a few kilobytes; a copy larger than this is not one, and
// is not read into memory.
constexpr long long kMostBytes = 16 << 20;

}  // namespace

// Drops a leading drive such as "E:" and makes sure a separator joins the rest to the store.
// "E:vireska.ini" gives "vireska.ini", then "\vireska.ini", so store "D:\store" yields
// "D:\store\vireska.ini". A path with no drive, as on POSIX, keeps its own leading "/".
std::string UserCopyPath(const std::string& storeRoot, const std::string& path) {
    std::string rest = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) rest.insert(rest.begin(), '\\');
    return storeRoot + rest;
}

// Looks for the copy once per path. While the same path is asked for, the result of that first
// look (held handle and bytes) is reused, so whatever later appears or is swapped at the copy's
// place is not seen through this profile. CopyTaken receives Open's exists flag, which is true
// even when something is there but rejected. An unreadable copy is dropped and not looked for
// again for that path.
HeldFile* UserCopyProfile::Copy(const std::string& path) {
    if (StoreRoot.empty()) return nullptr;
    if (!Looked || path != LookedFor) {
        Looked = true;
        LookedFor = path;
        Held.reset();
        HeldBytes.clear();
        CopyTaken = false;
        Held = Files.Open(UserCopyPath(StoreRoot, path), ForWriting, CopyTaken);
        if (Held) {
            if (auto bytes = Held->ReadAll())
                HeldBytes = std::move(*bytes);
            else
                Held.reset();  // there, but unreadable: as good as refused
        }
    }
    return Held.get();
}

// Requires a held copy. HeldBytes changes only when the whole write succeeded, so after a failure
// reads still serve the last bytes written successfully.
WriteResult UserCopyProfile::WriteHeld(std::string bytes) {
    const WriteResult result = Held->WriteAll(bytes);
    if (result == WriteResult::Written) HeldBytes = std::move(bytes);
    return result;
}

std::string UserCopyProfile::ReadString(const std::string& path, const std::string& section, const std::string& key,
                                        const std::string& def) {
    // With a copy in hand the read is answered from HeldBytes and the shared file is not
    // consulted.
    if (Copy(path)) return ProfileRead(HeldBytes, section, key, def);
    return Base.ReadString(path, section, key, def);
}

WriteResult UserCopyProfile::Write(const std::string& path, const std::string& section, const std::string& key,
                                   const std::string& value) {
    if (Copy(path)) {
        // The edit works on a copy of HeldBytes; ProfileWrite returning false means the bytes
        // would not change, so nothing is written and Written is reported.
        std::string bytes = HeldBytes;
        if (!ProfileWrite(bytes, section, key, value)) return WriteResult::Written;  // unchanged: left alone
        return WriteHeld(std::move(bytes));
    }
    // Without a copy the base writes; a Denied result starts a copy only when a store is set and
    // Open found nothing at the copy's place.
    const WriteResult result = Base.Write(path, section, key, value);
    // Whatever stands at the copy's place, usable or not, is never replaced.
    if (result != WriteResult::Denied || StoreRoot.empty() || CopyTaken) return result;
    std::optional<std::string> original;
    // A missing original counts as readable with no bytes, and the copy then starts empty; an
    // original that exists but cannot be read stops here.
    if (!Files.ReadFile(path, original)) return result;  // the settings there would be lost to this user
    // Create refuses when anything already stands at that place, so a copy that appeared meanwhile
    // is not overwritten.
    Held = Files.Create(UserCopyPath(StoreRoot, path));
    if (!Held) return result;
    CopyTaken = true;
    std::string bytes = original.value_or(std::string());
    // The result is ignored: the new copy is written even when the key already held this value in
    // the original.
    ProfileWrite(bytes, section, key, value);
    const WriteResult written = WriteHeld(std::move(bytes));
    if (written != WriteResult::Written) {
        // An empty or partial copy would hide the file's settings from now on.
        Held->Discard();
        Held.reset();
        // With CopyTaken back to false, a later Denied write may try again to create the copy.
        CopyTaken = false;
    }
    return written;
}

#ifdef _WIN32

namespace {

// Lets other programs read, write and delete the file while it is held open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows paths compare regardless of case, in the invariant locale rather than the user's.
bool SamePath(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

// The full path of an open file or folder with every link resolved, in the
// usual form (without "\\?\"); empty on failure.
std::string FinalPath(HANDLE h) {
    // Tries a MAX_PATH buffer first; when it is too small the call returns the size needed,
    // counting the terminating null, and the second try uses that. The "\\?\" prefix is stripped
    // and "\\?\UNC\server\share" becomes "\\server\share", so the result compares with ordinary
    // paths.
    std::string path(MAX_PATH, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = GetFinalPathNameByHandleA(h, path.data(), static_cast<DWORD>(path.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::string();
        if (n < path.size()) {
            path.resize(n);
            if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
            if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
            return path;
        }
        path.assign(n, '\0');
    }
    return std::string();
}

// Where `path` must lie when nothing on its way is a link: `trusted`'s own
// resolved path followed by the rest of `path`.
std::string ExpectedPlace(const std::string& trusted, const std::string& path) {
    // A path outside `trusted` comes back unchanged, so the final path must equal it exactly and
    // any link along it fails the check. Inside it, links in `trusted` itself are allowed:
    // "C:\Users\me" resolving to "D:\P\me" turns "C:\Users\me/VirtualStore\x" into
    // "D:\P\me\VirtualStore\x". A folder that cannot be opened or resolved gives the empty string,
    // which PlainFileAt rejects.
    if (trusted.empty() || path.size() <= trusted.size() || !SamePath(path.substr(0, trusted.size()), trusted) ||
        (path[trusted.size()] != '\\' && path[trusted.size()] != '/'))
        return path;
    const HANDLE folder = CreateFileA(trusted.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return std::string();
    std::string resolved = FinalPath(folder);
    CloseHandle(folder);
    if (resolved.empty()) return std::string();
    std::string rest = path.substr(trusted.size());
    for (char& c : rest)
        if (c == '/') c = '\\';
    return resolved + rest;
}

// Owns the handle and closes it when destroyed; Writable is false when Open fell back to read
// access, and every write then reports Denied.
class Win32HeldFile : public HeldFile {
public:
    Win32HeldFile(HANDLE h, bool writable) : Handle(h), Writable(writable) {}
    ~Win32HeldFile() override { CloseHandle(Handle); }
    Win32HeldFile(const Win32HeldFile&) = delete;
    Win32HeldFile& operator=(const Win32HeldFile&) = delete;

    std::optional<std::string> ReadAll() override {
        LARGE_INTEGER size{}, start{};
        // The handle's position is shared by reads and writes, so each read first moves it to the
        // beginning; a file over kMostBytes is refused before any memory is allocated.
        if (!GetFileSizeEx(Handle, &size) || size.QuadPart > kMostBytes || !SetFilePointerEx(Handle, start, nullptr, FILE_BEGIN))
            return std::nullopt;
        std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
        for (size_t done = 0; done < bytes.size();) {
            DWORD read = 0;
            // ReadFile may return fewer bytes than asked, so the loop goes on until the buffer is
            // full or a read returns nothing.
            if (!::ReadFile(Handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr))
                return std::nullopt;
            if (read == 0) {
                bytes.resize(done);  // it shrank meanwhile
                break;
            }
            done += read;
        }
        return bytes;
    }

    WriteResult WriteAll(const std::string& bytes) override {
        if (!Writable) return WriteResult::Denied;
        LARGE_INTEGER start{};
        // The whole content is rewritten from offset 0, and SetEndOfFile then cuts off what
        // remains of a longer old content; a write reporting zero bytes ends the loop as a failure
        // rather than repeating.
        bool done = SetFilePointerEx(Handle, start, nullptr, FILE_BEGIN) != FALSE;
        for (size_t at = 0; done && at < bytes.size();) {
            DWORD written = 0;
            done = WriteFile(Handle, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) &&
                   written > 0;
            at += written;
        }
        if (done && SetEndOfFile(Handle)) return WriteResult::Written;
        // The failed call's last error tells a refusal from other failures; Write relies on Denied
        // alone to start a copy.
        return GetLastError() == ERROR_ACCESS_DENIED ? WriteResult::Denied : WriteResult::Failed;
    }

    void Discard() override {
        // Deleting takes a handle with the right to; the one held has none,
        // so that other programs' readers, which do not share deleting, may
        // open the file meanwhile.
        const HANDLE deleting = ReOpenFile(Handle, DELETE, kShareAll, FILE_FLAG_OPEN_REPARSE_POINT);
        if (deleting == INVALID_HANDLE_VALUE) return;
        // The handle was opened on the entry itself rather than a link's target; the delete
        // disposition removes it once the last handle closes, and any failure leaves the file in
        // place.
        FILE_DISPOSITION_INFO gone{TRUE};
        SetFileInformationByHandle(deleting, FileDispositionInfo, &gone, sizeof gone);
        CloseHandle(deleting);
    }

private:
    HANDLE Handle;
    bool Writable;
};

// Whether the open file `h` is a plain file with one name, at `expected`.
bool PlainFileAt(HANDLE h, const std::string& expected) {
    // Rejects folders, links and junctions (reparse points), files with a second name (hard
    // links), and files whose resolved path differs from expected, which catches a linked folder
    // on the way. An empty expected never passes.
    BY_HANDLE_FILE_INFORMATION info{};
    return !expected.empty() && GetFileInformationByHandle(h, &info) &&
           !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
           info.nNumberOfLinks == 1 && SamePath(FinalPath(h), expected);
}

bool MakeFoldersOf(const std::string& path) {
    // Every folder on the way, from the first below the drive or share.
    for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos; at = path.find_first_of("\\/", at + 1)) {
        // Each prefix ending before a separator is made in turn, past the first three characters.
        // "C:\a\b\f.ini" makes "C:\a" then "C:\a\b", never the file name itself.
        const std::string folder = path.substr(0, at);
        // A prefix that cannot be made is accepted only if it is already a folder; a file standing
        // there fails the whole call.
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            const DWORD attributes = GetFileAttributesA(folder.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        }
    }
    return true;
}

}  // namespace

// The exists flag is true for anything but not-found, including a refusal to open and a thing
// found but rejected below, so the caller never creates over it. A copy that refuses writing is
// still opened for reading and served read-only.
std::unique_ptr<HeldFile> PlatformFileOps::Open(const std::string& path, bool forWriting, bool& exists) {
    // A link at the place is opened itself, not what it points to.
    const auto open = [&](DWORD access) {
        return CreateFileA(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    bool writable = forWriting;
    HANDLE h = open(forWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE && forWriting && GetLastError() == ERROR_ACCESS_DENIED) {
        writable = false;
        h = open(GENERIC_READ);
    }
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        exists = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    exists = true;
    if (!PlainFileAt(h, ExpectedPlace(TrustedFolder, path))) {
        CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<Win32HeldFile>(h, writable);
}

// CREATE_NEW fails when anything, a link included, is already at the place. A file that then fails
// the place check was made through a linked folder and is deleted again.
std::unique_ptr<HeldFile> PlatformFileOps::Create(const std::string& path) {
    if (!MakeFoldersOf(path)) return nullptr;
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    auto file = std::make_unique<Win32HeldFile>(h, true);
    if (!PlainFileAt(h, ExpectedPlace(TrustedFolder, path))) {
        file->Discard();  // made through a linked folder: it goes again
        return nullptr;
    }
    return file;
}

bool PlatformFileOps::ReadFile(const std::string& path, std::optional<std::string>& bytes) {
    // The original is opened following links and without delete sharing. A missing file or folder
    // counts as success with no bytes; any other failure, including a failed read, returns false.
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        bytes.reset();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    Win32HeldFile file(h, false);
    bytes = file.ReadAll();
    return bytes.has_value();
}

#else

namespace {

// The full path of `path` with every link resolved; empty on failure.
std::string Resolved(const std::string& path) {
    // realpath resolves every link and relative part; a path that does not exist gives the empty
    // string.
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string ExpectedPlace(const std::string& trusted, const std::string& path) {
    // As on Windows, but the prefix must match exactly, case included, and only "/" separates.
    if (trusted.empty() || path.size() <= trusted.size() || path.compare(0, trusted.size(), trusted) != 0 ||
        path[trusted.size()] != '/')
        return path;
    const std::string resolved = Resolved(trusted);
    return resolved.empty() ? std::string() : resolved + path.substr(trusted.size());
}

class PosixHeldFile : public HeldFile {
public:
    // The path is kept because unlinking needs a name; the descriptor alone cannot remove the
    // file.
    PosixHeldFile(int fd, bool writable, std::string path) : Fd(fd), Writable(writable), Path(std::move(path)) {}
    ~PosixHeldFile() override { close(Fd); }
    PosixHeldFile(const PosixHeldFile&) = delete;
    PosixHeldFile& operator=(const PosixHeldFile&) = delete;

    std::optional<std::string> ReadAll() override {
        struct stat s {};
        // The size limit is checked once up front; reading then goes from offset 0 with pread, so
        // the descriptor's position is never used.
        if (fstat(Fd, &s) != 0 || s.st_size > kMostBytes) return std::nullopt;
        std::string bytes;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = pread(Fd, buffer, sizeof buffer, at);
            if (n < 0) return std::nullopt;
            if (n == 0) return bytes;
            bytes.append(buffer, static_cast<size_t>(n));
            at += n;
        }
    }

    WriteResult WriteAll(const std::string& bytes) override {
        if (!Writable) return WriteResult::Denied;
        for (size_t at = 0; at < bytes.size();) {
            // Writing at absolute offsets leaves the descriptor's position alone; ftruncate below
            // then drops any tail of a longer old content.
            const ssize_t n = pwrite(Fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
            // errno tells a refusal from other failures, as the Windows side does with its last
            // error.
            if (n <= 0) return errno == EACCES || errno == EPERM ? WriteResult::Denied : WriteResult::Failed;
            at += static_cast<size_t>(n);
        }
        return ftruncate(Fd, static_cast<off_t>(bytes.size())) == 0 ? WriteResult::Written : WriteResult::Failed;
    }

    // Removes the name the file was opened by; the open descriptor stays usable until it is
    // closed.
    void Discard() override { unlink(Path.c_str()); }

private:
    int Fd;
    bool Writable;
    std::string Path;
};

// Whether the open file is a plain file with one name, at `expected`.
bool PlainFileAt(int fd, const std::string& expected) {
    struct stat s {};
    // Only a regular file with exactly one link passes this step; the open descriptor's resolved
    // path is then read from /proc/self/fd and compared byte for byte with expected.
    if (expected.empty() || fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || s.st_nlink != 1) return false;
    char buffer[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer);
    return n > 0 && std::string(buffer, static_cast<size_t>(n)) == expected;
}

}  // namespace

std::unique_ptr<HeldFile> PlatformFileOps::Open(const std::string& path, bool forWriting, bool& exists) {
    bool writable = forWriting;
    // O_NOFOLLOW makes opening fail when the last part of the path is a symbolic link; that error
    // is neither ENOENT nor ENOTDIR, so exists comes back true.
    int fd = open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && forWriting && (errno == EACCES || errno == EPERM)) {
        writable = false;
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        exists = errno != ENOENT && errno != ENOTDIR;
        return nullptr;
    }
    exists = true;
    if (!PlainFileAt(fd, ExpectedPlace(TrustedFolder, path))) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<PosixHeldFile>(fd, writable, path);
}

std::unique_ptr<HeldFile> PlatformFileOps::Create(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // O_EXCL with O_NOFOLLOW fails when anything, even a dangling symbolic link, is already there;
    // an error making the folders shows up here as a failed open.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<PosixHeldFile>(fd, true, path);
    if (!PlainFileAt(fd, ExpectedPlace(TrustedFolder, path))) {
        file->Discard();
        return nullptr;
    }
    return file;
}

bool PlatformFileOps::ReadFile(const std::string& path, std::optional<std::string>& bytes) {
    bytes.reset();
    // The original is opened following links; a missing file or folder is success with no bytes,
    // and other failures return false.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    PosixHeldFile file(fd, false, path);
    bytes = file.ReadAll();
    return bytes.has_value();
}

#endif

}  // namespace vireska
