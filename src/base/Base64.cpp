#include "base/Base64.h"

#include <cstring>

namespace Korvane {
namespace {

int ValueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void ZRBase64::AllocateWork() {
    input_ = std::make_unique<unsigned char[]>(kWorkSize);
    output_ = std::make_unique<unsigned char[]>(kWorkSize);
}

std::size_t ZRBase64::Decode(const char* text, std::size_t length, unsigned char* out,
                             std::size_t outSize) {
    if (!out || outSize == 0) return 0;
    const std::size_t room = outSize - 1;
    std::size_t written = 0;
    if (text) {
        if (length == 0) length = std::strlen(text);
        unsigned bits = 0;  // pending bits, most recent in the low end
        int pending = 0;    // number of pending bits
        for (std::size_t i = 0; i < length && written < room; ++i) {
            const int v = ValueOf(static_cast<unsigned char>(text[i]));
            if (v < 0) break;  // '=' fill or a character outside the alphabet
            bits = (bits << 6) | static_cast<unsigned>(v);
            pending += 6;
            if (pending >= 8) {
                pending -= 8;
                out[written++] = static_cast<unsigned char>(bits >> pending);
                bits &= (1u << pending) - 1;
            }
        }
    }
    out[written] = 0;
    return written;
}

}  // namespace Korvane
