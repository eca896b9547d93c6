#include "base/ZRDataShare.h"

#include <atomic>
#include <cstring>

#include "platform/core/Text.h"

namespace Korvane {

bool ZRDataShare::Open() {
    if (block_.IsOpen()) {
        return true;
    }
    return block_.Create(kName, kSize);
}

bool ZRDataShare::Clear() {
    if (!block_.IsOpen()) return false;
    std::memset(block_.Data(), 0, kSize);
    return true;
}

bool ZRDataShare::Set(const Texts& texts, uint8_t flag) {
    if (!block_.IsOpen()) {
        return false;
    }
    unsigned char* view = block_.Data();
    std::memset(view, 0, kSize);
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        std::u16string units = platform::WideToUtf16(texts[slot]);
        std::size_t length = std::min(units.size(), kMaxTextUnits);
        // A pair cut in half would reach the reader as a broken character.
        if (length == kMaxTextUnits && length < units.size() && units[length - 1] >= 0xD800 &&
            units[length - 1] <= 0xDBFF) {
            --length;
        }
        unsigned char* out = view + slot * kSlotBytes;
        for (std::size_t i = 0; i < length; ++i) {
            out[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
            out[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
        }
    }
    view[kFlagOffset] = flag;
    // The filled byte goes last, after every slot is in place.
    std::atomic_thread_fence(std::memory_order_release);
    view[kFilledOffset] = 1;
    return true;
}

bool ZRDataShare::IsFilled() const {
    return block_.IsOpen() && block_.Data()[kFilledOffset] == 1;
}

bool ZRDataShare::Get(Texts& texts, uint8_t& flag) const {
    for (std::wstring& text : texts) {
        text.clear();
    }
    flag = 0;
    if (!IsFilled()) {
        return false;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    const unsigned char* view = block_.Data();
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const auto* in = reinterpret_cast<const char*>(view + slot * kSlotBytes);
        texts[slot] = platform::Utf16LeBytesToWide(std::string_view(in, 2 * kSlotUnits), true);
    }
    flag = view[kFlagOffset];
    return true;
}

}  // namespace Korvane
