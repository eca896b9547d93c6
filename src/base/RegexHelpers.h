// Regular-expression and HTML clean-up helpers of the site engine, the page
// writers and the exporters.
//
// Expressions are Boost.Regex, Perl syntax, default flags (^ and $ also
// match at line breaks, '.' also matches a line break), run on the ANSI
// (GB18030) form of text, pattern and replacement; results come back as
// wide strings, every character kept. Case-insensitive forms put "(?i)" in
// front of the pattern.
//
// Patterns are downloaded data: an invalid pattern, or a match that exceeds
// the library's complexity limits, never throws out of these functions. It
// gives an empty result and sets *failed when the caller passes a flag
// (*failed is set to false on success). Under a ZRRegexBudget (RegexBudget.h)
// an expression also fails once the budget is spent.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Korvane {

// Capture group 1 of the first match; empty when nothing matches or group 1
// took no part.
std::wstring RegexSearchGroup1(const std::wstring& text, const std::wstring& pattern,
                               bool* failed = nullptr);

// A site rule lists fallback patterns separated by "\r\n": the first
// non-empty RegexSearchGroup1 result over them, tried in order. Empty when
// text or rule is empty or no pattern yields anything. *failed tells that
// at least one pattern failed.
std::wstring ExtractByRules(const std::wstring& text, const std::wstring& rule,
                            bool* failed = nullptr);

// The same on text already in the ANSI code page (a page converted once and
// read by many patterns): no copy of the text is made, results stay ANSI.
std::string RegexSearchGroup1(std::string_view text, std::string_view pattern,
                              bool* failed = nullptr);
std::string ExtractByRules(std::string_view text, const std::wstring& rule, bool* failed = nullptr);

// Hands every match of the pattern over the ANSI text to `each`, in order,
// until `each` returns false. False when the pattern failed; the matches
// before the failure have been handed on.
bool ForEachMatch(std::string_view text, std::string_view pattern,
                  const std::function<bool(std::string_view match)>& each);

// Every match replaced by `format` (Perl format rules: $1 for a group, the
// backslash as escape).
std::wstring RegexReplace(const std::wstring& text, const std::wstring& pattern,
                          const std::wstring& format, bool* failed = nullptr);
std::wstring RegexReplaceNoCase(const std::wstring& text, const std::wstring& pattern,
                                const std::wstring& format, bool* failed = nullptr);
// On ANSI text; a failure gives an empty result.
std::string RegexReplace(std::string_view text, std::string_view pattern, std::string_view format,
                         bool* failed = nullptr);

// The value of attribute `name` in a tag: quoted with '"' or '\'' (the two
// quotes need not match), else unquoted up to white space or '>'. Empty when
// absent. `name` is used as a pattern piece, as callers pass plain names.
std::wstring GetAttributeValue(const std::wstring& name, const std::wstring& tag);

// True when the chapter text holds an img tag.
bool IsImageChapter(const std::wstring& text);

// Removes the tags font, a, div, li, script, span, img, em, strong and b
// (opening and closing; their content stays), then HTML comments. Should a
// page exceed the matcher's limits, the clean-up helpers return the text
// (in its ANSI form) without that step.
std::wstring StripFormatTags(const std::wstring& html);
// Removes br tags (any case, with attributes), then HTML comments.
std::wstring StripBrTagsAndComments(const std::wstring& html);

// Replaces, ignoring case and in this order, &nbsp; &quot; &lt; &gt; &amp;
// &ldquo; &rdquo; by ' ' '"' '<' '>' '&' U+201C U+201D (one pass each, so
// "&amp;lt;" gives "&lt;").
std::wstring DecodeHtmlEntities(const std::wstring& text);

// Removes every LF, CR and vertical tab.
std::wstring RemoveLineBreaks(const std::wstring& text);

// Removes the leading white space of every line together with blank lines,
// and the trailing white space of every line (wide expressions "^\s*" and
// "\s*$", where white space is Unicode's, the ideographic space U+3000
// included); a non-empty result gets two blanks in front.
std::wstring TrimAndIndent(std::wstring text);
// The same on ANSI text, each character judged whole (the ideographic space
// is A1 A1, Unicode's other blanks four bytes); no wide copy of the text is
// made.
std::string TrimAndIndent(std::string text);

}  // namespace Korvane
