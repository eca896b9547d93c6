// Collects the body of an answer chunk by chunk into one block. When the
// answer announced its length, the block has that size from the start;
// otherwise (chunked answers, or more bytes than announced) it grows
// geometrically. The block is trimmed to the body and handed over without a
// copy, and never grows past the largest body taken in.
//
// A large body that a thread is done with can be kept for that thread's next
// answer of about its size (Recycle). The heap hands large blocks back to the
// system when they are freed, and a new one is then mapped page by page as
// the body is written into it, which costs more than receiving the body; a
// request thread that downloads one large page after another reuses one
// block instead. A thread keeps one such block; all threads together keep at
// most kMaxKeptBytes, and a thread's block goes when the thread ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/ZRBuffer.h"
#include "platform/net/HttpTransfer.h"

namespace Korvane {

class HttpBodyCollector {
public:
    static constexpr std::size_t kMaxBody = platform::kMaxHttpBody;
    static constexpr std::size_t kFirstBlock = 64u * 1024u;
    // Blocks kept for reuse: from this size on (smaller ones the heap keeps
    // mapped by itself), up to kMaxKeptBlock each and kMaxKeptBytes in all.
    static constexpr std::size_t kMinKeptBlock = 64u * 1024u;
    static constexpr std::size_t kMaxKeptBlock = 8u * 1024u * 1024u;
    static constexpr std::size_t kMaxKeptBytes = 32u * 1024u * 1024u;

    // The answer announced `length` bytes; only before the first chunk.
    // Lengths above kMaxBody are not trusted for one block up front.
    void Expect(std::size_t length) {
        if (filled_ != 0 || length == 0 || length > kMaxBody) return;
        if (TakeKept(length, block_)) return;
        if (!block_.Resize(length)) block_.Clear();  // no block: the chunks grow one instead
    }

    // Keeps a body block that its owner is done with for this thread's next
    // answer, in place of the one kept before; frees it when it is too small
    // or too large to keep, or when the budget of all threads is spent.
    // `block` is empty afterwards.
    static void Recycle(ZRBuffer<unsigned char>&& block);

    // False when the body would grow past kMaxBody or the memory for the
    // chunk cannot be had.
    bool Append(const char* data, std::size_t size) {
        if (size == 0) return true;
        if (size > kMaxBody - filled_) return false;
        const std::size_t needed = filled_ + size;
        if (needed > block_.Size()) {
            const std::size_t grown =
                std::min(kMaxBody, std::max(block_.Size(), kFirstBlock / 2) * 2);
            if (!block_.Resize(std::max(needed, grown))) return false;
        }
        std::memcpy(block_.Data() + filled_, data, size);
        filled_ = needed;
        return true;
    }

    std::size_t Size() const { return filled_; }

    // Moves the body into `to` and empties the collector; false when the
    // memory for it cannot be had.
    bool Take(ZRBuffer<unsigned char>& to) {
        const bool ok = block_.Resize(filled_);
        if (ok) to = std::move(block_);
        Clear();
        return ok;
    }

    void Clear() {
        block_.Clear();
        filled_ = 0;
    }

private:
    // Moves this thread's kept block into `to` when it holds `length` bytes
    // and wastes no more than its own half; `to` then has exactly `length`.
    static bool TakeKept(std::size_t length, ZRBuffer<unsigned char>& to);

    ZRBuffer<unsigned char> block_;  // filled_ bytes of body, then room to grow
    std::size_t filled_ = 0;
};

}  // namespace Korvane
