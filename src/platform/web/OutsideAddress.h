// What of a page's mail or telephone address goes to the desktop's program
// for it: only the parts such a link needs, so that no parameter a mail
// program would act on (a file to attach, however it is named or hidden)
// ever reaches it.
#pragma once

#include <string>

namespace Korvane::platform {

// The address is rebuilt from what it keeps, each part percent-decoded once
// and encoded again, so that every "?", "&", ";", "=" and "%" left in it is
// one it means:
//  - mailto: keeps its recipients (the text before the first "?", cut at a
//    "?" that decoding shows) and of its parameters (after that "?",
//    separated by "&" or ";", as mail programs split at either) only those
//    named to, cc, bcc, subject or body (the name decoded, compared without
//    case, written in lower case), in their order, each with its value; a
//    parameter without "=" goes, and the "?" goes when none is left.
//  - tel: keeps the number and its own ";" parameters, and nothing from a
//    "?" on (decoded or not).
// Any other address comes back unchanged.
std::string CleanDesktopAddress(const std::string& uri);

}  // namespace Korvane::platform
