#pragma once
// Decoding of compressed HTTP bodies ("gzip" and "deflate" content codings).

#include <cstddef>
#include <string>

#include "platform/net/HttpTransfer.h"

namespace Korvane::platform {

enum class HttpBodyCoding {
    Gzip,     // gzip or zlib header, detected from the data
    Deflate,  // the "deflate" coding: a zlib-wrapped stream or a bare deflate stream
};

// First size of the output buffer.
inline constexpr std::size_t kInitialInflateBuffer = 327680;

// Decodes `size` bytes at `data` into `out`. Decoding ends at the end of the
// compressed stream or when the input runs out (a truncated body gives what
// was decoded so far). Returns false for an empty input, a data error, or an
// output that would exceed `limit` bytes (then `*tooLarge` is set when given);
// `out` is then left empty.
bool InflateHttpBody(const unsigned char* data, std::size_t size, HttpBodyCoding coding,
                     std::string& out, std::size_t limit = kMaxHttpBody, bool* tooLarge = nullptr);

// Storage the decoded bytes go to.
class IInflateOutput {
public:
    virtual ~IInflateOutput() = default;
    // Room for exactly `size` bytes, the first ones kept; the start of the
    // storage, or null when the memory cannot be had (decoding then fails).
    virtual unsigned char* Resize(std::size_t size) = 0;
};

// The same into caller-owned storage (one that grows in place, say, so that
// a large body is never held twice while it grows); the storage ends at the
// decoded size, or at 0 when decoding failed.
bool InflateHttpBody(const unsigned char* data, std::size_t size, HttpBodyCoding coding,
                     IInflateOutput& out, std::size_t limit = kMaxHttpBody,
                     bool* tooLarge = nullptr);

}  // namespace Korvane::platform
