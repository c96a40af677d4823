#include "switches.h"

namespace vireska {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text from `begin` to `end`, its quotes left out, is "/" or "-"
// and then `name` (lower case), in any case.
bool IsSwitch(const char* begin, const char* end, const char* name) {
    bool marked = false;
    for (const char* p = begin; p != end; ++p) {
        if (*p == '"') continue;
        if (!marked) {
            if (*p != '/' && *p != '-') return false;
            marked = true;
        } else if (!*name || Lower(*p) != *name++) {
            return false;
        }
    }
    return marked && !*name;
}

}  // namespace

InstallerSwitches ReadInstallerSwitches(const char* commandLine) {
    const char* p = commandLine;
    while (IsBlank(*p)) ++p;
    // The program's path ends at its closing quote, or unquoted at the first blank.
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p) ++p;
    } else {
        while (*p && !IsBlank(*p)) ++p;
    }
    InstallerSwitches read;
    bool uninstall = false, usage = false, unknown = false;
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (!*p) break;
        // One argument: up to a blank outside quotes.
        const char* begin = p;
        for (bool quoted = false; *p && (quoted || !IsBlank(*p)); ++p)
            if (*p == '"') quoted = !quoted;
        if (IsSwitch(begin, p, "s"))
            read.Silent = true;
        else if (IsSwitch(begin, p, "uninstall"))
            uninstall = true;
        else if (IsSwitch(begin, p, "?"))
            usage = true;
        else
            unknown = true;
    }
    read.Task = unknown     ? InstallerTask::UnknownSwitch
                : usage     ? InstallerTask::ShowUsage
                : uninstall ? InstallerTask::Uninstall
                            : InstallerTask::Install;
    return read;
}

}  // namespace vireska
