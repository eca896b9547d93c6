// JSON text from the service may carry a "\uD800"-style escape of half a
// surrogate pair with no other half. The JSON reader refuses the whole text
// for it, which would lose every entry beside the broken one; such an escape
// reads as U+FFFD instead.
#pragma once

#include <string>
#include <string_view>

namespace Korvane {

// The text with every escape of an unpaired surrogate (a high one not
// followed by the escape of a low one, or a low one not after a high one)
// written as "\ufffd". Paired escapes, other escapes and the bytes between
// them stay as they are.
std::string MendLoneSurrogateEscapes(std::string_view json);

}  // namespace Korvane
