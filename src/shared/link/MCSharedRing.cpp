#include "shared/link/MCSharedRing.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "platform/core/Text.h"
#include "shared/link/MCLinkNames.h"

namespace Korvane {

std::intptr_t MCSharedRing::Write(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!block_.IsOpen() || block_.ReadOnly()) {
        if (!block_.Create(kRingName, kBytes)) {
            return -1;
        }
    }
    std::u16string units = platform::WideToUtf16(text);
    std::size_t length = std::min(units.size(), kMaxTextUnits);
    // Never leave half of a pair at the cut.
    if (length < units.size() && length > 0 && units[length - 1] >= 0xD800 &&
        units[length - 1] <= 0xDBFF) {
        --length;
    }
    const std::intptr_t offset = next_;
    unsigned char* out = block_.Data() + offset * 2;
    for (std::size_t i = 0; i < length; ++i) {
        out[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
    }
    out[2 * length] = 0;
    out[2 * length + 1] = 0;
    std::atomic_thread_fence(std::memory_order_release);
    next_ = offset >= kLastOffset ? 0 : offset + static_cast<std::intptr_t>(kSlotUnits);
    return offset;
}

bool MCSharedRing::OpenForReading() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (block_.IsOpen()) {
        return true;
    }
    return block_.Open(kRingName, kBytes, true);
}

bool MCSharedRing::IsSlotOffset(std::intptr_t offset) {
    return offset >= 0 && offset <= kLastOffset &&
           offset % static_cast<std::intptr_t>(kSlotUnits) == 0;
}

bool MCSharedRing::Read(std::intptr_t offset, std::wstring* text) {
    if (text != nullptr) {
        text->clear();
    }
    if (!IsSlotOffset(offset) || !OpenForReading()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::atomic_thread_fence(std::memory_order_acquire);
    const auto* slot = reinterpret_cast<const char*>(block_.Data() + offset * 2);
    if (text != nullptr) {
        *text = platform::Utf16LeBytesToWide(std::string_view(slot, kSlotUnits * 2), true);
    }
    return true;
}

void MCSharedRing::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    block_.Close();
}

}  // namespace Korvane
