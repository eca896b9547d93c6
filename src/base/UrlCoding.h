// URL encoding of query values and resolution of links against page URLs.
#pragma once

#include <string>

namespace Korvane {

// Byte by byte: ASCII letters and digits and "*-.@_" stay, every white-space
// byte (blank, tab, LF, VT, FF, CR) becomes '+', every other byte '%' and
// two upper-case hexadecimal digits ('~' too).
std::string UrlEncode(const std::string& bytes);

// The text's UTF-8 bytes (utf8 true) or ANSI bytes (false), URL-encoded.
std::wstring UrlEncodeText(const std::wstring& text, bool utf8);

// "file://" and the UTF-8 bytes of an absolute path, percent-encoded but for
// ASCII letters, digits and "/-._~": a file address a page can link to,
// whatever characters the path holds.
std::wstring FileUrlOfPath(const std::wstring& path);

// Resolves `relative` against the absolute `base` URL (RFC 3986 reference
// resolution: dot segments removed, nothing encoded or decoded, query and
// fragment kept as written).
std::wstring CombineUrl(const std::wstring& relative, const std::wstring& base);

// An absolute URL for a link found on the page `pageUrl`:
// - a link that contains "http" anywhere is returned unchanged;
// - one that starts with "../", "./" or "/", or that holds no '/', is
//   resolved against the page (relative to the page's folder);
// - any other link is taken relative to the site root.
std::wstring ResolveUrl(const std::wstring& link, const std::wstring& pageUrl);

}  // namespace Korvane
