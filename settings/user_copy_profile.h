// The settings file for a user who may not write the Windows directory. The
// system keeps such a user's copy of a protected file in a per-user store
// (%LOCALAPPDATA%\VirtualStore, then the file's path without its drive) and
// does so by itself for 32-bit programs without a requested execution level;
// this profile gives every build the same rules:
// - while the per-user copy exists, every read and every write goes to it;
// - a write that the file refuses as access denied copies the file (if there
//   is one) to the per-user place and goes there;
// - only when that fails too does the write fail.
// The store belongs to the user, so whatever stands at the copy's place is
// the user's to choose: it is opened once, without following a link, and used
// only when it is a plain file with one name at exactly that place (not a
// link to another file, nor reached through a linked folder); it is then read
// once and written through the handle it was checked by. A copy that fails
// the check counts as missing and is never written. A process with more than
// a standard user's rights has no store at all (see OpenSettingsFile).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "profile.h"

namespace vireska {

// A file opened once and checked, read and written through its handle until
// it is closed.
class HeldFile {
public:
    virtual ~HeldFile() = default;
    // The whole file; nothing when it cannot be read.
    virtual std::optional<std::string> ReadAll() = 0;
    // Makes `bytes` the whole file.
    virtual WriteResult WriteAll(const std::string& bytes) = 0;
    // Deletes the file once it is closed.
    virtual void Discard() = 0;
};

// The file operations that the per-user copy needs from the platform.
class FileOps {
public:
    virtual ~FileOps() = default;
    // The file at `path`, opened for reading (and writing, where allowed, with
    // `forWriting`) without following a link at its place, and checked to be
    // a plain file with one name, at that place. `exists` says whether
    // anything stands there at all; nullptr when the file is missing or fails
    // the check.
    virtual std::unique_ptr<HeldFile> Open(const std::string& path, bool forWriting, bool& exists) = 0;
    // A new file at `path` (its folders made first) for reading and writing,
    // checked likewise; nullptr when anything stands there already, or on failure.
    virtual std::unique_ptr<HeldFile> Create(const std::string& path) = 0;
    // The whole of the file at `path` (nothing when there is none); false
    // when it is there but cannot be read.
    virtual bool ReadFile(const std::string& path, std::optional<std::string>& bytes) = 0;
};

// `path` in the per-user store `storeRoot`: the root, then the path without
// its drive ("C:\windows\vireska.ini" gives "<root>\windows\vireska.ini").
std::string UserCopyPath(const std::string& storeRoot, const std::string& path);

class UserCopyProfile : public Profile {
public:
    // With an empty store root there is no per-user copy: `base` alone serves.
    // The copy is opened for writing only `forWriting`.
    UserCopyProfile(Profile& base, FileOps& files, std::string storeRoot, bool forWriting = true)
        : Base(base), Files(files), StoreRoot(std::move(storeRoot)), ForWriting(forWriting) {}
    std::string ReadString(const std::string& path, const std::string& section, const std::string& key,
                           const std::string& def) override;
    WriteResult Write(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) override;

private:
    // The per-user copy of `path`, opened and read at the first call for that
    // path; nullptr while there is none that may be used.
    HeldFile* Copy(const std::string& path);
    // Makes `bytes` the held copy's contents.
    WriteResult WriteHeld(std::string bytes);

    Profile& Base;
    FileOps& Files;
    std::string StoreRoot;
    bool ForWriting;
    bool Looked = false;
    std::string LookedFor;             // the path whose copy was looked for
    bool CopyTaken = false;            // something stands at the copy's place (usable or not)
    std::unique_ptr<HeldFile> Held;    // the copy in use
    std::string HeldBytes;             // its contents, as read and as written since
};

// The platform's file operations: Win32 in the Windows build, POSIX elsewhere.
// A file counts as at its place when its full path, every link resolved,
// is `trustedFolder`'s own (resolved) path followed by the rest of the path
// asked for: links inside `trustedFolder` make a file count as elsewhere.
class PlatformFileOps : public FileOps {
public:
    explicit PlatformFileOps(std::string trustedFolder) : TrustedFolder(std::move(trustedFolder)) {}
    std::unique_ptr<HeldFile> Open(const std::string& path, bool forWriting, bool& exists) override;
    std::unique_ptr<HeldFile> Create(const std::string& path) override;
    bool ReadFile(const std::string& path, std::optional<std::string>& bytes) override;

private:
    std::string TrustedFolder;
};

}  // namespace vireska
