// Finishing of a downloaded chapter text for display: line-break runs,
// images, centring.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvane {

// One image of a chapter: the src value as written, and its absolute address.
using ChapterImage = std::pair<std::wstring, std::wstring>;

// Two <br> tags with only white space and full-width spaces between them
// become one "<br />" (one pass).
std::wstring CollapseBreakRuns(const std::wstring& text);
// The book object's variant: white space around a pair of <br> tags goes too.
std::wstring CollapseBreakPairs(const std::wstring& text);
// Every <img> tag with a src, in text order (one entry per occurrence).
std::vector<ChapterImage> CollectImages(const std::wstring& pageUrl, const std::wstring& text);
// Every opening div tag becomes <div align="center">.
std::wstring CenterDivs(const std::wstring& text);

// The same steps on chapter text kept in the ANSI code page, where the
// expressions run anyway: a big chapter never takes a wide form, which holds
// two to four times its bytes.
std::string CollapseBreakRuns(std::string text);
std::string CollapseBreakPairs(std::string text);
std::vector<ChapterImage> CollectImages(const std::wstring& pageUrl, std::string_view text);
std::string CenterDivs(std::string text);
// Every occurrence of `what` in the ANSI text replaced by `with` (never
// searched again), ASCII letters compared without case; the bytes of a
// double-byte character are compared as they are.
void ReplaceAllNoCase(std::string& text, std::string_view what, std::string_view with);

}  // namespace Korvane
