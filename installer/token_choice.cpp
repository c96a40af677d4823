#include "token_choice.h"

namespace vireska {

TokenChoice ChooseToken(const TokenCandidate& c) {
    const TokenFacts& f = c.Facts;
    if (!f.Known || !c.SameUser || !c.SameSession || c.Installer || f.AppContainer) return TokenChoice::Refuse;
    // An administrator's full token: the desktop runs with the limited one linked to it.
    if (f.Type == TokenElevationTypeFull) return c.LinkedUsable ? TokenChoice::UseLinked : TokenChoice::Refuse;
    // Medium integrity is a user's desktop; below it a sandbox's, from high on an administrator's.
    const bool plain = f.Type == TokenElevationTypeLimited || f.Type == TokenElevationTypeDefault;
    if (!plain || MoreThanStandardUser(f) || f.Integrity < SECURITY_MANDATORY_MEDIUM_RID) return TokenChoice::Refuse;
    return TokenChoice::Use;
}

}  // namespace vireska
