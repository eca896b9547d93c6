// A paint manager hands some messages of a native child window (a command it
// sends, a box asking its colours) back to that child, offset by a fixed
// number so the child tells them from messages of its own.
#pragma once

#include <cstdint>

namespace Korvane {

inline constexpr std::uint32_t kReflectedMessageBase = 0x2000;

// The number a message arrives under at the child it is reflected to.
constexpr std::uint32_t ReflectedMessage(std::uint32_t message) {
    return kReflectedMessageBase + message;
}

}  // namespace Korvane
