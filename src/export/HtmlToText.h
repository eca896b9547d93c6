// Chapter HTML to the plain text the exporters write, and the reference
// decoding of names. Everything works on wide text, so characters of any
// code page survive until the caller chooses the file's encoding.
#pragma once

#include <string>

namespace Korvane {

// Removes every HTML comment ("<!--" up to the next "-->"); an unfinished
// comment stays.
std::wstring RemoveHtmlComments(const std::wstring& html);

// Replaces every numeric character reference, decimal ("&#20320;") or
// hexadecimal ("&#x1F600;"), by its character in one pass. References to
// no character (0, surrogates, above U+10FFFF) and spellings without the
// closing ';' stay as they are.
std::wstring DecodeNumericEntities(const std::wstring& text);

// Chapter or introduction HTML as the lines of a text file: each paragraph
// of ParseChapterHtml on a line of its own, indented by two ideographic
// spaces, the lines joined by CR LF; images leave nothing. Empty when the
// HTML holds no text.
std::wstring ConvertHtmlToText(const std::wstring& html);

}  // namespace Korvane
