#include "platform/net/InflateHttpBody.h"

#include <zlib.h>

#include <algorithm>

namespace Korvane::platform {

namespace {

// A zlib stream starts with CMF/FLG: method 8 (deflate), a window of at most
// 32 KB, and a header checksum that makes the pair a multiple of 31.
bool LooksLikeZlibHeader(const unsigned char* data, std::size_t size) {
    if (size < 2) return false;
    const unsigned cmf = data[0], flg = data[1];
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

}  // namespace

bool InflateHttpBody(const unsigned char* data, std::size_t size, HttpBodyCoding coding,
                     std::string& out, std::size_t limit, bool* tooLarge) {
    class ToString : public IInflateOutput {
    public:
        explicit ToString(std::string& text) : text_(text) {}
        unsigned char* Resize(std::size_t size) override {
            text_.resize(size);
            return reinterpret_cast<unsigned char*>(text_.data());
        }

    private:
        std::string& text_;
    } output(out);
    return InflateHttpBody(data, size, coding, output, limit, tooLarge);
}

bool InflateHttpBody(const unsigned char* data, std::size_t size, HttpBodyCoding coding,
                     IInflateOutput& out, std::size_t limit, bool* tooLarge) {
    out.Resize(0);
    if (tooLarge) *tooLarge = false;
    if (data == nullptr || size == 0) return false;

    int windowBits = 0;
    if (coding == HttpBodyCoding::Gzip) {
        windowBits = 15 + 32;  // zlib or gzip header, detected automatically
    } else {
        windowBits = LooksLikeZlibHeader(data, size) ? 15 : -15;
    }

    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) return false;

    std::size_t capacity = std::min(kInitialInflateBuffer, limit);
    unsigned char* buffer = out.Resize(capacity);
    if (buffer == nullptr) {
        inflateEnd(&zs);
        return false;
    }
    std::size_t produced = 0;
    std::size_t consumed = 0;
    bool ok = true;

    for (;;) {
        // When the buffer is full at the limit, decode into one scratch byte: any
        // output there means the body is larger than allowed.
        unsigned char scratch = 0;
        bool probing = false;
        if (produced == capacity) {
            if (capacity >= limit) {
                probing = true;
            } else {
                capacity = std::min(capacity * 2, limit);
                buffer = out.Resize(capacity);
                if (buffer == nullptr) {
                    ok = false;
                    break;
                }
            }
        }
        const std::size_t inChunk = std::min<std::size_t>(size - consumed, 1u << 30);
        const std::size_t outChunk =
            probing ? 1 : std::min<std::size_t>(capacity - produced, 1u << 30);
        zs.next_in = const_cast<unsigned char*>(data + consumed);
        zs.avail_in = static_cast<uInt>(inChunk);
        zs.next_out = probing ? &scratch : buffer + produced;
        zs.avail_out = static_cast<uInt>(outChunk);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        consumed += inChunk - zs.avail_in;
        const std::size_t got = outChunk - zs.avail_out;
        if (probing && got > 0) {
            ok = false;
            if (tooLarge) *tooLarge = true;
            break;
        }
        if (!probing) produced += got;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR) {
            // No progress possible: either the input is used up (a truncated body)
            // or the output is full (grown on the next turn).
            if (consumed == size) break;
            if (!probing && produced == capacity) continue;
            ok = false;
            break;
        }
        if (rc != Z_OK) {
            ok = false;
            break;
        }
        if (consumed == size && zs.avail_out > 0) break;  // input used up, output flushed
    }
    inflateEnd(&zs);
    if (!ok) {
        out.Resize(0);
        return false;
    }
    out.Resize(produced);
    return true;
}

}  // namespace Korvane::platform
