// Collects the body of an answer chunk by chunk. When the answer announced
// its length, the chunks go straight into one block of that size, which is
// then handed over without a copy; otherwise (chunked answers, or more bytes
// than announced) they go into a block that grows geometrically.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "base/ZRBuffer.h"

namespace Korvane {

class HttpBodyCollector {
public:
    // Announced lengths above this are not trusted for one block up front.
    static constexpr std::size_t kMaxAnnouncedBlock = 64u * 1024u * 1024u;

    // The answer announced `length` bytes; only before the first chunk.
    void Expect(std::size_t length) {
        if (Size() != 0 || length == 0 || length > kMaxAnnouncedBlock) return;
        if (!block_.Resize(length)) block_.Clear();  // no block: the chunks grow one instead
        filled_ = 0;
    }

    // False when the memory for the chunk cannot be had.
    bool Append(const char* data, std::size_t size) {
        if (size == 0) return true;
        if (spill_.empty() && filled_ + size <= block_.Size() && block_.Size() != 0) {
            std::memcpy(block_.Data() + filled_, data, size);
            filled_ += size;
            return true;
        }
        try {
            if (filled_ != 0) {
                // More than announced: carry on in the growing block.
                spill_.reserve(2 * (filled_ + size));
                spill_.assign(reinterpret_cast<const char*>(block_.Data()), filled_);
                filled_ = 0;
            }
            block_.Clear();
            spill_.append(data, size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::size_t Size() const { return spill_.empty() ? filled_ : spill_.size(); }

    // Moves the body into `to` and empties the collector; false when the
    // memory for it cannot be had.
    bool Take(ZRBuffer<unsigned char>& to) {
        bool ok = true;
        if (!spill_.empty()) {
            ok = to.Assign(reinterpret_cast<const unsigned char*>(spill_.data()), spill_.size());
        } else if (filled_ == block_.Size()) {
            to = std::move(block_);
        } else {
            // Fewer bytes than announced.
            ok = block_.Resize(filled_);
            if (ok) to = std::move(block_);
        }
        Clear();
        return ok;
    }

    void Clear() {
        block_.Clear();
        filled_ = 0;
        std::string().swap(spill_);
    }

private:
    ZRBuffer<unsigned char> block_;
    std::size_t filled_ = 0;
    std::string spill_;
};

}  // namespace Korvane
