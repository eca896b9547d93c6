#include "base/Utf8.h"

#include <cstring>

#include "platform/core/Text.h"

namespace Korvane {
namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

bool EncodeUtf8(std::string& out, const wchar_t* text, std::size_t length) {
    out.clear();
    if (!text) return false;
    out = platform::WideToUtf8(std::wstring_view(text, length));
    return true;
}

bool EncodeUtf8(std::string& out, std::wstring_view text) {
    return EncodeUtf8(out, text.data() ? text.data() : L"", text.size());
}

bool DecodeUtf8(const char* bytes, std::size_t count, std::wstring& out) {
    if (!bytes) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < count) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        std::size_t need;
        char32_t c;
        char32_t minimum;
        if (lead >= 0xC0 && lead <= 0xDF) {
            need = 1;
            c = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            c = lead & 0x07;
            minimum = 0x10000;
        } else {
            return false;  // a continuation byte in lead position, or F5-FF
        }
        if (count - i - 1 < need) {
            // The input ends inside the sequence: success when what is left
            // is the beginning of it, failure when it is not.
            for (std::size_t j = i + 1; j < count; ++j) {
                if (!IsContinuation(p[j])) return false;
            }
            return true;
        }
        for (std::size_t k = 1; k <= need; ++k) {
            const unsigned char b = p[i + k];
            if (!IsContinuation(b)) return false;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(static_cast<wchar_t>(c));
        i += need + 1;
    }
    return true;
}

bool DecodeUtf8Z(const char* bytes, std::wstring& out) {
    if (!bytes) return false;
    return DecodeUtf8(bytes, std::strlen(bytes), out);
}

}  // namespace Korvane
