// Parses an address the way the engine does (the WHATWG URL rules, without a
// base address) and writes it back as the engine would.
#include "platform/web/DroppedAddress.h"

#include <glib.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Korvane::platform {

namespace {

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}
int HexValue(char c) {
    if (IsAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The schemes whose addresses the engine parses with a host and a path.
bool IsSpecial(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
           scheme == "ftp" || scheme == "file";
}
int DefaultPort(const std::string& scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

// Which ASCII characters each part of an address has percent-encoded;
// every byte of a non-ASCII character is, in every part.
enum class Encode { Controls, Query, SpecialQuery, Path, Userinfo };

bool Encoded(unsigned char c, Encode set) {
    if (c < 0x20 || c >= 0x7f) return true;
    if (set == Encode::Controls) return false;
    if (c == ' ' || c == '"' || c == '#' || c == '<' || c == '>') return true;
    if (set == Encode::Query) return false;
    if (set == Encode::SpecialQuery) return c == '\'';
    if (c == '?' || c == '^' || c == '`' || c == '{' || c == '}') return true;
    if (set == Encode::Path) return false;
    return c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' || c == '\\' ||
           c == ']' || c == '|';
}

void AppendEncoded(std::string& out, std::string_view in, Encode set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        if (Encoded(c, set)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += ch;
        }
    }
}
std::string EncodedText(std::string_view in, Encode set) {
    std::string out;
    AppendEncoded(out, in, set);
    return out;
}

std::string PercentDecoded(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 &&
            HexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// One part of an IPv4 address: decimal, octal with a leading 0, or
// hexadecimal with a leading 0x.
std::optional<std::uint64_t> Ipv4Number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int radix = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        radix = 16;
        s.remove_prefix(2);
    } else if (s.size() >= 2 && s[0] == '0') {
        radix = 8;
        s.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : s) {
        const int digit = HexValue(c);
        if (digit < 0 || digit >= radix) return std::nullopt;
        // Any part this long is too big for an address: kept from overflowing.
        if (value > (std::uint64_t{1} << 40)) return value;
        value = value * radix + static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::vector<std::string_view> Split(std::string_view s, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find(at, start);
        parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Whether the engine reads a host as an IPv4 address: its last part (a dot
// at the end aside) is a number.
bool EndsInNumber(std::string_view host) {
    std::vector<std::string_view> parts = Split(host, '.');
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), IsAsciiDigit)) return true;
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           Ipv4Number(last).has_value();
}

std::optional<std::string> Ipv4Host(std::string_view host) {
    std::vector<std::string_view> parts = Split(host, '.');
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        const std::optional<std::uint64_t> n = Ipv4Number(part);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const std::uint64_t room = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= room) return std::nullopt;
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// An IPv6 address (without its brackets), written in its shortest form.
std::optional<std::string> Ipv6Host(std::string_view s) {
    std::array<std::uint16_t, 8> pieces{};
    int piece = 0;
    int compress = -1;
    std::size_t i = 0;
    if (i < s.size() && s[i] == ':') {
        if (s.size() < 2 || s[1] != ':') return std::nullopt;
        i += 2;
        compress = ++piece;
    }
    while (i < s.size()) {
        if (piece == 8) return std::nullopt;
        if (s[i] == ':') {
            if (compress >= 0) return std::nullopt;
            ++i;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && i < s.size() && HexValue(s[i]) >= 0) {
            value = value * 16 + static_cast<unsigned>(HexValue(s[i]));
            ++i;
            ++length;
        }
        if (i < s.size() && s[i] == '.') {
            // An IPv4 address in its last two pieces.
            if (length == 0) return std::nullopt;
            i -= static_cast<std::size_t>(length);
            if (piece > 6) return std::nullopt;
            int seen = 0;
            while (i < s.size()) {
                if (seen > 0) {
                    if (s[i] != '.' || seen >= 4) return std::nullopt;
                    ++i;
                }
                if (i >= s.size() || !IsAsciiDigit(s[i])) return std::nullopt;
                int number = -1;
                while (i < s.size() && IsAsciiDigit(s[i])) {
                    if (number == 0) return std::nullopt;
                    number = (number < 0 ? 0 : number * 10) + (s[i] - '0');
                    if (number > 255) return std::nullopt;
                    ++i;
                }
                pieces[piece] = static_cast<std::uint16_t>(pieces[piece] * 256 + number);
                ++seen;
                if (seen == 2 || seen == 4) ++piece;
            }
            if (seen != 4) return std::nullopt;
            break;
        }
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (i >= s.size()) return std::nullopt;
        } else if (i < s.size()) {
            return std::nullopt;
        }
        pieces[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress >= 0) {
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(pieces[piece], pieces[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    // The longest run of two or more zero pieces (the first of equal ones)
    // is written as "::".
    int runStart = -1, runLength = 0;
    for (int at = 0; at < 8;) {
        if (pieces[at] != 0) {
            ++at;
            continue;
        }
        int end = at;
        while (end < 8 && pieces[end] == 0) ++end;
        if (end - at > runLength && end - at > 1) {
            runStart = at;
            runLength = end - at;
        }
        at = end;
    }
    std::string out;
    bool ignore0 = false;
    for (int at = 0; at < 8; ++at) {
        if (ignore0 && pieces[at] == 0) continue;
        ignore0 = false;
        if (at == runStart) {
            out += at == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        char hex[8];
        g_snprintf(hex, sizeof hex, "%x", pieces[at]);
        out += hex;
        if (at != 7) out += ':';
    }
    return out;
}

bool IsForbiddenHostCharacter(unsigned char c) {
    return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' ||
           c == ':' || c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' ||
           c == ']' || c == '|';
}
bool IsForbiddenDomainCharacter(unsigned char c) {
    return IsForbiddenHostCharacter(c) || c < 0x20 || c == '%' || c == 0x7f;
}

// A domain name in its ASCII form as the engine writes it (UTS #46 with the
// non-transitional rules, hyphens and lengths not checked), or none where
// the engine finds it no name.
std::optional<std::string> DomainToAscii(const std::string& domain) {
    if (!g_utf8_validate(domain.data(), static_cast<gssize>(domain.size()), nullptr)) {
        return std::nullopt;
    }
    static UIDNA* const idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* made =
            uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status);
        return U_SUCCESS(status) ? made : nullptr;
    }();
    if (!idna) return std::nullopt;
    constexpr std::uint32_t kAllowed =
        UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
        UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    std::string out(domain.size() * 4 + 64, '\0');
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    std::int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()),
                               out.data(), static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), '\0');
        status = U_ZERO_ERROR;
        info = UIDNA_INFO_INITIALIZER;
        length = uidna_nameToASCII_UTF8(idna, domain.data(),
                                        static_cast<std::int32_t>(domain.size()), out.data(),
                                        static_cast<std::int32_t>(out.size()), &info, &status);
    }
    if (U_FAILURE(status) || (info.errors & ~kAllowed) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// The host of a web scheme's address: an IPv6 address, a domain name in its
// ASCII form or an IPv4 address.
std::optional<std::string> SpecialHost(std::string_view input) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return std::nullopt;
        const std::optional<std::string> v6 = Ipv6Host(input.substr(1, input.size() - 2));
        if (!v6) return std::nullopt;
        return "[" + *v6 + "]";
    }
    std::optional<std::string> ascii = DomainToAscii(PercentDecoded(input));
    if (!ascii) return std::nullopt;
    std::string domain = std::move(*ascii);
    if (domain.empty()) return std::nullopt;
    for (char c : domain) {
        if (IsForbiddenDomainCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    }
    if (EndsInNumber(domain)) return Ipv4Host(domain);
    return domain;
}

// The host of another scheme's address, kept as written but for
// percent-encoding.
std::optional<std::string> OpaqueHost(std::string_view input) {
    if (!input.empty() && input.front() == '[') return SpecialHost(input);
    for (char c : input) {
        if (IsForbiddenHostCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return EncodedText(input, Encode::Controls);
}

bool IsSingleDot(std::string_view s) {
    return s == "." || LowerAscii(s) == "%2e";
}
bool IsDoubleDot(std::string_view s) {
    const std::string l = LowerAscii(s);
    return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// A drive letter of a file address, "C:" or "C|": the engine keeps it as
// the first segment of the path.
bool IsDriveLetter(std::string_view s) {
    return s.size() == 2 && IsAsciiAlpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// The segments of a path given after its first slash, "." and ".." resolved.
// For a file address without a host a drive letter that comes first is
// written "C:"; in any file address "C:" first stays where ".." would go
// above it.
std::vector<std::string> PathSegments(std::string_view path, bool file = false,
                                      bool drives = false) {
    std::vector<std::string> segments;
    const std::vector<std::string_view> parts = Split(path, '/');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (IsDoubleDot(parts[i])) {
            const bool keep = file && segments.size() == 1 && segments[0].size() == 2 &&
                              IsAsciiAlpha(segments[0][0]) && segments[0][1] == ':';
            if (!segments.empty() && !keep) segments.pop_back();
            if (last) segments.emplace_back();
        } else if (IsSingleDot(parts[i])) {
            if (last) segments.emplace_back();
        } else {
            std::string segment = EncodedText(parts[i], Encode::Path);
            if (drives && segments.empty() && IsDriveLetter(segment)) segment[1] = ':';
            segments.push_back(std::move(segment));
        }
    }
    return segments;
}

struct Authority {
    std::string userinfo;  // with its "@", or empty
    std::string host;
    std::string port;  // with its ":", or empty
};

// The user's name and password, the host and the port of `input`.
std::optional<Authority> ParseAuthority(std::string_view input, const std::string& scheme,
                                        bool special) {
    Authority out;
    const std::size_t at = input.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view credentials = input.substr(0, at);
        const std::size_t colon = credentials.find(':');
        const std::string user = EncodedText(credentials.substr(0, colon), Encode::Userinfo);
        const std::string password =
            colon == std::string_view::npos
                ? std::string()
                : EncodedText(credentials.substr(colon + 1), Encode::Userinfo);
        if (!user.empty() || !password.empty()) {
            out.userinfo = user + (password.empty() ? "" : ":" + password) + "@";
        }
        input.remove_prefix(at + 1);
        if (input.empty()) return std::nullopt;
    }
    std::size_t colon = std::string_view::npos;
    bool inBrackets = false;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '[') inBrackets = true;
        if (input[i] == ']') inBrackets = false;
        if (input[i] == ':' && !inBrackets) {
            colon = i;
            break;
        }
    }
    const std::string_view host = input.substr(0, colon);
    if (colon != std::string_view::npos) {
        const std::string_view port = input.substr(colon + 1);
        if (!std::all_of(port.begin(), port.end(), IsAsciiDigit)) return std::nullopt;
        if (!port.empty()) {
            long value = 0;
            for (char c : port) {
                value = value * 10 + (c - '0');
                if (value > 65535) return std::nullopt;
            }
            if (value != DefaultPort(scheme)) out.port = ":" + std::to_string(value);
        }
    }
    if (special && host.empty()) return std::nullopt;
    if (!out.port.empty() || !out.userinfo.empty()) {
        if (host.empty()) return std::nullopt;
    }
    std::optional<std::string> parsed = special ? SpecialHost(host) : OpaqueHost(host);
    if (!parsed) return std::nullopt;
    out.host = std::move(*parsed);
    return out;
}

std::string JoinedPath(const std::vector<std::string>& segments) {
    std::string out;
    for (const std::string& segment : segments) out += "/" + segment;
    return out;
}

}  // namespace

std::string CanonicalAddress(const std::string& uri) {
    std::string text = uri;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        text = fixed;
        g_free(fixed);
    }
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    std::string input;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') input += text[i];
    }

    if (input.empty() || !IsAsciiAlpha(input[0])) return "";
    std::size_t colon = 1;
    while (colon < input.size() &&
           (IsAsciiAlpha(input[colon]) || IsAsciiDigit(input[colon]) || input[colon] == '+' ||
            input[colon] == '-' || input[colon] == '.')) {
        ++colon;
    }
    if (colon >= input.size() || input[colon] != ':') return "";
    const std::string scheme = LowerAscii(std::string_view(input).substr(0, colon));
    const bool special = IsSpecial(scheme);

    // The fragment is left out; the query is what follows the first "?".
    std::string rest = input.substr(colon + 1);
    rest = rest.substr(0, rest.find('#'));
    std::optional<std::string> query;
    if (const std::size_t q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.resize(q);
    }
    if (special) {
        for (char& c : rest) {
            if (c == '\\') c = '/';
        }
    }

    std::string out = scheme + ":";
    std::string_view hier = rest;
    if (scheme == "file") {
        std::string host;
        if (hier.starts_with("//")) {
            hier.remove_prefix(2);
            const std::size_t slash = hier.find('/');
            const std::string_view written = hier.substr(0, slash);
            // "file://C:/" names a drive, not a host.
            if (!IsDriveLetter(written)) {
                hier = slash == std::string_view::npos ? std::string_view() : hier.substr(slash);
                if (!written.empty()) {
                    const std::optional<std::string> parsed = SpecialHost(written);
                    if (!parsed) return "";
                    if (*parsed != "localhost") host = *parsed;
                }
            }
        }
        if (hier.starts_with('/')) hier.remove_prefix(1);
        out += "//" + host + JoinedPath(PathSegments(hier, true, host.empty()));
    } else if (special) {
        while (hier.starts_with('/')) hier.remove_prefix(1);
        const std::size_t slash = hier.find('/');
        const std::optional<Authority> authority =
            ParseAuthority(hier.substr(0, slash), scheme, true);
        if (!authority) return "";
        hier = slash == std::string_view::npos ? std::string_view() : hier.substr(slash + 1);
        out += "//" + authority->userinfo + authority->host + authority->port +
               JoinedPath(PathSegments(hier));
    } else if (hier.starts_with("//")) {
        hier.remove_prefix(2);
        const std::size_t slash = hier.find('/');
        const std::optional<Authority> authority =
            ParseAuthority(hier.substr(0, slash), scheme, false);
        if (!authority) return "";
        out += "//" + authority->userinfo + authority->host + authority->port;
        if (slash != std::string_view::npos) {
            out += JoinedPath(PathSegments(hier.substr(slash + 1)));
        }
    } else if (hier.starts_with('/')) {
        const std::vector<std::string> segments = PathSegments(hier.substr(1));
        // A path that starts with an empty segment would read as a host.
        if (segments.size() > 1 && segments.front().empty()) out += "/.";
        out += JoinedPath(segments);
    } else {
        AppendEncoded(out, hier, Encode::Controls);
    }
    if (query) {
        out += '?';
        AppendEncoded(out, *query, special ? Encode::SpecialQuery : Encode::Query);
    }
    return out;
}

bool SameAddress(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const std::string ca = CanonicalAddress(a);
    return !ca.empty() && ca == CanonicalAddress(b);
}

bool DropWindow::TakeDropNavigation(const std::string& address) {
    if (!dropped_) return false;
    const bool dropped =
        std::any_of(addresses_.begin(), addresses_.end(),
                    [&](const std::string& written) { return SameAddress(written, address); });
    if (dropped) Forget();
    return dropped;
}

}  // namespace Korvane::platform
