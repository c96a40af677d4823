// What the installer installs comes from memory, never from a path that
// another process could change while it runs: installer.exe starts with
// administrator rights from a downloads folder, which belongs to the user, and
// a program of the user could otherwise put anything there between the start
// and the copies.
// - The saver is carried in the installer's resources, part of the image
//   that runs.
// - The copy of itself that the installer keeps for the removal is its own
//   program file, read once at start while the file is held so that nobody
//   may write, delete or rename it, and checked byte for byte against the
//   image that runs (as the loader laid it out: relocated, its import slots
//   filled in), and linked for the base the build links it for. A
//   certificate table (a signature) at its end, which the loader does not
//   map, is not compared: only its place and size, in the headers, and that
//   it is whole entries and nothing follows it.
#pragma once
#include <windows.h>

namespace vireska {

struct Bytes {
    const BYTE* Data = nullptr;
    DWORD Size = 0;
};

enum class OwnImage {
    Read,         // read and checked
    Unreadable,   // the file could not be opened or read (`error` says why)
    NotTheImage,  // the file is not the image that runs: changed or replaced since the start
};

// Reads and holds the installer's own program file `path` for the rest of the process.
OwnImage ReadOwnImage(const wchar_t* path, Bytes& file, DWORD& error);

// Whether the `size` bytes of `file` are the program file that the loader
// laid out as `module`.
bool IsFileOf(HMODULE module, const BYTE* file, DWORD size);

// The saver in the resources; empty when it is missing.
Bytes CarriedSaver();

}  // namespace vireska
