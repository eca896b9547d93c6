// Named shared memory between the two programs: a file of that name in the
// private runtime folder, mapped into each process. The content outlives
// the mappings (it stays in the file until the file is removed).
#pragma once

#include <cstddef>
#include <string>

namespace Korvane::platform {

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { Close(); }
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Opens the block read-write, creating it when missing; a new block (and
    // a shorter existing file) is extended to size with zero bytes.
    // created tells whether this call made the file.
    bool Create(const std::wstring& name, std::size_t size, bool* created = nullptr);
    // Opens an existing block of at least size bytes and maps size bytes.
    bool Open(const std::wstring& name, std::size_t size, bool readOnly);
    // Unmaps; the block's content stays.
    void Close();

    bool IsOpen() const { return data_ != nullptr; }
    unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool ReadOnly() const { return readOnly_; }

    // Path of the block's file; empty for an invalid name or when there is
    // no usable runtime folder.
    static std::wstring PathOf(const std::wstring& name);
    static bool Remove(const std::wstring& name);

private:
    bool Map(int fd, std::size_t size, bool readOnly);

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool readOnly_ = false;
};

}  // namespace Korvane::platform
