// fuzz-options: -max_len=300000 -timeout=30
// Our deflate, read in chunks of a size the input chooses, must inflate back
// (with zlib) to exactly the input.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/zip/ZRDeflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks how many bytes each read hands out at most.
    const std::size_t chunk = static_cast<std::size_t>(data[0]) * 97 + 1;
    ++data;
    --size;
    std::size_t pos = 0;
    std::vector<uint8_t> packed;
    Korvane::ZRDeflater deflater;
    const bool ok = deflater.Compress(
        [&](uint8_t* buffer, std::size_t want) -> long {
            std::size_t n = std::min({want, chunk, size - pos});
            if (n != 0) std::memcpy(buffer, data + pos, n);
            pos += n;
            return static_cast<long>(n);
        },
        [&](const uint8_t* bytes, std::size_t n) {
            packed.insert(packed.end(), bytes, bytes + n);
            return true;
        });
    if (!ok || deflater.CompressedSize() != packed.size()) std::abort();

    std::vector<uint8_t> back(size + 1);
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) std::abort();
    zs.next_in = packed.data();
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = back.data();
    zs.avail_out = static_cast<uInt>(back.size());
    const int rc = inflate(&zs, Z_FINISH);
    const bool same = rc == Z_STREAM_END && zs.avail_in == 0 && zs.total_out == size &&
                      (size == 0 || std::memcmp(back.data(), data, size) == 0);
    inflateEnd(&zs);
    if (!same) std::abort();
    return 0;
}
