// JSON string literals (quotes included). Characters below U+0020, the quote,
// U+2028 and U+2029 are escaped; everything else stays as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace Korvane::platform {

// The backslash is escaped too: any text reads back as it was.
std::string JsonQuote(std::string_view utf8);
std::string JsonQuote(std::wstring_view text);
// A backslash is copied as it stands, for text whose "\u" escapes are
// already written and are to be decoded by the reader.
std::string JsonQuoteKeepingBackslashes(std::string_view utf8);

}  // namespace Korvane::platform
