#include "platform/web/OutsideAddress.h"

#include <string_view>
#include <utility>
#include <vector>

namespace Korvane::platform {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One round of percent-decoding; a "%" without two hexadecimal digits stays.
std::string PercentDecoded(std::string_view text) {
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

// Decoded until a round changes nothing (a value encoded twice is read as a
// program that decodes twice would read it).
std::string FullyDecoded(std::string_view text) {
    std::string now(text);
    for (;;) {
        std::string next = PercentDecoded(now);
        if (next == now) return now;
        now = std::move(next);
    }
}

std::string_view WithoutLeading(std::string_view text, std::string_view set) {
    const std::size_t first = text.find_first_not_of(set);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

constexpr std::string_view kBlanks = " \t\r\n\f\v";
constexpr std::string_view kBlanksAndQuotes = " \t\r\n\f\v\"'";

bool NamesLocalFile(std::string_view parameter) {
    const std::size_t equals = parameter.find('=');
    const std::string name = FullyDecoded(parameter.substr(0, equals));
    if (StartsWithNoCase(WithoutLeading(name, kBlanks), "attach")) return true;
    if (equals == std::string_view::npos) return false;
    const std::string value = FullyDecoded(parameter.substr(equals + 1));
    const std::string_view bare = WithoutLeading(value, kBlanksAndQuotes);
    return StartsWithNoCase(bare, "/") || StartsWithNoCase(bare, "~") ||
           StartsWithNoCase(bare, "file:");
}

}  // namespace

std::string WithoutLocalFileParameters(const std::string& uri) {
    const std::size_t mark = uri.find('?');
    if (mark == std::string::npos) return uri;
    // The parameters kept, each with the separator written before it.
    std::vector<std::pair<char, std::string_view>> kept;
    bool dropped = false;
    const std::string_view all(uri);
    char separator = '?';
    for (std::size_t start = mark + 1;;) {
        const std::size_t end = all.find_first_of("&;", start);
        const std::string_view part =
            all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (NamesLocalFile(part)) {
            dropped = true;
        } else {
            kept.emplace_back(separator, part);
        }
        if (end == std::string_view::npos) break;
        separator = all[end];
        start = end + 1;
    }
    if (!dropped) return uri;
    std::string out = uri.substr(0, mark);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        out += i == 0 ? '?' : kept[i].first;
        out += kept[i].second;
    }
    return out;
}

}  // namespace Korvane::platform
