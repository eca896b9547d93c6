// The archive writer's own deflate compressor: a raw RFC 1951 stream at the
// maximum-compression setting (lazy matching over a 32 KiB window, block ends
// chosen by symbol counts and a size estimate, each block stored, fixed or
// dynamic, whichever is shortest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane {

class ZRDeflater {
public:
    // Hands out up to `size` input bytes into `buffer`; returns the number
    // given, 0 at the end of the input, a negative value on a read error.
    using ReadFunction = std::function<long(uint8_t* buffer, std::size_t size)>;
    // Takes compressed bytes; false when they could not be written.
    using WriteFunction = std::function<bool(const uint8_t* data, std::size_t size)>;

    ZRDeflater();
    ~ZRDeflater();
    ZRDeflater(const ZRDeflater&) = delete;
    ZRDeflater& operator=(const ZRDeflater&) = delete;

    // Compresses the whole input into one raw deflate stream. False when a
    // read or a write failed or a consistency check of the compressor did not
    // hold; Error() then says which.
    bool Compress(const ReadFunction& read, const WriteFunction& write);

    // Bytes of the last stream written.
    uint64_t CompressedSize() const;
    // The message of the last failure, empty after a success.
    const std::string& Error() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// One-call form over a memory buffer. False only on an internal failure.
bool DeflateBuffer(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out);

}  // namespace Korvane
