// The named shared block "X_TomelReader" through which the main program
// hands a book to the reader program: seven UTF-16LE slots of 255 units
// (510 bytes, at most 254 units of text and a NUL, zero-filled), then a flag
// byte passed through unchanged and a filled byte set to 1 last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/SharedMemory.h"

namespace Korvane {

class ZRDataShare {
public:
    static constexpr const wchar_t* kName = L"X_TomelReader";
    static constexpr std::size_t kSlotCount = 7;
    static constexpr std::size_t kSlotUnits = 255;
    static constexpr std::size_t kMaxTextUnits = kSlotUnits - 1;
    static constexpr std::size_t kSlotBytes = kSlotUnits * 2;
    static constexpr std::size_t kFlagOffset = kSlotCount * kSlotBytes;  // 3570
    static constexpr std::size_t kFilledOffset = kFlagOffset + 1;        // 3571
    static constexpr std::size_t kSize = kFilledOffset + 1;              // 3572

    // Slot meanings.
    enum Slot : std::size_t {
        kSiteId = 0,
        kStoryId = 1,
        kChapterId = 2,  // empty: the reader shows the chapter list
        kStoryName = 3,
        kAuthor = 4,
        kExtra5 = 5,
        kExtra6 = 6,
    };
    using Texts = std::array<std::wstring, kSlotCount>;

    ZRDataShare() = default;
    // Unmaps this process's view; the block's content stays for the reader.
    virtual ~ZRDataShare() = default;
    ZRDataShare(const ZRDataShare&) = delete;
    ZRDataShare& operator=(const ZRDataShare&) = delete;

    // Creates the block, or opens it when it exists, read-write.
    bool Open();
    bool IsOpen() const { return block_.IsOpen(); }

    // Zeroes the block, writes the texts (each cut to 254 UTF-16 units, never
    // inside a surrogate pair) and the flag, then sets the filled byte.
    // False when the block is not open.
    bool Set(const Texts& texts, uint8_t flag);

    // When the filled byte is 1: the seven texts and the flag, true. Else
    // empty texts, flag 0, false.
    bool Get(Texts& texts, uint8_t& flag) const;
    // Zeroes the whole block, so that it reads as never filled. False when
    // the block is not open.
    bool Clear();
    bool IsFilled() const;

    const unsigned char* View() const { return block_.Data(); }

private:
    platform::SharedMemory block_;
};

}  // namespace Korvane
