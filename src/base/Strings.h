// String and code-page helpers used throughout both programs.
//
// Wide strings are std::wstring (one code point per unit). Narrow strings
// carry no mark of their encoding: each function says whether it takes or
// gives ANSI text (GB18030, which holds code page 936 with its bytes) or
// UTF-8. Case-insensitive operations fold case with the program's own
// locale-independent mapping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Utf8.h"

namespace Korvane {

// Code pages by their Windows numbers. ANSI is GB18030.
inline constexpr unsigned kCodePageAnsi = 54936;
inline constexpr unsigned kCodePageUtf8 = 65001;

// Trim sets used by callers: text white space and both path separators.
inline constexpr const wchar_t* kTrimBlanks = L" \r\t\n";
inline constexpr const wchar_t* kTrimSlashes = L"\\/";

// The "not found" index of FindNoCase.
inline constexpr std::size_t kNotFound = std::wstring::npos;

// ---- Code-page conversions ---------------------------------------------

// ANSI text to wide; a null pointer gives an empty string. Bytes that form
// no character become U+FFFD. The std::string form stops at the first NUL.
std::wstring AnsiToWide(const char* text);
std::wstring AnsiToWide(const std::string& text);
std::wstring ConvertAnsiToWide(const char* text);

// NUL-terminated text in `codePage` to wide. Bytes that form no character
// become U+FFFD. *ok is false for a null text or an unknown code page.
std::wstring MultiByteToWide(const char* text, unsigned codePage, bool* ok = nullptr);

// Wide to ANSI; every character is kept (only a lone surrogate or a value
// beyond U+10FFFF, which is no character, becomes '_').
std::string WideToAnsi(std::wstring_view text);

// Wide to `codePage`; '_' for characters the code page cannot hold (65001
// holds every character).
std::string WideToMultiByte(unsigned codePage, std::wstring_view text);

// Wide to `codePage` with `replacement` for characters the code page cannot
// hold (0 = the system's, '?'). *usedReplacement tells whether it was needed;
// *ok is false (and the result empty) for an unknown code page.
std::string ConvertWideToMultiByte(std::wstring_view text, unsigned codePage, char replacement,
                                   bool* usedReplacement = nullptr, bool* ok = nullptr);
std::string WideToMultiByteRaw(std::wstring_view text, unsigned codePage, char replacement,
                               bool* usedReplacement = nullptr, bool* ok = nullptr);

// Wide to UTF-8 (standard UTF-8, never fails).
std::string WideToUtf8(const wchar_t* text, std::size_t length);
std::string WideToUtf8(std::wstring_view text);

// UTF-8 to wide; ill-formed bytes become U+FFFD and decoding goes on.
std::wstring Utf8StringToWide(std::string_view bytes);

// Bytes of a page or reply in `charset`: "utf-8" (any case) decodes every
// byte as Utf8StringToWide does (an ill-formed sequence becomes U+FFFD and
// decoding goes on); any other name, the empty one included, decodes as ANSI
// up to the first NUL.
std::wstring DecodeByCharset(std::wstring_view charset, const std::string& bytes);

// Every UTF-16 unit of `text` as "\u" and four lower-case hexadecimal digits
// (ASCII too; characters outside the BMP as their two surrogate units).
std::string EscapeUnicode(std::wstring_view text);
// The same escapes for a script's string literal, but ASCII letters, digits,
// the space, '_', '.' and '-' stay as they are; each character is escaped on
// its own, so a lone surrogate is written as it stands.
std::wstring EscapeUnicodeExceptPlain(std::wstring_view text);

// Parses UTF-8 JSON from outside (platform::ParseJson: half a surrogate pair
// reads as U+FFFD, a list entry nested past kJsonMaxDepth as null), writes it
// again compactly (no blanks, no indentation) and returns it in ANSI. Empty
// when the text does not parse; never throws.
std::string JsonUtf8ToAnsi(std::string_view json);

// ---- Numbers -----------------------------------------------------------

std::wstring IntToWString(std::int32_t value);
std::wstring UIntToWString(std::uint32_t value);
std::wstring Int64ToWString(std::int64_t value);
std::wstring UInt64ToWString(std::uint64_t value);

// Writes the decimal digits of `value` and a NUL into `buffer`, which holds
// at least 21 units.
void UInt64ToDecimalChars(wchar_t* buffer, std::uint64_t value);

// ---- Comparison, search and replace ------------------------------------

// 0 when `a` and `b` are equal ignoring case (over the whole of both, so
// "abc" and "abcd" differ); otherwise the difference of the first differing
// folded units. Comparison stops at a NUL that both share.
int CompareNoCase(const std::wstring& a, const std::wstring& b);

// The same over at most `n` units; stops early when both reach a NUL. Null
// pointers count as empty texts.
int CompareNoCaseN(const wchar_t* a, const wchar_t* b, std::size_t n);

// Case-sensitive ordering: 0 when equal, negative or positive otherwise.
int CompareWString(const std::wstring& a, const std::wstring& b);

// Index in `text` of the first case-insensitive occurrence of `part` at or
// after `start`; kNotFound when there is none. An empty part is found at
// `start` (when start is inside the text or at its end).
std::size_t FindNoCase(const std::wstring& text, const std::wstring& part, std::size_t start = 0);

// Replaces every occurrence of `what` in `text` by `with`, scanning on after
// each inserted replacement (inserted text is never searched again). An
// empty `what` changes nothing.
void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with);
void ReplaceAllNoCase(std::wstring& text, const std::wstring& what, const std::wstring& with);

// Lower-cases in place with the program's case folding.
void MakeLower(std::wstring& text);
// A lower-cased copy.
std::wstring Lowered(std::wstring text);

// Remove the leading / trailing units that belong to `set`. A null set
// changes nothing.
void TrimLeft(std::wstring& text, const wchar_t* set);
void TrimRight(std::wstring& text, const wchar_t* set);
// A copy trimmed at both ends.
std::wstring Trimmed(std::wstring text, const wchar_t* set = kTrimBlanks);

// Substrings. Negative counts or starts and starts outside the text give an
// empty string; counts past the end take the rest.
std::wstring GetLeft(const std::wstring& text, std::ptrdiff_t count);
std::wstring GetRight(const std::wstring& text, std::ptrdiff_t count);
// `count` -1 (or any count past the end) takes everything from `start` on.
std::wstring GetMid(const std::wstring& text, std::ptrdiff_t start, std::ptrdiff_t count = -1);
std::wstring GetSubString(const std::wstring& text, std::ptrdiff_t start, std::ptrdiff_t count);
std::wstring CopyWString(const std::wstring& text);

// ---- printf-style formatting -------------------------------------------
//
// Formats with Windows wide printf rules, from typed arguments:
//   %d %i %u %o %x %X  integers (h, hh, l, ll, I32, I64, I, z, j, t; without
//                      a 64-bit size the value is taken as 32 bits, like a
//                      Windows long)
//   %s %ls %ws         a wide string (wchar_t*, std::wstring, wstring_view)
//   %S %hs             a narrow ANSI string (char*, std::string)
//   %c %lc / %C %hc    a wide / narrow (ANSI) character
//   %f %F %e %E %g %G %a %A   floating point
//   %p                 a pointer;  %%  a percent sign
// Flags "-+ #0", width and precision (also '*', taken from an int argument).
// A null string prints "(null)". An unknown conversion, %n, a missing
// argument or an argument of the wrong kind makes the format invalid.

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, WideText, NarrowText, Pointer };

    template <class T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T>) FormatArg(T v)
        : kind_(Kind::Signed), i_(v) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T>) FormatArg(T v)
        : kind_(Kind::Unsigned), u_(v) {}
    template <class T>
    requires std::is_enum_v<T> FormatArg(T v)
        : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    FormatArg(float v) : kind_(Kind::Double), d_(v) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(long double v) : kind_(Kind::Double), d_(static_cast<double>(v)) {}
    FormatArg(const wchar_t* s)
        : kind_(Kind::WideText), w_(s ? std::wstring_view(s) : std::wstring_view()), null_(!s) {}
    FormatArg(const std::wstring& s) : kind_(Kind::WideText), w_(s) {}
    FormatArg(std::wstring_view s) : kind_(Kind::WideText), w_(s) {}
    FormatArg(const char* s)
        : kind_(Kind::NarrowText), n_(s ? std::string_view(s) : std::string_view()), null_(!s) {}
    FormatArg(const std::string& s) : kind_(Kind::NarrowText), n_(s) {}
    FormatArg(std::string_view s) : kind_(Kind::NarrowText), n_(s) {}
    FormatArg(const void* p) : kind_(Kind::Pointer), p_(p) {}
    FormatArg(std::nullptr_t) : kind_(Kind::Pointer), p_(nullptr) {}

    Kind kind() const { return kind_; }
    std::int64_t AsSigned() const { return i_; }
    std::uint64_t AsUnsigned() const { return u_; }
    double AsDouble() const { return d_; }
    std::wstring_view AsWide() const { return w_; }
    std::string_view AsNarrow() const { return n_; }
    const void* AsPointer() const { return p_; }
    bool IsNull() const { return null_; }

private:
    Kind kind_;
    union {
        std::int64_t i_;
        std::uint64_t u_;
        double d_;
        const void* p_;
    };
    std::wstring_view w_;
    std::string_view n_;
    bool null_ = false;
};

// The longest text FormatString produces (in units); longer results count
// as cut short.
inline constexpr std::size_t kMaxFormattedLength = std::size_t{1} << 24;

// Formats into `buffer` of `size` units: at most size-1 characters and a NUL.
// Returns 0 when the text fits, 1 when it was cut short (the buffer holds the
// cut text), -1 for an invalid format (the buffer holds an empty text).
int FormatIntoBuffer(std::size_t size, wchar_t* buffer, const wchar_t* format,
                     std::span<const FormatArg> args);

// The whole formatted text in `target`, or an empty target when the format
// is invalid or the text would be longer than kMaxFormattedLength. A null or
// empty format leaves the target unchanged.
void FormatStringArgs(std::wstring& target, const wchar_t* format, std::span<const FormatArg> args);

template <class... Args>
void FormatString(std::wstring& target, const wchar_t* format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    FormatStringArgs(target, format, list);
}
template <class... Args>
void FormatString(std::wstring& target, const std::wstring& format, const Args&... args) {
    FormatString(target, format.c_str(), args...);
}
// Returning form: the formatted text, empty for an invalid format.
template <class... Args>
std::wstring FormatString(const wchar_t* format, const Args&... args) {
    std::wstring text;
    FormatString(text, format, args...);
    return text;
}

// ---- Identifiers -------------------------------------------------------

// A new random (version 4) UUID in its 36-character lower-case form
// (8-4-4-4-12). Safe to call from any thread.
std::wstring NewGuidString();

}  // namespace Korvane
