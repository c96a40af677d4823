// Whether a choice of screen saver (the text of "SCRNSAVE.EXE") names
// vireska.scr: one rule for the dialog, which says whether Windows starts
// Vireska, and the uninstaller, which sets the choices that name the file it
// deletes to none. Templates over the character type and without any
// library, since the installer links none.
#pragma once

namespace vireska {

// Characters of the longest path Windows takes, and its NUL: a longer choice
// names no file.
inline constexpr unsigned kChoiceCapacity = 32768;

template <typename Char>
struct ChosenName {
    const Char* Begin;
    const Char* End;
};

// The file name in the choice [begin, end): what follows its last "\", "/"
// or ":", without the quotes and blanks around it (a choice may be quoted,
// as a command line is).
template <typename Char>
ChosenName<Char> ChosenFileName(const Char* begin, const Char* end) {
    const Char* name = begin;
    for (const Char* p = begin; p != end; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    const auto around = [](Char c) { return c == '"' || c == ' '; };
    while (name != end && around(*name)) ++name;
    while (end != name && around(end[-1])) --end;
    return {name, end};
}

// Whether that name is vireska.scr, its ASCII letters in any case (the
// file system's case rule for them; the name has no other letters).
template <typename Char>
bool NamesVireska(const Char* begin, const Char* end) {
    const ChosenName<Char> name = ChosenFileName(begin, end);
    const Char* p = name.Begin;
    for (const char* want = "vireska.scr"; *want; ++want, ++p) {
        if (p == name.End) return false;
        const Char c = *p >= 'A' && *p <= 'Z' ? static_cast<Char>(*p - 'A' + 'a') : *p;
        if (c != static_cast<Char>(*want)) return false;
    }
    return p == name.End;
}

}  // namespace vireska
