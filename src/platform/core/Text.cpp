#include "platform/core/Text.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>

namespace Korvane::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEuroSign = 0x20AC;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

const char* IconvName(unsigned codePage) {
    switch (codePage) {
        case 936:
            return "CP936";
        case 54936:
            return "GB18030";
        case 950:
            return "CP950";
        case 932:
            return "CP932";
        case 949:
            return "CP949";
        case 1250:
            return "CP1250";
        case 1251:
            return "CP1251";
        case 1252:
            return "CP1252";
        case 20127:
            return "ASCII";
        case 28591:
            return "ISO-8859-1";
        case 20936:
            return "GB2312";
        case 1200:
            return "UTF-16LE";
        case 1201:
            return "UTF-16BE";
        default:
            return nullptr;
    }
}

// One iconv descriptor per (thread, direction, code page); opening one costs
// far more than a conversion of a short text.
class IconvCache {
public:
    ~IconvCache() {
        for (auto& [key, cd] : table_) iconv_close(cd);
    }
    iconv_t Get(unsigned codePage, bool toWide) {
        const auto key = (static_cast<std::uint64_t>(codePage) << 1) | (toWide ? 1 : 0);
        auto it = table_.find(key);
        if (it != table_.end()) {
            iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // reset shift state
            return it->second;
        }
        const char* name = IconvName(codePage);
        if (!name) return reinterpret_cast<iconv_t>(-1);
        iconv_t cd = toWide ? iconv_open("WCHAR_T", name) : iconv_open(name, "WCHAR_T");
        if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
        table_.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::uint64_t, iconv_t> table_;
};

iconv_t Descriptor(unsigned codePage, bool toWide) {
    thread_local IconvCache cache;
    return cache.Get(codePage, toWide);
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // Text that came in as UTF-16 units may still hold a surrogate pair.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int need;
        char32_t c;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool good = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n) {
                good = false;
                break;
            }
            const unsigned char cb = p[j];
            const unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
            if (cb < l || cb > h) {
                good = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        out.push_back(static_cast<wchar_t>(good ? c : kReplacement));
        i = j;  // a bad sequence is replaced once, up to the offending byte
    }
    return out;
}

std::u16string WideToUtf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        char32_t c = static_cast<char32_t>(wc);
        if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring Utf16LeBytesToWide(std::string_view bytes, bool stopAtNul) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0 && stopAtNul) break;
        units.push_back(unit);
    }
    return Utf16ToWide(units);
}

std::wstring Utf16ToWide(std::u16string_view units) {
    std::wstring out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            out.push_back(
                static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(kReplacement));
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

std::size_t Utf16Length(std::wstring_view text) {
    std::size_t n = 0;
    for (wchar_t c : text) {
        n += static_cast<char32_t>(c) >= 0x10000 && static_cast<char32_t>(c) <= 0x10FFFF ? 2 : 1;
    }
    return n;
}

std::size_t AnsiCharLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    const auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    const auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
    if (!isLead(at(0))) return 1;
    const unsigned char second = at(1);
    if (isDigit(second)) return isLead(at(2)) && isDigit(at(3)) ? 4 : 1;
    return second >= 0x40 && second <= 0xFE && second != 0x7F ? 2 : 1;
}

bool IsCodePageAvailable(unsigned codePage) {
    if (codePage == kUtf8CodePage) return true;
    return Descriptor(codePage, true) != reinterpret_cast<iconv_t>(-1);
}

std::string WideToCodePage(unsigned codePage, std::wstring_view text, char replacement,
                           bool* usedReplacement, bool* ok) {
    if (usedReplacement) *usedReplacement = false;
    if (ok) *ok = true;
    if (codePage == kUtf8CodePage) return WideToUtf8(text);
    iconv_t cd = Descriptor(codePage, false);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (ok) *ok = false;
        return {};
    }
    std::string out;
    out.resize(text.size() * 2 + 16);
    auto* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(wchar_t);
    std::size_t used = 0;
    while (inLeft > 0) {
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
        } else {
            // A character the code page cannot hold (or an invalid wide value):
            // replace it and carry on with the next one.
            if (replacement) {
                if (used == out.size()) out.resize(out.size() * 2 + 16);
                out[used++] = replacement;
            }
            if (usedReplacement) *usedReplacement = true;
            in += sizeof(wchar_t);
            inLeft -= sizeof(wchar_t);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Flush any shift state (stateful encodings only).
    for (;;) {
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        if (iconv(cd, nullptr, nullptr, &dst, &outLeft) != static_cast<std::size_t>(-1)) {
            used = out.size() - outLeft;
            break;
        }
        if (errno != E2BIG) break;
        out.resize(out.size() * 2 + 16);
    }
    out.resize(used);
    return out;
}

std::wstring CodePageToWide(unsigned codePage, std::string_view bytes, bool* ok) {
    if (ok) *ok = true;
    if (codePage == kUtf8CodePage) return Utf8ToWide(bytes);
    iconv_t cd = Descriptor(codePage, true);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (ok) *ok = false;
        return {};
    }
    std::wstring out;
    out.resize(bytes.size() + 4);
    auto* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;  // in wide characters
    while (inLeft > 0) {
        char* dst = reinterpret_cast<char*>(out.data() + used);
        std::size_t outLeft = (out.size() - used) * sizeof(wchar_t);
        const std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft / sizeof(wchar_t);
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 4);
        } else {
            // EILSEQ: a byte that starts no character; EINVAL: a character cut
            // off at the end. Either way one byte becomes U+FFFD, but for code
            // page 936's euro sign, which GB18030 writes in two bytes.
            if (used == out.size()) out.resize(out.size() * 2 + 4);
            const bool euro = codePage == kAnsiCodePage && static_cast<unsigned char>(*in) == 0x80;
            out[used++] = static_cast<wchar_t>(euro ? kEuroSign : kReplacement);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    out.resize(used);
    return out;
}

char32_t FoldCase32(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x137) return c | 1;
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    return c;
}

wchar_t FoldCase(wchar_t c) {
    return static_cast<wchar_t>(FoldCase32(static_cast<char32_t>(c)));
}

std::string_view TrimAsciiView(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string TrimAscii(std::string_view text, std::string_view blanks) {
    return std::string(TrimAsciiView(text, blanks));
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace Korvane::platform
