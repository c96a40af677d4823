#include "screen_saver_status.h"

#include <windows.h>

#include <cstring>
#include <optional>

#include "screen_saver_policy.h"

namespace vireska {

namespace {

#ifndef SPI_GETSCREENSAVESECURE
#define SPI_GETSCREENSAVESECURE 0x0076
#endif

// A text value of `key` (names as the system's ANSI code page has them);
// nothing where there is none.
std::optional<std::string> TextValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    char keyA[MAX_PATH], nameA[64];
    if (!WideCharToMultiByte(CP_ACP, 0, key, -1, keyA, sizeof keyA, nullptr, nullptr) ||
        !WideCharToMultiByte(CP_ACP, 0, name, -1, nameA, sizeof nameA, nullptr, nullptr))
        return std::nullopt;
    constexpr DWORD kTexts = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD size = 0;
    if (RegGetValueA(root, keyA, nameA, kTexts, nullptr, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::string text(size + 1, '\0');
    size = static_cast<DWORD>(text.size());
    if (RegGetValueA(root, keyA, nameA, kTexts, nullptr, text.data(), &size) != ERROR_SUCCESS) return std::nullopt;
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

// A whole number of a policy's text value ("600"); nothing where it is none.
std::optional<unsigned> Number(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 9) return std::nullopt;
    unsigned n = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

// The file name of a stored path (a choice may hold a folder, quotes or neither).
std::string FileNameOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:") + 1);
    while (!name.empty() && (name.back() == '"' || name.back() == ' ')) name.pop_back();
    while (!name.empty() && (name.front() == '"' || name.front() == ' ')) name.erase(name.begin());
    return name;
}

}  // namespace

WindowsSaverSettings ReadWindowsSaverSettings() {
    WindowsSaverSettings s;
    BOOL active = FALSE, secure = FALSE;
    UINT timeout = 0;
    SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    SystemParametersInfoW(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    if (!SystemParametersInfoW(SPI_GETSCREENSAVESECURE, 0, &secure, 0))
        secure = TextValue(HKEY_CURRENT_USER, kUserDesktopKey, kSaverSecureValue) == std::string("1");
    s.Active = active != FALSE;
    s.TimeoutSeconds = timeout;
    s.Secure = secure != FALSE;
    s.Saver = TextValue(HKEY_CURRENT_USER, kUserDesktopKey, kSaverChoiceValue).value_or("");
    // The policies, where they hold a value, decide instead.
    if (const auto on = Number(TextValue(HKEY_CURRENT_USER, kSaverPolicyKey, kSaverActiveValue)))
        s.Active = *on != 0, s.ActiveByPolicy = true;
    if (const auto seconds = Number(TextValue(HKEY_CURRENT_USER, kSaverPolicyKey, kSaverTimeoutValue)))
        s.TimeoutSeconds = *seconds, s.TimeoutByPolicy = true;
    if (const auto saver = TextValue(HKEY_CURRENT_USER, kSaverPolicyKey, kSaverChoiceValue))
        s.Saver = *saver, s.SaverByPolicy = true;
    if (const auto locks = Number(TextValue(HKEY_CURRENT_USER, kSaverPolicyKey, kSaverSecureValue))) s.Secure = *locks != 0;
    return s;
}

bool StartsVireska(const WindowsSaverSettings& s) {
    return s.Active && s.TimeoutSeconds > 0 && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, FileNameOf(s.Saver).c_str(), -1,
                                                              "vireska.scr", -1) == CSTR_EQUAL;
}

std::string StatusLine(const WindowsSaverSettings& s) {
    const auto byPolicy = [](bool policy) { return std::string(policy ? " (set by your organisation)." : "."); };
    if (!s.Active || s.TimeoutSeconds == 0)
        return "Windows starts no screen saver" + byPolicy(!s.Active ? s.ActiveByPolicy : s.TimeoutByPolicy);
    const std::string name = FileNameOf(s.Saver);
    if (name.empty()) return "Windows starts no screen saver" + byPolicy(s.SaverByPolicy);
    if (!StartsVireska(s))
        return "Windows starts another screen saver: " + name + byPolicy(s.SaverByPolicy || s.ActiveByPolicy);
    const unsigned t = s.TimeoutSeconds;
    const std::string after = t % 60 == 0 ? std::to_string(t / 60) + (t == 60 ? " minute" : " minutes")
                                          : std::to_string(t) + (t == 1 ? " second" : " seconds");
    return "Windows starts Vireska after " + after + " without input" +
           byPolicy(s.ActiveByPolicy || s.TimeoutByPolicy || s.SaverByPolicy) +
           (s.Secure ? " Windows shows the sign-in screen when Vireska ends." : "");
}

bool MayChooseVireska(const WindowsSaverSettings& s) {
    // A policy that names the saver, or turns savers off, leaves the user no choice.
    return !StartsVireska(s) && !s.SaverByPolicy && !(s.ActiveByPolicy && !s.Active);
}

bool OpenScreenSaverSettingsWith(const std::string& saver) {
    // As the installer does: the file's bare name, from its own folder.
    const size_t slash = saver.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : saver.substr(0, slash);
    const std::string name = saver.substr(slash == std::string::npos ? 0 : slash + 1);
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    std::string command = "\"" + std::string(system) + "\\rundll32.exe\" desk.cpl,InstallScreenSaver " + name;
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &start, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace vireska
