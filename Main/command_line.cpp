/*
 * Splits a command line into arguments and reads the start role from them. SplitArguments collects
 * words through NextWord until it returns null, then drops the program name. ReadRole picks the
 * role from the first argument and, for password change and preview, reads a window handle from
 * the second with HandleArgument.
 */
#include "command_line.h"

#include "role_switch.h"

namespace vireska {

std::vector<std::string> SplitArguments(const std::string& commandLine) {
    std::vector<std::string> words;
    const char* const end = commandLine.data() + commandLine.size();
    std::string word;
    const auto add = [&word](char c) { word += c; };
    // The first word is the program name.
    for (const char* p = NextWord(commandLine.data(), end, add); p; p = NextWord(p, end, add)) {
        words.push_back(word);
        word.clear();
    }
    // An empty command line yields no words, so nothing is erased.
    if (!words.empty()) words.erase(words.begin());
    return words;
}

int32_t HandleArgument(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // A single sign may follow the leading spaces.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Empty text or a sign alone gives 0, and so does any character that isn't a digit of the
    // chosen base.
    if (i >= text.size()) return 0;
    int64_t value = 0;
    if (text[i] == '$') {
        if (++i >= text.size()) return 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return 0;
            value = value * 16 + digit;
            // More than eight hex digits' worth gives 0; the minus is applied in unsigned 32 bits,
            // so -$1 becomes 0xFFFFFFFF, that is -1.
            if (value > 0xFFFFFFFFll) return 0;
        }
        // Eight hexadecimal digits fill 32 bits: $FFFFFFFF is -1.
        const auto bits = static_cast<uint32_t>(value);
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        // 2147483648 is let through so that -2147483648 fits; without a minus, it fails the next
        // check and gives 0.
        if (value > 2147483648ll) return 0;
    }
    if (negative) value = -value;
    if (value > 2147483647ll) return 0;
    return static_cast<int32_t>(value);
}

StartRole ReadRole(const std::vector<std::string>& args) {
    StartRole role;
    // With no arguments the switch is read from a null, zero-length text; otherwise the first
    // argument is the switch, and whether a second one follows is passed along.
    const RoleSwitch sw = args.empty() ? ReadRoleSwitch<char>(nullptr, 0, false)
                                       : ReadRoleSwitch(args[0].data(), args[0].size(), args.size() >= 2);
    switch (sw) {
    case RoleSwitch::Settings:
        // Settings keeps StartRole's defaults.
        break;
    case RoleSwitch::SettingsOwned:
        role.Mode = RunMode::SettingsOwned;
        role.TakesCaller = true;
        break;
    case RoleSwitch::PasswordChange:
        role.Mode = RunMode::PasswordChange;
        role.ParentWindow = HandleArgument(args[1]);
        break;
    case RoleSwitch::Preview:
        role.Mode = RunMode::Hosted;
        role.ParentWindow = HandleArgument(args[1]);
        break;
    case RoleSwitch::Wallpaper:
        role.Mode = RunMode::Hosted;
        role.OnDesktop = true;
        break;
    case RoleSwitch::FullScreen:
        role.Mode = RunMode::FullScreen;
        role.TakesCaller = true;
        break;
    }
    return role;
}

}  // namespace vireska
