// The archive format's signatures and fixed sizes, little-endian field
// access for its headers, and chunked copying of entry data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Korvane {

// Record signatures and fixed header sizes of the archive format.
inline constexpr uint32_t kZipLocalSignature = 0x04034B50;
inline constexpr uint32_t kZipCentralSignature = 0x02014B50;
inline constexpr uint32_t kZipEndSignature = 0x06054B50;
inline constexpr std::size_t kZipLocalHeaderSize = 30;
inline constexpr std::size_t kZipCentralHeaderSize = 46;
inline constexpr std::size_t kZipEndRecordSize = 22;
// General-purpose flag: sizes and CRC follow the data instead of the header.
inline constexpr uint16_t kZipFlagSizesFollow = 0x0008;

inline uint16_t ReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes fields one after another into a buffer the caller sized.
class ZipBytes {
public:
    explicit ZipBytes(uint8_t* at) : p_(at) {}
    ZipBytes& Put8(uint8_t v) {
        *p_++ = v;
        return *this;
    }
    ZipBytes& Put16(uint16_t v) {
        *p_++ = static_cast<uint8_t>(v);
        *p_++ = static_cast<uint8_t>(v >> 8);
        return *this;
    }
    ZipBytes& Put32(uint32_t v) {
        Put16(static_cast<uint16_t>(v));
        return Put16(static_cast<uint16_t>(v >> 16));
    }
    ZipBytes& PutBytes(const void* data, std::size_t size) {
        if (size != 0) std::memcpy(p_, data, size);
        p_ += size;
        return *this;
    }

private:
    uint8_t* p_;
};

// Copies through `buffer` until `read(into, size)` gives 0 bytes; false when a
// read gives a negative count or `write(data, size)` fails.
template <class Read, class Write>
bool CopyChunks(uint8_t* buffer, std::size_t size, Read read, Write write) {
    for (;;) {
        const long n = read(buffer, size);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!write(static_cast<const uint8_t*>(buffer), static_cast<std::size_t>(n))) return false;
    }
}

}  // namespace Korvane
