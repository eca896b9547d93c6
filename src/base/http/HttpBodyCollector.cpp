#include "base/http/HttpBodyCollector.h"

#include <atomic>

namespace Korvane {

namespace {

// Bytes in the blocks that all threads keep.
std::atomic<std::size_t> g_keptBytes{0};

// One thread's kept block; it is freed, and taken off the budget, when the
// thread ends.
struct KeptBlock {
    ZRBuffer<unsigned char> block;

    ~KeptBlock() { Drop(); }

    void Drop() {
        g_keptBytes.fetch_sub(block.Size(), std::memory_order_relaxed);
        block.Clear();
    }
};

thread_local KeptBlock t_kept;

}  // namespace

void HttpBodyCollector::Recycle(ZRBuffer<unsigned char>&& block) {
    ZRBuffer<unsigned char> given(std::move(block));
    const std::size_t size = given.Size();
    if (size < kMinKeptBlock || size > kMaxKeptBlock) return;
    // The block kept before goes first, so that it does not count twice.
    t_kept.Drop();
    std::size_t kept = g_keptBytes.load(std::memory_order_relaxed);
    do {
        if (size > kMaxKeptBytes - std::min(kept, kMaxKeptBytes)) return;
    } while (!g_keptBytes.compare_exchange_weak(kept, kept + size, std::memory_order_relaxed));
    t_kept.block = std::move(given);
}

bool HttpBodyCollector::TakeKept(std::size_t length, ZRBuffer<unsigned char>& to) {
    ZRBuffer<unsigned char>& kept = t_kept.block;
    const std::size_t size = kept.Size();
    if (size == 0 || length > size || size - length > size / 2) return false;
    g_keptBytes.fetch_sub(size, std::memory_order_relaxed);
    to = std::move(kept);
    // Shrinking stays in place; the rest of a larger block goes back to the heap.
    if (!to.Resize(length)) to.Clear();
    return to.Size() == length;
}

}  // namespace Korvane
