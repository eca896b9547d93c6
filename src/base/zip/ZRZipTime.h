// Time conversions of the archive kit: Unix times, file times (100 ns steps
// since 1601-01-01 UTC) and the DOS date and time of ZIP headers, which count
// in local time.
#pragma once

#include <cstdint>

namespace Korvane {

inline constexpr uint64_t kFileTimeOfUnixEpoch = 116444736000000000ull;

int64_t FileTimeToUnix(uint64_t fileTime);
uint64_t UnixToFileTime(int64_t unixTime);

// DOS date (high word) and time (low word) of a Unix time in local time.
// Dates before 1980 give 1980-01-01 00:00:00, after 2107 the last DOS second.
uint32_t UnixToDosDateTime(int64_t unixTime);

// The Unix time of a DOS date and time read as local time.
int64_t DosDateTimeToUnix(uint32_t dosDateTime);

// The Unix time stored in the extended-timestamp field: the local calendar
// date of `unixTime`, with years before 1970 moved to 1 January 1970 and
// years after 2037 to 31 December 2037 (time of day kept), read back as
// local time.
int64_t ClampUnixTimeForArchive(int64_t unixTime);

}  // namespace Korvane
