// MD5 digests (RFC 1321) and their 32-digit upper-case hexadecimal form,
// which names books and chapter cache files and signs service requests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvane {

using Md5Digest = std::array<std::uint8_t, 16>;

// The RFC 1321 context: bit count, chaining values and the block buffer.
struct Md5Context {
    std::uint32_t count[2] = {0, 0};
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::uint8_t buffer[64] = {};
};

// Feeds bytes: every full 64-byte block is transformed, the rest kept.
void Md5Update(Md5Context& context, const void* data, std::size_t length);
// Transforms one 64-byte block into the chaining values.
void Md5Transform(std::uint32_t state[4], const std::uint8_t block[64]);
// Pads, appends the bit length and writes the digest.
void Md5Final(Md5Context& context, Md5Digest& digest);

// Two upper-case hexadecimal digits per byte, in byte order.
std::wstring DigestToHex(const Md5Digest& digest);

// The digest of `length` bytes. For a null buffer or a length of 0 nothing
// is computed and `digest` is left as the caller set it.
void Md5OfBuffer(const void* data, std::ptrdiff_t length, Md5Digest& digest);
// The same as text; the text of the untouched digest when nothing was hashed.
std::wstring Md5HexOfBuffer(const void* data, std::ptrdiff_t length, Md5Digest& digest);

// The digest of the UTF-8 bytes of `text` as text. An empty text gives 32
// '0' characters, not the digest of empty data.
std::wstring Md5HexOfString(const std::wstring& text);

// The digest of a whole file; false when it cannot be opened or is empty.
bool Md5OfFile(const std::wstring& path, Md5Digest& digest);
// The same as text; empty when Md5OfFile fails.
std::wstring Md5HexOfFile(const std::wstring& path);

}  // namespace Korvane
