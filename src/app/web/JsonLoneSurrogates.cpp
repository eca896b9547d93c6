#include "app/web/JsonLoneSurrogates.h"

#include "platform/core/Text.h"

namespace Korvane {

namespace {

// The unit of the "\uXXXX" escape at `at`, or -1 when there is none.
int EscapedUnit(std::string_view json, std::size_t at) {
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = platform::HexDigitValue(static_cast<unsigned char>(json[i]));
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHigh(int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string MendLoneSurrogateEscapes(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    std::size_t i = 0;
    while (i < json.size()) {
        if (json[i] != '\\' || i + 1 >= json.size()) {
            out += json[i++];
            continue;
        }
        // Every backslash of JSON text opens an escape inside a string, so
        // escapes are read one after another.
        const int unit = EscapedUnit(json, i);
        if (IsHigh(unit) && IsLow(EscapedUnit(json, i + 6))) {
            out.append(json.substr(i, 12));
            i += 12;
        } else if (IsHigh(unit) || IsLow(unit)) {
            out += "\\ufffd";
            i += 6;
        } else {
            out.append(json.substr(i, 2));
            i += 2;
        }
    }
    return out;
}

}  // namespace Korvane
