#include "platform/web/OutsideAddress.h"

#include <array>
#include <string_view>

namespace Korvane::platform {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// One round of percent-decoding; a "%" without two hexadecimal digits stays.
std::string Decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Letters, digits, "-._~" and the characters of `plain` stay; every other
// byte is percent-encoded.
std::string Encoded(std::string_view text, std::string_view plain) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') ||
                          std::string_view("-._~").find(ch) != std::string_view::npos ||
                          plain.find(ch) != std::string_view::npos;
        if (kept) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// What stays as written: in recipients, what an address and the list of
// them use; in a telephone number also its parameters' ";" and "="; in a
// value, no separator of any kind.
constexpr std::string_view kRecipientPlain = "!$'()*+,:@";
constexpr std::string_view kNumberPlain = "!$'()*+,:@;=/";
constexpr std::string_view kValuePlain = "!$'()*,:@/";

constexpr std::array<std::string_view, 5> kMailParameters = {"to", "cc", "bcc", "subject", "body"};

// The part before the first "?", decoded once and cut at a "?" that
// decoding shows.
std::string AddressPart(std::string_view rest) {
    std::string address = Decoded(rest.substr(0, rest.find('?')));
    const std::size_t hidden = address.find('?');
    if (hidden != std::string::npos) address.resize(hidden);
    return address;
}

std::string CleanMail(std::string_view rest) {
    std::string out = "mailto:" + Encoded(AddressPart(rest), kRecipientPlain);
    const std::size_t mark = rest.find('?');
    if (mark == std::string_view::npos) return out;
    char separator = '?';
    for (std::size_t start = mark + 1; start <= rest.size();) {
        std::size_t end = rest.find_first_of("&;", start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view part = rest.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string name = Decoded(part.substr(0, equals));
        for (const std::string_view known : kMailParameters) {
            if (!EqualNoCase(name, known)) continue;
            out += separator;
            out += known;
            out += '=';
            out += Encoded(Decoded(part.substr(equals + 1)), kValuePlain);
            separator = '&';
            break;
        }
    }
    return out;
}

}  // namespace

std::string CleanDesktopAddress(const std::string& uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string::npos) return uri;
    const std::string_view scheme(uri.data(), colon);
    const std::string_view rest = std::string_view(uri).substr(colon + 1);
    if (EqualNoCase(scheme, "mailto")) return CleanMail(rest);
    if (EqualNoCase(scheme, "tel")) return "tel:" + Encoded(AddressPart(rest), kNumberPlain);
    return uri;
}

}  // namespace Korvane::platform
