// Growable buffer for HTTP bodies, whole files and decoded images: a heap
// block of exactly Size() elements, none when the size is 0. Sizes are
// size_t; a size whose byte count would not fit is refused, never wrapped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

namespace Korvane {

namespace detail {
// realloc behind a call the compiler does not look into: its use-after-free
// analysis takes a buffer appended from itself (which Append copies first)
// for a read of the freed block.
[[gnu::noinline]] inline void* ResizeBlock(void* block, std::size_t bytes) {
    return std::realloc(block, bytes);
}
}  // namespace detail

template <class T>
class ZRBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "ZRBuffer holds plain bytes and values");

public:
    ZRBuffer() = default;
    explicit ZRBuffer(std::size_t size) { Resize(size); }
    ZRBuffer(const ZRBuffer& other) { Assign(other.data_, other.size_); }
    ZRBuffer(ZRBuffer&& other) noexcept
        : size_(std::exchange(other.size_, 0)), data_(std::exchange(other.data_, nullptr)) {}
    ZRBuffer& operator=(const ZRBuffer& other) {
        if (this != &other) {
            Assign(other.data_, other.size_);
        }
        return *this;
    }
    ZRBuffer& operator=(ZRBuffer&& other) noexcept {
        if (this != &other) {
            std::free(data_);
            size_ = std::exchange(other.size_, 0);
            data_ = std::exchange(other.data_, nullptr);
        }
        return *this;
    }
    virtual ~ZRBuffer() { std::free(data_); }

    // Nothing when size equals Size(); otherwise the block is resized to
    // exactly size elements, keeping the first min(old, new) elements (new
    // ones are not initialised); 0 frees the block. The block is resized in
    // place where the allocator can (large blocks are remapped, not copied),
    // so growing or trimming a large buffer does not hold two copies. False,
    // with the buffer unchanged, when the memory cannot be had.
    bool Resize(std::size_t size) {
        if (size == size_) {
            return true;
        }
        if (size == 0) {
            std::free(data_);
            data_ = nullptr;
            size_ = 0;
            return true;
        }
        // No object may be larger than PTRDIFF_MAX bytes.
        if (size >
            static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(T)) {
            return false;
        }
        void* block = detail::ResizeBlock(data_, size * sizeof(T));
        if (block == nullptr) {
            return false;
        }
        data_ = static_cast<T*>(block);
        size_ = size;
        return true;
    }

    // Replaces the content with count elements from values.
    bool Assign(const T* values, std::size_t count) {
        if (values == nullptr && count != 0) {
            return false;
        }
        if (Inside(values)) {
            ZRBuffer copy;
            if (!copy.Assign(values, count)) {
                return false;
            }
            *this = std::move(copy);
            return true;
        }
        if (!Resize(count)) {
            return false;
        }
        if (count != 0) {
            std::memcpy(data_, values, count * sizeof(T));
        }
        return true;
    }

    // Appends count elements; false, unchanged, when the total would not fit.
    bool Append(const T* values, std::size_t count) {
        if (count == 0) {
            return true;
        }
        if (count > std::numeric_limits<std::size_t>::max() - size_) {
            return false;
        }
        if (values == nullptr) {
            return false;
        }
        if (Inside(values)) {
            ZRBuffer copy;
            return copy.Assign(values, count) && Append(copy.data_, count);
        }
        std::size_t old = size_;
        if (!Resize(old + count)) {
            return false;
        }
        std::memcpy(data_ + old, values, count * sizeof(T));
        return true;
    }

    void Clear() { Resize(0); }
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    T& operator[](std::size_t index) { return data_[index]; }
    const T& operator[](std::size_t index) const { return data_[index]; }

private:
    bool Inside(const T* p) const {
        return data_ != nullptr && !std::less<const T*>()(p, data_) &&
               std::less<const T*>()(p, data_ + size_);
    }

    std::size_t size_ = 0;
    T* data_ = nullptr;
};

}  // namespace Korvane
