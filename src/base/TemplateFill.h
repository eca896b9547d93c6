// Text helpers of the page writers, the exporters and the web-service
// client: resource and file texts, cached-page test, times, names.
#pragma once

#include <string>

namespace Korvane {

// The bytes of the program's HTML resource `id` up to the first NUL; empty
// when the program carries no such resource.
std::string LoadResourceText(unsigned id);

// A whole text file as wide text: after the bytes EF BB BF as UTF-8 (up to
// the first NUL or bad sequence), after FF FE as UTF-16LE (up to the first
// NUL unit), anything else in the ANSI code page up to the first NUL byte.
// Empty for an empty path or a missing or unreadable file.
std::wstring ReadTextFile(const std::wstring& path);

// True when the chapter cache page at `path` holds chapter text: non-blank
// text after the "-->" that follows the header's "SiteName=" field.
bool IsCachedPageComplete(const std::wstring& path);

// Local date "%Y-%m-%d" and local date and time "%Y-%m-%d %H:%M:%S".
std::wstring GetTodayText();
std::wstring GetNowText();
// Seconds since 1970 as decimal text (the low 32 bits, as a signed int).
std::wstring GetUnixTimeText();

// Replaces each of \ / : * ? " < > | by a blank (file names from titles).
std::wstring MakeSafeFileName(const std::wstring& text);

}  // namespace Korvane
