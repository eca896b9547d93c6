// Small text helpers shared by the code that reads or writes HTML and XML:
// ASCII character tests (markup names and blanks are ASCII whatever the page's
// language) and the escaping of markup characters.
#pragma once

#include <string>
#include <string_view>

namespace Korvane {

// c with A-Z folded to a-z; every other character unchanged.
inline wchar_t LowerAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The blanks of C's isspace: space, tab, line feed, vertical tab, form feed,
// carriage return.
inline bool IsAsciiSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// A-Z, a-z, 0-9 and '_'.
inline bool IsAsciiWordChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_';
}

// True when text at pos starts with word, ignoring the case of ASCII letters;
// word is written in lower case.
bool HasWordAt(std::wstring_view text, size_t pos, std::wstring_view word);

// Which quotes EscapeMarkup turns into references besides & < >.
enum class MarkupQuotes {
    Double,          // '"' as "&quot;" (element content, double-quoted attributes)
    DoubleAndSingle  // and '\'' as "&#39;" (either kind of attribute quote)
};

// The text with & < > and the chosen quotes as character references; every
// other character is kept as it is.
std::wstring EscapeMarkup(std::wstring_view text, MarkupQuotes quotes);

}  // namespace Korvane
