// What of a page's mail or telephone address goes to the desktop's program
// for it: never a parameter that names a local file, which a mail program
// would attach to the message it opens.
#pragma once

#include <string>

namespace Korvane::platform {

// The address's parameters are the parts after its first "?", separated by
// "&" or ";" (mail programs split at either). A parameter is dropped when
//  - its name, percent-decoded, without leading blanks and compared without
//    case, begins with "attach" (attach, attachment, attachments: the names
//    under which mail programs take files to send), or
//  - its value, percent-decoded over and over until it no longer changes,
//    without leading blanks and quotes, begins with "/" or "~" (a path) or,
//    compared without case, "file:" (a file's address), whatever its name.
// The other parameters stay as written, in their order; when none is left the
// "?" goes too. An address that drops nothing comes back unchanged.
std::string WithoutLocalFileParameters(const std::string& uri);

}  // namespace Korvane::platform
