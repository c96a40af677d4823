// Which token a program that the installer starts for a user may get: only
// one of that user's as the user's desktop has it (the shell's), never one
// with an administrator's rights, a sandbox's, another user's or another
// session's, and never the installer's own. A pure decision over what the
// token says, so that a table can hold it; the tokens themselves are found
// in users.cpp.
#pragma once
#include "elevation.h"

namespace vireska {

// What is known of a token offered for starting a program as a user.
struct TokenCandidate {
    TokenFacts Facts;
    bool SameUser = false;      // its user is the one the program is for
    bool SameSession = false;   // its session is the one the program is for
    bool Installer = false;     // it is the installer's own process's
    bool LinkedUsable = false;  // its linked token can start a program (a primary token, or one that may become one)
};

enum class TokenChoice {
    Use,        // the token as it is
    UseLinked,  // its linked token, once that passes the same check
    Refuse,
};

TokenChoice ChooseToken(const TokenCandidate& candidate);

}  // namespace vireska
