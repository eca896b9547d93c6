// Base64 decoding (RFC 4648 standard alphabet, '=' as fill).
#pragma once

#include <cstddef>
#include <memory>

namespace Korvane {

class ZRBase64 {
public:
    static constexpr std::size_t kWorkSize = 512;

    ZRBase64() = default;
    ~ZRBase64() = default;  // frees the work buffers
    ZRBase64(const ZRBase64&) = delete;
    ZRBase64& operator=(const ZRBase64&) = delete;

    // Allocates the two work buffers of kWorkSize bytes (zero-filled).
    void AllocateWork();
    unsigned char* input() { return input_.get(); }
    unsigned char* output() { return output_.get(); }

    // Decodes `text` (`length` characters; 0 means up to the first NUL) into
    // `out`, which holds `outSize` bytes. Decoding ends at the first '=' or
    // at the first character outside the alphabet (line breaks included);
    // complete groups of four give three bytes, a final two or three
    // characters one or two bytes. At most outSize-1 bytes are written, then
    // a NUL. Returns the number of bytes written before the NUL (0 when
    // `out` is null or outSize is 0).
    static std::size_t Decode(const char* text, std::size_t length, unsigned char* out,
                              std::size_t outSize);

private:
    std::unique_ptr<unsigned char[]> input_;
    std::unique_ptr<unsigned char[]> output_;
};

}  // namespace Korvane
