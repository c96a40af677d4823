// How a start of the saver is read: its words and the role their first one
// asks for. Templates over the character type and without any library, so
// that the saver's own reading and the installer (which links no runtime and
// reads other processes' wide command lines) follow the same rules.
#pragma once
#include <cstddef>
#include <type_traits>

namespace vireska {

// The next word of a command line at or after `p` (before `end`): words are
// separated by blanks or control characters; double quotes group
// characters, blanks included, and are removed. Each of its characters goes
// to `add`; the position after it is returned, or nullptr when no word is left.
template <typename Char, typename Add>
const Char* NextWord(const Char* p, const Char* end, Add add) {
    const auto separator = [](Char c) { return static_cast<std::make_unsigned_t<Char>>(c) <= ' '; };
    while (p != end && separator(*p)) ++p;
    if (p == end) return nullptr;
    for (bool quoted = false; p != end && (quoted || !separator(*p)); ++p) {
        if (*p == '"')
            quoted = !quoted;
        else
            add(*p);
    }
    return p;
}

enum class RoleSwitch {
    Settings,        // no argument: the dialog, no owner
    SettingsOwned,   // "/c" and anything whose switch starts with C
    FullScreen,      // "/s" and anything not listed here
    Preview,         // "/p" and a window
    Wallpaper,       // "-r"
    PasswordChange,  // "/a" and a window
};

// The role of the first argument `first` (its `length` characters, quotes
// removed; nullptr when there is no argument) when a second one follows or
// not: its switch is the word without its first character, whatever that
// is, with a to z in any case.
template <typename Char>
RoleSwitch ReadRoleSwitch(const Char* first, size_t length, bool secondFollows) {
    if (!first) return RoleSwitch::Settings;
    const Char* sw = first + 1;
    const size_t n = length > 1 ? length - 1 : 0;
    const auto is = [&](char letter) { return sw[0] == letter || sw[0] == letter - 'A' + 'a'; };
    if (n >= 1 && is('C')) return RoleSwitch::SettingsOwned;
    if (n == 1 && is('A') && secondFollows) return RoleSwitch::PasswordChange;
    if (n == 1 && is('P') && secondFollows) return RoleSwitch::Preview;
    if (n == 1 && is('R')) return RoleSwitch::Wallpaper;
    return RoleSwitch::FullScreen;
}

}  // namespace vireska
