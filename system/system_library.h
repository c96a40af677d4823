// A library of the system, loaded by its full path in the system directory
// (never found in the program's folder or the current one, where anybody
// might have put a library of that name) and freed when its owner goes. It
// calls the platform and nothing else (no runtime), so that any part of the
// program may use it.
#pragma once
#include <windows.h>

namespace vireska {

class SystemLibrary {
public:
    // `name` is the library's file name, such as "winmm.dll".
    explicit SystemLibrary(const char* name);
    ~SystemLibrary();
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // Whether the library was loaded.
    explicit operator bool() const { return Module != nullptr; }
    // The library's function `name` as a pointer of type Fn, or nullptr.
    template <typename Fn>
    Fn Entry(const char* name) const {
        return Module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(Module, name))) : nullptr;
    }

private:
    HMODULE Module = nullptr;
};

}  // namespace vireska
