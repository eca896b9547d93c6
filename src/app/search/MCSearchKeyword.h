// The search box's text turned into the keyword that is searched, and the
// keyword marked in a book title for the framework's tagged-text drawer.
#pragma once

#include <optional>
#include <string>

namespace Korvane {

// Trims blanks ( \r\t\n), then "《", then "》" at both ends and keeps the
// part before the first "+". Nothing to search (empty, or one of the box's
// placeholder texts) gives no keyword.
std::optional<std::wstring> CleanSearchKeyword(const std::wstring& text,
                                               const std::wstring& titlePlaceholder,
                                               const std::wstring& authorPlaceholder);

// Text shown as it stands by the tagged-text drawer: its tag characters
// ({ } < >) are written in their literal forms.
std::wstring EscapeTaggedText(const std::wstring& text);

// The title as tagged text, the first match of the keyword (ignoring letter
// case) in red. The keyword is shown as typed; the rest of the title as it
// stands, so markup in a title shows as text.
std::wstring HighlightKeyword(const std::wstring& title, const std::wstring& keyword);

}  // namespace Korvane
