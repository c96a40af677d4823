/*
 * Builds the system directory path plus the library name and loads it from there, leaving Module
 * null when anything fails.
 */
#include "system_library.h"

namespace vireska {

SystemLibrary::SystemLibrary(const char* name) {
    char path[MAX_PATH + 1];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    if (path[n - 1] != '\\') path[n++] = '\\';
    for (const char* c = name; *c; ++c) {
        if (n >= MAX_PATH) return;
        path[n++] = *c;
    }
    path[n] = '\0';
    Module = LoadLibraryA(path);
}

SystemLibrary::~SystemLibrary() {
    if (Module) FreeLibrary(Module);
}

}  // namespace vireska
