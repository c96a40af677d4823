// The installer: puts the saver it carries into the system directory as
// vireska.scr and vireska.exe, keeps a copy of itself in Program Files and
// enters that copy in Apps & Features, which starts it with /uninstall to
// remove everything again (but the user's settings).
//
//   installer.exe                  asks once, installs, opens the screen saver settings
//   installer.exe /S               installs without a question and without the settings
//   installer.exe /uninstall [/S]  removes, asking once (or, with /S, not at all)
//   installer.exe /?               shows these switches
//
// Whatever fails is reported (a message box naming the file and the system's
// reason; with /S none at all) and ends with an exit code of its own, never
// 0. The 32-bit installer started on 64-bit Windows changes nothing: its
// copies would land in the 32-bit system directory, where the display
// settings do not look; its one message box sends the user to the 64-bit
// package.
//
// It calls the platform and nothing else: no C or C++ runtime is linked in,
// and the system calls InstallerMain directly.
#include <windows.h>

#include "flows.h"
#include "switches.h"
#include "text.h"
#include "texts.h"

namespace vireska {

namespace {

// True for a 32-bit program on 64-bit Windows.
bool Under64BitWindows() {
#ifdef _WIN64
    return false;
#else
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

bool IsAdministrator() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
    FreeSid(administrators);
    return member;
}

// The switches, then "Exit codes: " and each code with its name.
const wchar_t* UsageText() {
    wchar_t* text = Joined({kUsage, L"Exit codes: "});
    for (const ExitCodeName& e : kExitCodes)
        text = Joined({text, &e == kExitCodes ? L"" : L", ", Decimal(e.Code), L" ", e.Name});
    return Joined({text, L"."});
}

UINT Run() {
    const InstallerSwitches switches = ReadInstallerSwitches(GetCommandLineA());
    const bool silent = switches.Silent;
    if (switches.Task == InstallerTask::ShowUsage || switches.Task == InstallerTask::UnknownSwitch) {
        const bool asked = switches.Task == InstallerTask::ShowUsage;
        Tell(silent, UsageText(), asked ? MB_ICONINFORMATION : MB_ICONWARNING);
        return asked ? kDone : kUnknownSwitch;
    }
    if (Under64BitWindows()) {
        Tell(silent, kUse64BitPackage, MB_ICONINFORMATION, kCaption);
        return kWrongWindows;
    }
    if (!IsAdministrator()) {
        Tell(silent, kNeedsAdministrator, MB_ICONERROR);
        return kNotAdministrator;
    }
    Places places;
    if (!FindPlaces(places)) {
        Tell(silent, kNoSystemFolders, MB_ICONERROR);
        return kFileFailed;
    }
    if (switches.Task == InstallerTask::Uninstall) return Uninstall(silent, places);
    Bytes installer;
    DWORD error = 0;
    switch (ReadOwnImage(places.Own, installer, error)) {
    case OwnImage::Read:
        return Install(silent, places, installer);
    case OwnImage::Unreadable:
        Tell(silent, Joined({kNotInstalled, L"\r\n", places.Own, L": ", Reason(error)}), MB_ICONERROR);
        return kFileFailed;
    case OwnImage::NotTheImage:
        break;
    }
    Tell(silent, kChangedSinceStart, MB_ICONERROR);
    return kFileFailed;
}

}  // namespace

}  // namespace vireska

extern "C" void InstallerMain() {
    // Libraries from the system directory only: the installer runs with
    // administrator rights from a downloads folder, where anyone may have
    // left a DLL of a system library's name.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    ExitProcess(vireska::Run());
}
