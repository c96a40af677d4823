/*
 * Reads what Windows does about screen savers for the signed-in user and turns it into the
 * dialog's status line and choice. ReadWindowsSaverSettings takes the user's own settings from
 * SystemParametersInfo and "Control Panel\Desktop", then lets each policy value that is present
 * override them and marks which did. StartsVireska, StatusLine and MayChooseVireska judge only
 * that snapshot, so a change needs a fresh read. OpenScreenSaverSettingsWith starts the system's
 * dialog with the installed file chosen.
 */
#include "screen_saver_status.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "registry_text.h"
#include "saver_choice_name.h"
#include "screen_saver_policy.h"

namespace vireska {

namespace {

#ifndef SPI_GETSCREENSAVESECURE
#define SPI_GETSCREENSAVESECURE 0x0076
#endif

// A text value of `key`, in the system's ANSI code page; nothing where
// there is none, or one longer than any path Windows takes.
std::optional<std::string> TextValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return std::nullopt;
    // On the heap: kChoiceCapacity wide characters are 64 KiB.
    const auto wide = std::make_unique<wchar_t[]>(kChoiceCapacity);
    const RegistryText read = ReadRegistryText(k, name, wide.get(), kChoiceCapacity);
    RegCloseKey(k);
    // With length -1 the first call only measures, counting the NUL: "600" gives 4.
    const int size = read == RegistryText::Read
                         ? WideCharToMultiByte(CP_ACP, 0, wide.get(), -1, nullptr, 0, nullptr, nullptr)
                         : 0;
    // Zero also where the read failed or the text cannot be converted.
    if (size <= 0) return std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    // The second call must fill exactly the measured size, else nothing.
    if (WideCharToMultiByte(CP_ACP, 0, wide.get(), -1, text.data(), size, nullptr, nullptr) != size)
        return std::nullopt;
    text.pop_back();  // the NUL
    return text;
}

// A whole number of a policy's text value ("600"); nothing where it is none.
std::optional<unsigned> Number(const std::optional<std::string>& text) {
    // Nine digits at most keep 999999999 within 32 bits; an empty or longer text is no number.
    if (!text || text->empty() || text->size() > 9) return std::nullopt;
    unsigned n = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        // "600" builds 6, 60, 600; any sign or blank makes it none.
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

// The file name that a choice names (see saver_choice_name.h).
std::string FileNameOf(const std::string& choice) {
    // The same rule NamesVireska uses, so the line shows the name that was judged.
    const ChosenName<char> name = ChosenFileName(choice.data(), choice.data() + choice.size());
    return std::string(name.Begin, name.End);
}

}  // namespace

WindowsSaverSettings ReadWindowsSaverSettings() {
    WindowsSaverSettings s;
    BOOL active = FALSE, secure = FALSE;
    UINT timeout = 0;
    // Where a call fails its value keeps FALSE or 0.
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
    // The choice counts whenever the policy holds a text, whatever it names.
    if (const auto saver = TextValue(HKEY_CURRENT_USER, kSaverPolicyKey, kSaverChoiceValue))
        s.Saver = *saver, s.SaverByPolicy = true;
    // Secure follows a policy too but records no flag, which StatusLine and MayChooseVireska do
    // not ask for.
    if (const auto locks = Number(TextValue(HKEY_CURRENT_USER, kSaverPolicyKey, kSaverSecureValue))) s.Secure = *locks != 0;
    return s;
}

bool StartsVireska(const WindowsSaverSettings& s) {
    // A zero timeout starts nothing even when active.
    return s.Active && s.TimeoutSeconds > 0 && NamesVireska(s.Saver.data(), s.Saver.data() + s.Saver.size());
}

std::string StatusLine(const WindowsSaverSettings& s) {
    const auto byPolicy = [](bool policy) { return std::string(policy ? " (set by your organisation)." : "."); };
    // The reported flag follows the cause: inactive first, else the zero timeout.
    if (!s.Active || s.TimeoutSeconds == 0)
        return "Windows starts no screen saver" + byPolicy(!s.Active ? s.ActiveByPolicy : s.TimeoutByPolicy);
    const std::string name = FileNameOf(s.Saver);
    // A choice such as "C:\Windows\System32\" leaves an empty name.
    if (name.empty()) return "Windows starts no screen saver" + byPolicy(s.SaverByPolicy);
    if (!StartsVireska(s))
        return "Windows starts another screen saver: " + name + byPolicy(s.SaverByPolicy || s.ActiveByPolicy);
    const unsigned t = s.TimeoutSeconds;
    // 600 reads "10 minutes", 60 "1 minute", 90 "90 seconds", 1 "1 second".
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
    // "C:\Windows\System32\vireska.scr" splits into that folder and "vireska.scr"; without a
    // separator the folder stays empty and the child starts in this process's current directory.
    const std::string folder = slash == std::string::npos ? std::string() : saver.substr(0, slash);
    const std::string name = saver.substr(slash == std::string::npos ? 0 : slash + 1);
    char system[MAX_PATH];
    // The length excludes the NUL; MAX_PATH or more means the path did not fit.
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    std::string command = "\"" + std::string(system) + "\\rundll32.exe\" desk.cpl,InstallScreenSaver " + name;
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    // CreateProcess takes a writable command line, hence data() of a local string.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &start, &process))
        return false;
    // Neither handle is needed: true means the dialog was started, not waited for.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace vireska
