// The ring "TomelSharedMemory" through which the reader hands texts (history
// record identifiers) to the main program: 2048 UTF-16LE units (4096 bytes)
// in 16 slots of 128 units. The reader writes each text at its next slot, cut
// to 127 units and followed by a NUL, and posts the slot's unit offset; the
// offset advances by 128 and wraps to 0 after 1920. The main program maps the
// ring read-only and reads a text only at a slot boundary, never past the
// end of that slot, whatever the block holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/core/SharedMemory.h"

namespace Korvane {

class MCSharedRing {
public:
    static constexpr std::size_t kUnits = 2048;
    static constexpr std::size_t kBytes = kUnits * 2;
    static constexpr std::size_t kSlotUnits = 128;
    static constexpr std::size_t kMaxTextUnits = kSlotUnits - 1;
    static constexpr std::intptr_t kLastOffset = kUnits - kSlotUnits;  // 1920

    MCSharedRing() = default;
    MCSharedRing(const MCSharedRing&) = delete;
    MCSharedRing& operator=(const MCSharedRing&) = delete;

    // Writes the text at the next slot and returns that slot's unit offset,
    // then advances; -1 when the ring cannot be opened. Safe from any thread.
    std::intptr_t Write(const std::wstring& text);

    // The main program's side: opens the existing ring read-only (once; it
    // stays open). False when there is none.
    bool OpenForReading();
    // A slot boundary: a multiple of 128 from 0 to 1920.
    static bool IsSlotOffset(std::intptr_t offset);
    // The text at a slot: up to its NUL, at most 128 units (a slot without a
    // NUL gives all of it). False for any other offset or when the ring
    // cannot be opened.
    bool Read(std::intptr_t offset, std::wstring* text);

    bool IsOpen() const { return block_.IsOpen(); }
    void Close();

private:
    mutable std::mutex mutex_;
    platform::SharedMemory block_;
    std::intptr_t next_ = 0;
};

}  // namespace Korvane
