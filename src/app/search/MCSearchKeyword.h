// The keyword marked in a book title for the framework's tagged-text drawer
// (the keyword itself is cleaned by the rule both programs share).
#pragma once

#include <string>

#include "shared/MCSearchKeyword.h"

namespace Korvane {

// Text shown as it stands by the tagged-text drawer: its tag characters
// ({ } < >) are written in their literal forms.
std::wstring EscapeTaggedText(const std::wstring& text);

// The title as tagged text, the first match of the keyword (ignoring letter
// case) in red. The keyword is shown as typed; the rest of the title as it
// stands, so markup in a title shows as text.
std::wstring HighlightKeyword(const std::wstring& title, const std::wstring& keyword);

}  // namespace Korvane
