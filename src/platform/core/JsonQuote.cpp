#include "platform/core/JsonQuote.h"

#include "platform/core/Text.h"

namespace Korvane::platform {
namespace {

enum class Backslashes { Escaped, KeptAsWritten };

std::string Quote(std::string_view s, Backslashes backslashes) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += backslashes == Backslashes::Escaped ? "\\\\" : "\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else if (c == 0xE2 && i + 2 < s.size() &&
                           static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                            static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
                    // U+2028 / U+2029 end lines in older script parsers.
                    out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    i += 2;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string JsonQuote(std::string_view utf8) {
    return Quote(utf8, Backslashes::Escaped);
}

std::string JsonQuote(std::wstring_view text) {
    return JsonQuote(std::string_view(WideToUtf8(text)));
}

std::string JsonQuoteKeepingBackslashes(std::string_view utf8) {
    return Quote(utf8, Backslashes::KeptAsWritten);
}

}  // namespace Korvane::platform
