// The search keyword of both programs: the reader hands a book to the main
// program's search as "name+author", and the main program cleans whatever
// reaches its search box (typed, handed over or given at start) into the
// keyword it searches for.
#pragma once

#include <optional>
#include <string>

namespace Korvane {

// The blanks trimmed around search texts.
inline constexpr const wchar_t* kSearchBlanks = L" \r\t\n";

// The text that searches for a book again: its name, then "+" and the author
// (blanks around it trimmed) when it has one. The main program's search
// keeps the part before the "+".
std::wstring MakeBookSearchText(const std::wstring& name, const std::wstring& author);

// Trims blanks, then "《", then "》" at both ends and keeps the part before
// the first "+". Nothing to search (empty, or one of the search box's
// placeholder texts) gives no keyword.
std::optional<std::wstring> CleanSearchKeyword(const std::wstring& text,
                                               const std::wstring& titlePlaceholder,
                                               const std::wstring& authorPlaceholder);

}  // namespace Korvane
