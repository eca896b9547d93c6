// The folder-size walk behind the cache reminder: how much the download
// folder holds in the folders of books that are no longer on the shelf.
// It measures the folders the clean-up would delete (FindCacheFolders), so
// a reminder never points at folders that "开始清理" leaves alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

// The bytes of the entries directly inside each cache folder of
// `downloadDir` for a shelf of the books `shelfKeys` (sub-folders count 0).
// Missing folders and unreadable entries count nothing.
std::uint64_t MeasureCacheBytes(const std::wstring& downloadDir,
                                const std::vector<std::wstring>& shelfKeys);

// True when `bytes`, in whole megabytes (rounded down), pass `limitMb`.
inline bool CacheOverLimit(std::uint64_t bytes, int limitMb) {
    return static_cast<std::int64_t>(bytes / 1024 / 1024) > limitMb;
}

// The whole walk as its thread runs it: the download folder and the shelf
// from the settings and the database; true when the reminder is due. False
// when the shelf cannot be read.
bool CacheReminderDue();

}  // namespace Korvane
