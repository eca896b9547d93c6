#include "base/zip/ZRZipTime.h"

#include <ctime>

namespace Korvane {

namespace {

bool ToLocal(int64_t unixTime, std::tm& out) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    return localtime_r(&t, &out) != nullptr;
}

int64_t FromLocal(std::tm tm) {
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace

int64_t FileTimeToUnix(uint64_t fileTime) {
    return (static_cast<int64_t>(fileTime) - static_cast<int64_t>(kFileTimeOfUnixEpoch)) / 10000000;
}

uint64_t UnixToFileTime(int64_t unixTime) {
    return kFileTimeOfUnixEpoch + static_cast<uint64_t>(unixTime) * 10000000ull;
}

uint32_t UnixToDosDateTime(int64_t unixTime) {
    std::tm tm{};
    if (!ToLocal(unixTime, tm)) return (1u << 21) | (1u << 16);  // 1980-01-01
    int year = tm.tm_year + 1900;
    if (year < 1980) return (1u << 21) | (1u << 16);
    if (year > 2107) {
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    }
    uint32_t date =
        static_cast<uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    uint32_t time = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return date << 16 | time;
}

int64_t DosDateTimeToUnix(uint32_t dosDateTime) {
    uint32_t date = dosDateTime >> 16;
    uint32_t time = dosDateTime & 0xFFFF;
    std::tm tm{};
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>((time & 0x1F) * 2);
    if (tm.tm_mon < 0) tm.tm_mon = 0;
    if (tm.tm_mday == 0) tm.tm_mday = 1;
    return FromLocal(tm);
}

int64_t ClampUnixTimeForArchive(int64_t unixTime) {
    std::tm tm{};
    if (!ToLocal(unixTime, tm)) return 0;
    if (tm.tm_year < 70) {
        tm.tm_year = 70;
        tm.tm_mon = 0;
        tm.tm_mday = 1;
    } else if (tm.tm_year > 137) {
        tm.tm_year = 137;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
    } else {
        return unixTime;
    }
    return FromLocal(tm);
}

}  // namespace Korvane
