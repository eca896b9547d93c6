// FormatString and FormatIntoBuffer: a small printf-style formatter with
// Windows wide-format rules (%s takes a wide string, %S a narrow one) over
// typed arguments, so that a wrong argument is reported, never misread.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "base/Strings.h"

namespace Korvane {
namespace {

// Output with a length limit. What does not fit is dropped and noted; a
// sink that keeps no partial text stops writing at the first cut, so that
// no padding beyond the limit is ever built.
class Sink {
public:
    Sink(std::size_t limit, bool keepPartial) : limit_(limit), keepPartial_(keepPartial) {}

    void Append(std::wstring_view text) {
        if (stopped()) return;
        const std::size_t room = limit_ - out_.size();
        if (text.size() > room) {
            cut_ = true;
            if (!keepPartial_) return;
            text = text.substr(0, room);
        }
        out_.append(text);
    }
    void Repeat(wchar_t c, std::size_t n) {
        if (stopped()) return;
        const std::size_t room = limit_ - out_.size();
        if (n > room) {
            cut_ = true;
            if (!keepPartial_) return;
            n = room;
        }
        out_.append(n, c);
    }
    bool cut() const { return cut_; }
    bool stopped() const { return cut_ && !keepPartial_; }
    bool keepsPartial() const { return keepPartial_; }
    std::size_t room() const { return limit_ - out_.size(); }
    std::wstring& text() { return out_; }

private:
    std::wstring out_;
    std::size_t limit_;
    bool keepPartial_;
    bool cut_ = false;
};

enum class Length { None, Char, Short, Long, LongLong, LongDouble, Wide, Size };

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    std::size_t width = 0;
    std::optional<std::size_t> precision;
    Length length = Length::None;
    wchar_t conversion = 0;
};

constexpr std::size_t kHugeNumber = std::numeric_limits<std::size_t>::max() / 4;

std::size_t ReadNumber(const wchar_t*& p) {
    std::size_t n = 0;
    while (*p >= L'0' && *p <= L'9') {
        n = n > kHugeNumber / 10 ? kHugeNumber : n * 10 + static_cast<std::size_t>(*p - L'0');
        ++p;
    }
    return n;
}

std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                           : a + b;
}

// Writes `prefix`, `zeros` zeros and `body`, padded with blanks to the width.
void EmitPadded(Sink& sink, const Spec& spec, std::wstring_view prefix, std::size_t zeros,
                std::wstring_view body) {
    const std::size_t used = SaturatingAdd(SaturatingAdd(prefix.size(), zeros), body.size());
    const std::size_t pad = spec.width > used ? spec.width - used : 0;
    if (!spec.left) sink.Repeat(L' ', pad);
    sink.Append(prefix);
    sink.Repeat(L'0', zeros);
    sink.Append(body);
    if (spec.left) sink.Repeat(L' ', pad);
}

void EmitPadded(Sink& sink, const Spec& spec, std::wstring_view body) {
    EmitPadded(sink, spec, {}, 0, body);
}

bool IsInteger(const FormatArg& a) {
    return a.kind() == FormatArg::Kind::Signed || a.kind() == FormatArg::Kind::Unsigned;
}

std::uint64_t RawBits(const FormatArg& a) {
    return a.kind() == FormatArg::Kind::Signed ? static_cast<std::uint64_t>(a.AsSigned())
                                               : a.AsUnsigned();
}

int BitsOf(Length length) {
    switch (length) {
        case Length::Char:
            return 8;
        case Length::Short:
            return 16;
        case Length::LongLong:
        case Length::LongDouble:
        case Length::Size:
            return 64;
        default:
            return 32;  // no size, l and w: a Windows int or long
    }
}

void EmitInteger(Sink& sink, const Spec& spec, const FormatArg& arg) {
    const int bits = BitsOf(spec.length);
    std::uint64_t value = RawBits(arg);
    if (bits < 64) value &= (std::uint64_t{1} << bits) - 1;
    bool negative = false;
    const bool isSigned = spec.conversion == L'd' || spec.conversion == L'i';
    if (isSigned && bits <= 64 && (value >> (bits - 1)) & 1) {
        negative = true;
        value = bits < 64 ? (std::uint64_t{1} << bits) - value : 0 - value;
    }
    unsigned base = 10;
    const wchar_t* digitSet = L"0123456789abcdef";
    if (spec.conversion == L'o') base = 8;
    if (spec.conversion == L'x') base = 16;
    if (spec.conversion == L'X') {
        base = 16;
        digitSet = L"0123456789ABCDEF";
    }
    std::wstring digits;
    for (std::uint64_t v = value; v != 0; v /= base) {
        digits.insert(digits.begin(), digitSet[v % base]);
    }
    const std::size_t precision = spec.precision.value_or(1);
    std::size_t zeros = precision > digits.size() ? precision - digits.size() : 0;
    if (spec.alt && base == 8 && zeros == 0 && (digits.empty() || digits[0] != L'0')) zeros = 1;

    std::wstring prefix;
    if (negative) {
        prefix = L"-";
    } else if (isSigned && spec.plus) {
        prefix = L"+";
    } else if (isSigned && spec.space) {
        prefix = L" ";
    }
    if (spec.alt && base == 16 && value != 0) prefix += spec.conversion == L'X' ? L"0X" : L"0x";

    if (spec.zero && !spec.left && !spec.precision) {
        const std::size_t used = prefix.size() + zeros + digits.size();
        if (spec.width > used) zeros += spec.width - used;
    }
    EmitPadded(sink, spec, prefix, zeros, digits);
}

std::string PrintDouble(const std::string& format, int width, int precision, double value) {
    const int n = std::snprintf(nullptr, 0, format.c_str(), width, precision, value);
    if (n < 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), width, precision, value);
    text.resize(static_cast<std::size_t>(n));
    // Numbers always print with '.', whatever LC_NUMERIC says.
    const char* point = std::localeconv()->decimal_point;
    if (point && *point && std::strcmp(point, ".") != 0) {
        const std::size_t at = text.find(point);
        if (at != std::string::npos) {
            std::string dotted = text.substr(0, at);
            dotted += '.';
            dotted.append(text, at + std::strlen(point));
            text = std::move(dotted);
        }
    }
    return text;
}

bool EmitFloat(Sink& sink, const Spec& spec, double value) {
    constexpr std::size_t kSmallWidth = 4096;
    // A double has at most 767 significant decimal digits, so a larger %g
    // precision changes nothing unless '#' keeps the trailing zeros.
    const bool general = spec.conversion == L'g' || spec.conversion == L'G';
    std::size_t precision = spec.precision.value_or(std::numeric_limits<std::size_t>::max());
    if (spec.precision && general && !spec.alt) precision = std::min<std::size_t>(precision, 800);
    if (spec.precision && precision > sink.room() && !sink.keepsPartial()) {
        sink.Repeat(L'0', precision);  // longer than the room left: cut
        return true;
    }
    precision = std::min(precision, kMaxFormattedLength);
    std::string format = "%";
    if (spec.left) format += '-';
    if (spec.plus) format += '+';
    if (spec.space) format += ' ';
    if (spec.alt) format += '#';
    const bool bigWidth = spec.width > kSmallWidth;
    if (spec.zero && !bigWidth) format += '0';
    format += "*.*";
    format += static_cast<char>(spec.conversion);
    const std::string text = PrintDouble(format, bigWidth ? 0 : static_cast<int>(spec.width),
                                         spec.precision ? static_cast<int>(precision) : -1, value);
    if (text.empty()) return false;
    const std::wstring wide(text.begin(), text.end());  // ASCII only
    if (!bigWidth) {
        sink.Append(wide);
        return true;
    }
    // Pad a width too large for the C library ourselves: zeros go after the
    // sign (and a hexadecimal prefix), except for infinities and NaNs.
    const bool finite = value - value == 0;
    if (spec.zero && !spec.left && finite) {
        std::size_t signEnd = (wide[0] == L'-' || wide[0] == L'+' || wide[0] == L' ') ? 1 : 0;
        if (wide.compare(signEnd, 2, L"0x") == 0 || wide.compare(signEnd, 2, L"0X") == 0) {
            signEnd += 2;
        }
        const std::size_t zeros = spec.width > wide.size() ? spec.width - wide.size() : 0;
        sink.Append(std::wstring_view(wide).substr(0, signEnd));
        sink.Repeat(L'0', zeros);
        sink.Append(std::wstring_view(wide).substr(signEnd));
    } else {
        EmitPadded(sink, spec, wide);
    }
    return true;
}

// Formats into the sink; false for an invalid format.
bool FormatTo(Sink& sink, const wchar_t* format, std::span<const FormatArg> args) {
    std::size_t next = 0;
    auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };

    for (const wchar_t* p = format; *p && !sink.stopped();) {
        if (*p != L'%') {
            const wchar_t* run = p;
            while (*p && *p != L'%') ++p;
            sink.Append(std::wstring_view(run, static_cast<std::size_t>(p - run)));
            continue;
        }
        ++p;
        Spec spec;
        for (;; ++p) {
            if (*p == L'-') {
                spec.left = true;
            } else if (*p == L'+') {
                spec.plus = true;
            } else if (*p == L' ') {
                spec.space = true;
            } else if (*p == L'#') {
                spec.alt = true;
            } else if (*p == L'0') {
                spec.zero = true;
            } else {
                break;
            }
        }
        if (*p == L'*') {
            ++p;
            const FormatArg* a = take();
            if (!a || !IsInteger(*a)) return false;
            const auto w = static_cast<std::int32_t>(RawBits(*a));
            if (w < 0) spec.left = true;
            spec.width = w < 0 ? static_cast<std::size_t>(-static_cast<std::int64_t>(w))
                               : static_cast<std::size_t>(w);
        } else {
            spec.width = ReadNumber(p);
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                ++p;
                const FormatArg* a = take();
                if (!a || !IsInteger(*a)) return false;
                const auto v = static_cast<std::int32_t>(RawBits(*a));
                if (v >= 0) spec.precision = static_cast<std::size_t>(v);
            } else {
                spec.precision = ReadNumber(p);
            }
        }
        if (p[0] == L'h' && p[1] == L'h') {
            spec.length = Length::Char, p += 2;
        } else if (p[0] == L'h') {
            spec.length = Length::Short, ++p;
        } else if (p[0] == L'l' && p[1] == L'l') {
            spec.length = Length::LongLong, p += 2;
        } else if (p[0] == L'l') {
            spec.length = Length::Long, ++p;
        } else if (p[0] == L'L') {
            spec.length = Length::LongDouble, ++p;
        } else if (p[0] == L'w') {
            spec.length = Length::Wide, ++p;
        } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            spec.length = Length::LongLong, p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            spec.length = Length::Long, p += 3;
        } else if (p[0] == L'I' || p[0] == L'z' || p[0] == L'j' || p[0] == L't') {
            spec.length = Length::Size, ++p;
        }
        spec.conversion = *p;
        if (!spec.conversion) return false;  // the format ends inside a conversion
        ++p;

        switch (spec.conversion) {
            case L'%':
                sink.Append(L"%");
                break;
            case L'd':
            case L'i':
            case L'u':
            case L'o':
            case L'x':
            case L'X': {
                const FormatArg* a = take();
                if (!a || !IsInteger(*a)) return false;
                EmitInteger(sink, spec, *a);
                break;
            }
            case L'c':
            case L'C': {
                const FormatArg* a = take();
                if (!a || !IsInteger(*a)) return false;
                const bool narrow = spec.length == Length::Short || spec.length == Length::Char ||
                                    (spec.conversion == L'C' && spec.length != Length::Long &&
                                     spec.length != Length::Wide);
                std::wstring ch;
                if (narrow) {
                    const char byte[2] = {static_cast<char>(RawBits(*a) & 0xFF), '\0'};
                    ch = byte[0] ? AnsiToWide(byte) : std::wstring(1, L'\0');
                } else {
                    ch.assign(1, static_cast<wchar_t>(RawBits(*a)));
                }
                EmitPadded(sink, spec, ch);
                break;
            }
            case L's':
            case L'S': {
                const FormatArg* a = take();
                if (!a) return false;
                const bool narrow = spec.length == Length::Short || spec.length == Length::Char ||
                                    (spec.conversion == L'S' && spec.length != Length::Long &&
                                     spec.length != Length::Wide);
                std::wstring text;
                if (a->kind() == FormatArg::Kind::Pointer && a->AsPointer() == nullptr) {
                    text = L"(null)";
                } else if (narrow && a->kind() == FormatArg::Kind::NarrowText) {
                    text = a->IsNull() ? L"(null)" : AnsiToWide(std::string(a->AsNarrow()));
                } else if (!narrow && a->kind() == FormatArg::Kind::WideText) {
                    text = a->IsNull() ? L"(null)" : std::wstring(a->AsWide());
                } else {
                    return false;
                }
                if (spec.precision && text.size() > *spec.precision) text.resize(*spec.precision);
                EmitPadded(sink, spec, text);
                break;
            }
            case L'f':
            case L'F':
            case L'e':
            case L'E':
            case L'g':
            case L'G':
            case L'a':
            case L'A': {
                const FormatArg* a = take();
                if (!a || a->kind() != FormatArg::Kind::Double) return false;
                if (!EmitFloat(sink, spec, a->AsDouble())) return false;
                break;
            }
            case L'p': {
                const FormatArg* a = take();
                if (!a || a->kind() != FormatArg::Kind::Pointer) return false;
                Spec hex;
                hex.conversion = L'X';
                hex.precision = sizeof(void*) * 2;
                hex.length = Length::LongLong;
                hex.width = spec.width;
                hex.left = spec.left;
                EmitInteger(sink, hex, FormatArg(reinterpret_cast<std::uintptr_t>(a->AsPointer())));
                break;
            }
            default:
                return false;  // %n and unknown conversions
        }
    }
    return true;
}

}  // namespace

int FormatIntoBuffer(std::size_t size, wchar_t* buffer, const wchar_t* format,
                     std::span<const FormatArg> args) {
    if (!buffer || size == 0 || !format) return -1;
    Sink sink(size - 1, true);
    if (!FormatTo(sink, format, args)) {
        buffer[0] = L'\0';
        return -1;
    }
    const std::wstring& text = sink.text();
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
    return sink.cut() ? 1 : 0;
}

void FormatStringArgs(std::wstring& target, const wchar_t* format,
                      std::span<const FormatArg> args) {
    if (!format || !*format) return;
    Sink sink(kMaxFormattedLength, false);
    if (!FormatTo(sink, format, args) || sink.cut()) {
        target.clear();
        return;
    }
    target = std::move(sink.text());
}

}  // namespace Korvane
