// The installer's files: each appears whole at its place or not at all, and a
// set of them is replaced together or not at all.
#pragma once
#include <windows.h>

#include "own_image.h"
#include "text.h"

namespace vireska {

// One file to be put in place: `Bytes` go to `Target`.
struct Replacement {
    const wchar_t* Target = nullptr;
    Bytes Content;
    wchar_t* Fresh = nullptr;  // the new file, under a temporary name beside the target
    wchar_t* Old = nullptr;    // the file that stood there, set aside under a temporary name
    bool Placed = false;       // Fresh has become Target
};

// Whether the file at `path` holds exactly `content`.
bool Holds(const wchar_t* path, Bytes content);

// Writes each file's content beside its target under a temporary name,
// flushed and read back. False, the problem noted, when one fails; then no
// temporary file is left.
bool WriteFresh(Replacement* files, int count, Problems& problems);

// Puts each fresh file in place of its target, the earlier file set aside
// under a temporary name, then reads every target back. False, the problem noted,
// when a step fails or a target does not hold its content: then every
// target is put back as it was (and a target that cannot be is noted too).
bool ReplaceAll(Replacement* files, int count, Problems& problems);

// The set-aside files of a replacement that succeeded, or the fresh ones of
// one that failed, go: at once, or when Windows restarts where a running
// program still holds one. (An earlier file that could not be put back is
// left where the problems say.)
void RemoveLeftovers(Replacement* files, int count);

// What an earlier run, killed in its work, left beside `target` under a
// temporary name goes: at once, or when Windows restarts where a running
// program still holds it (a program file set aside).
void RemoveStaleTemporaries(const wchar_t* target);

enum class Gone { Now, AtRestart, Not };

// Deletes a file, and checks that it is gone. One in use (above all a
// running program's) is put aside under another name in its folder and
// deleted when Windows restarts, so that an installation before the restart
// keeps its own files.
Gone RemoveFile(const wchar_t* path, DWORD& error);

}  // namespace vireska
