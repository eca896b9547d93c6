#include "base/Md5.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "base/Utf8.h"
#include "platform/core/FileSystem.h"

namespace Korvane {
namespace {

inline std::uint32_t Rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (~x & z);
}
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & z) | (y & ~z);
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

// Per-step shift amounts and the sine table T[i] = floor(abs(sin(i+1)) * 2^32).
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void EncodeLittleEndian(std::uint8_t* out, const std::uint32_t* in, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i) {
        for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<std::uint8_t>(in[i] >> (8 * b));
    }
}

}  // namespace

void Md5Transform(std::uint32_t state[4], const std::uint8_t block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = static_cast<std::uint32_t>(block[i * 4]) |
               (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int k;
        if (i < 16) {
            f = F(b, c, d);
            k = i;
        } else if (i < 32) {
            f = G(b, c, d);
            k = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = H(b, c, d);
            k = (3 * i + 5) % 16;
        } else {
            f = I(b, c, d);
            k = (7 * i) % 16;
        }
        const std::uint32_t rotated = b + Rotl(a + f + x[k] + kSine[i], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5Update(Md5Context& context, const void* data, std::size_t length) {
    const auto* input = static_cast<const std::uint8_t*>(data);
    std::size_t index = (context.count[0] >> 3) & 0x3F;
    // Bit count modulo 2^64, kept as two 32-bit words.
    const std::uint32_t low = context.count[0];
    context.count[0] += static_cast<std::uint32_t>(length << 3);
    if (context.count[0] < low) ++context.count[1];
    context.count[1] += static_cast<std::uint32_t>(static_cast<std::uint64_t>(length) >> 29);
    const std::size_t partLength = 64 - index;
    std::size_t i = 0;
    if (length >= partLength) {
        std::memcpy(&context.buffer[index], input, partLength);
        Md5Transform(context.state, context.buffer);
        for (i = partLength; i + 63 < length; i += 64) Md5Transform(context.state, &input[i]);
        index = 0;
    }
    if (length > i) std::memcpy(&context.buffer[index], &input[i], length - i);
}

void Md5Final(Md5Context& context, Md5Digest& digest) {
    static const std::uint8_t kPadding[64] = {0x80};
    std::uint8_t bits[8];
    EncodeLittleEndian(bits, context.count, 2);
    const std::size_t index = (context.count[0] >> 3) & 0x3F;
    const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    Md5Update(context, kPadding, padLength);
    Md5Update(context, bits, 8);
    EncodeLittleEndian(digest.data(), context.state, 4);
    context = Md5Context{};
}

std::wstring DigestToHex(const Md5Digest& digest) {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(32);
    for (std::uint8_t b : digest) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

void Md5OfBuffer(const void* data, std::ptrdiff_t length, Md5Digest& digest) {
    if (!data || length <= 0) return;
    Md5Context context;
    Md5Update(context, data, static_cast<std::size_t>(length));
    Md5Final(context, digest);
}

std::wstring Md5HexOfBuffer(const void* data, std::ptrdiff_t length, Md5Digest& digest) {
    Md5OfBuffer(data, length, digest);
    return DigestToHex(digest);
}

std::wstring Md5HexOfString(const std::wstring& text) {
    Md5Digest digest{};
    std::string utf8;
    EncodeUtf8(utf8, text);
    Md5OfBuffer(utf8.data(), static_cast<std::ptrdiff_t>(utf8.size()), digest);
    return DigestToHex(digest);
}

bool Md5OfFile(const std::wstring& path, Md5Digest& digest) {
    if (path.empty()) return false;
    std::ifstream file(platform::ToNativePath(path), std::ios::binary);
    if (!file) return false;
    Md5Context context;
    std::vector<char> block(65536);
    std::uint64_t total = 0;
    for (;;) {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize got = file.gcount();
        if (got <= 0) break;
        Md5Update(context, block.data(), static_cast<std::size_t>(got));
        total += static_cast<std::uint64_t>(got);
    }
    if (file.bad() || total == 0) return false;
    Md5Final(context, digest);
    return true;
}

std::wstring Md5HexOfFile(const std::wstring& path) {
    Md5Digest digest{};
    if (!Md5OfFile(path, digest)) return {};
    return DigestToHex(digest);
}

}  // namespace Korvane
