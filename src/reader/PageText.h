// What the reading pages receive: cached chapter and contents pages turned
// into plain lines that the pages insert as text, and stored colours turned
// into CSS. Pages never get markup from a site.
#pragma once

#include <string>

namespace Korvane {

// A colour stored as ARGB text ("#ff019fe9", written "#%x") as a CSS colour:
// "#019fe9" when opaque, "rgba(1,159,233,0.502)" otherwise. Up to six digits
// are read as an opaque RGB value. Empty for empty or malformed text.
std::wstring ArgbTextToCss(const std::wstring& text);

// Marks a line of ChapterHtmlToText that names an image file.
inline constexpr wchar_t kImageLineMark = L'\x01';

// The text of a chapter page body: tags dropped, character references
// decoded, one line per paragraph ("<br>", "<p>", "<div>" end a line), blank
// lines dropped, each line trimmed, control characters dropped. An image
// whose address is a file directly inside `imageFolder` (ends with '/'; the
// book's folder, where the engine stores a chapter's images) becomes a line
// of kImageLineMark followed by the path; any other image is dropped.
std::wstring ChapterHtmlToText(const std::wstring& html, const std::wstring& imageFolder);

// The contents of a cached table-of-contents page, one line per entry:
// "V\t" + volume name, or "C\t" + chapter id + "\t" + ("1" read | "0") +
// "\t" + chapter name. Tabs and line breaks inside values become blanks.
std::wstring ChapterListHtmlToText(const std::wstring& html);

// The text without its HTML comments (every character kept).
std::wstring WithoutHtmlComments(const std::wstring& text);

// Undoes the character references the cache pages write in header values
// (&amp; &lt; &gt; &quot; &#39;).
std::wstring UnescapeHeaderValue(const std::wstring& text);

}  // namespace Korvane
