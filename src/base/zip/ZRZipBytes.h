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

// The fixed part of a central-directory record after its signature; the
// name, the extra field and the comment follow it in the file.
struct ZipCentralFields {
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t dosDateTime = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskNumber = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;
};

// Writes the signature and the fields: kZipCentralHeaderSize bytes.
inline void PutCentralFields(uint8_t* at, const ZipCentralFields& f) {
    ZipBytes b(at);
    b.Put32(kZipCentralSignature).Put16(f.versionMadeBy).Put16(f.versionNeeded);
    b.Put16(f.flags).Put16(f.method).Put32(f.dosDateTime).Put32(f.crc);
    b.Put32(f.compressedSize).Put32(f.uncompressedSize);
    b.Put16(f.nameLength).Put16(f.extraLength).Put16(f.commentLength);
    b.Put16(f.diskNumber).Put16(f.internalAttributes).Put32(f.externalAttributes);
    b.Put32(f.localHeaderOffset);
}

// Reads kZipCentralHeaderSize bytes; false when they do not start with the
// signature.
inline bool ReadCentralFields(const uint8_t* h, ZipCentralFields& f) {
    if (ReadLe32(h) != kZipCentralSignature) return false;
    f.versionMadeBy = ReadLe16(h + 4);
    f.versionNeeded = ReadLe16(h + 6);
    f.flags = ReadLe16(h + 8);
    f.method = ReadLe16(h + 10);
    f.dosDateTime = ReadLe32(h + 12);
    f.crc = ReadLe32(h + 16);
    f.compressedSize = ReadLe32(h + 20);
    f.uncompressedSize = ReadLe32(h + 24);
    f.nameLength = ReadLe16(h + 28);
    f.extraLength = ReadLe16(h + 30);
    f.commentLength = ReadLe16(h + 32);
    f.diskNumber = ReadLe16(h + 34);
    f.internalAttributes = ReadLe16(h + 36);
    f.externalAttributes = ReadLe32(h + 38);
    f.localHeaderOffset = ReadLe32(h + 42);
    return true;
}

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
