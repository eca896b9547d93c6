// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320), table-driven,
// eight bytes per step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Korvane {

// Continues `crc` (0 for a new run) over `size` bytes and returns the new value.
uint32_t UpdateCrc32(uint32_t crc, const void* data, std::size_t size);

}  // namespace Korvane
