// The search keyword marked in a book title of the search results, for the
// framework's tagged-text drawer. (What a search text
// is cleaned into, the keyword, is the rule both programs share:
// shared/MCSearchKeyword.h.)
#pragma once

#include <string>

#include "ui/controls/TaggedText.h"

namespace Korvane {

// The title as tagged text, the first match of the keyword (ignoring letter
// case) in red. The keyword is shown as typed; the rest of the title as it
// stands, so markup in a title shows as text.
std::wstring HighlightKeyword(const std::wstring& title, const std::wstring& keyword);

}  // namespace Korvane
