// Text conversions between the program's wide strings (std::wstring, UTF-32 on
// Linux), UTF-8, UTF-16 and the Windows code pages that stored files and web
// pages use. The "ANSI" code page is always GB18030 (54936), whatever the
// locale: it writes every character of code page 936 (GBK) with that code
// page's bytes, so text stored in code page 936 reads the same, and it holds
// every other character too, in four bytes (the second and fourth of them
// ASCII digits).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane::platform {

inline constexpr unsigned kAnsiCodePage = 54936;
inline constexpr unsigned kUtf8CodePage = 65001;
inline constexpr unsigned kUtf16LeCodePage = 1200;

// Standard UTF-8 for every code point. A surrogate pair in the input (text
// taken over unit by unit from UTF-16) is joined; a lone surrogate becomes
// U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Strict UTF-8 decoding; every ill-formed subsequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view bytes);

// UTF-16 at the boundaries that count UTF-16 units. Characters outside the
// BMP become surrogate pairs; unpaired surrogates decode to U+FFFD.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view units);
// UTF-16 stored little-endian, two bytes a unit (a last odd byte is ignored);
// with `stopAtNul` the text ends at the first zero unit.
std::wstring Utf16LeBytesToWide(std::string_view bytes, bool stopAtNul);

// Number of UTF-16 units that `text` takes.
std::size_t Utf16Length(std::wstring_view text);

// Converts to a Windows code page. A character the code page cannot hold
// becomes `replacement` (nothing when replacement is 0) and sets
// *usedReplacement. Never truncates: the rest of the text is converted.
// Returns an empty string and sets *ok to false only for an unknown code page.
std::string WideToCodePage(unsigned codePage, std::wstring_view text, char replacement = '_',
                           bool* usedReplacement = nullptr, bool* ok = nullptr);

// Converts from a Windows code page. Bytes that do not form a character
// become U+FFFD; decoding goes on after them. In the ANSI code page the
// single byte 0x80 is the euro sign, as code page 936 writes it.
std::wstring CodePageToWide(unsigned codePage, std::string_view bytes, bool* ok = nullptr);

// Bytes of the ANSI character that starts at `i`: 4 for a four-byte one
// (lead, digit, lead, digit), 2 for a lead byte and a trail byte
// (0x40-0xFE but 0x7F), else 1 (ASCII, or a byte that starts no whole
// character). Walking text by these lengths keeps to character starts.
std::size_t AnsiCharLength(std::string_view text, std::size_t i);

// Whether a Windows code page number is known to this machine.
bool IsCodePageAvailable(unsigned codePage);

// Shorthands for the ANSI code page.
inline std::string WideToGbk(std::wstring_view text) {
    return WideToCodePage(kAnsiCodePage, text);
}
inline std::wstring GbkToWide(std::string_view bytes) {
    return CodePageToWide(kAnsiCodePage, bytes);
}

// Locale-independent simple lower-casing (ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic, full-width Latin). Used by every case-insensitive
// comparison of the program.
wchar_t FoldCase(wchar_t c);
char32_t FoldCase32(char32_t c);
// Byte text without the characters of `blanks` at either end.
std::string TrimAscii(std::string_view text, std::string_view blanks = " \t\r\n");
// The same, as a view into `text`.
std::string_view TrimAsciiView(std::string_view text, std::string_view blanks = " \t\r\n");
// ASCII letters lowered; every other byte as it is.
std::string AsciiLower(std::string text);
// Value of an ASCII hexadecimal digit (either case); -1 for any other unit.
int HexDigitValue(wchar_t c);

// Whole-text equality after FoldCase of each unit.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace Korvane::platform
