// Chapter HTML to the plain text the exporters write. Everything works on
// wide text, so characters of any code page survive until the caller
// chooses the file's encoding.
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

// Chapter or introduction HTML to text, in this order: the common named
// entities decoded, the format tags (font, a, div, li, script, span, img,
// em, strong, b) and comments removed, each br tag turned into CR LF, each
// "<p>" into CR LF, each "</p>" dropped, runs of empty lines joined, numeric
// references decoded.
std::wstring ConvertHtmlToText(const std::wstring& html);

// The same for EPUB pages; a "tempbr" marker (any case) survives as it is
// for the page builder to turn into a line break.
std::wstring ConvertHtmlForEpub(const std::wstring& html);

// The steps one by one, for the exporters and their tests.
std::wstring StripFormatTagsWide(const std::wstring& html);
std::wstring BreakTagsToLines(const std::wstring& text);
std::wstring JoinEmptyLineRuns(const std::wstring& text);

}  // namespace Korvane
