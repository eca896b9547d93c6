// UTF-8 encoding and the program's own UTF-8 decoder.
//
// Wide strings hold one code point per unit (UTF-32), so every code point,
// including those outside the Basic Multilingual Plane, is written and read
// as standard UTF-8 (never as two three-byte halves of a surrogate pair).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Korvane {

// Clears `out` and writes the UTF-8 form of `length` units of `text`. A
// surrogate pair that a wide string may carry (text taken over from UTF-16
// unchanged) is joined into its code point; a lone surrogate or a value above
// U+10FFFF becomes U+FFFD. Returns false, with `out` empty, for a null text.
bool EncodeUtf8(std::string& out, const wchar_t* text, std::size_t length);
bool EncodeUtf8(std::string& out, std::wstring_view text);

// Decodes `count` bytes of UTF-8 and appends the code points to `out`.
// - Stops and returns false at a byte that cannot start a sequence, at a
//   missing continuation byte, and at an overlong form, an encoded surrogate
//   or a value above U+10FFFF; what was decoded before it stays appended.
// - A sequence cut short by the end of the input (only continuation bytes
//   left) ends decoding as success; the cut sequence is dropped.
// - A null `bytes` gives false; a count of 0 gives true.
bool DecodeUtf8(const char* bytes, std::size_t count, std::wstring& out);

// The same for NUL-terminated input; a null pointer gives false.
bool DecodeUtf8Z(const char* bytes, std::wstring& out);

}  // namespace Korvane
