// What the cache clean-up may delete. Every book has a folder in the
// download folder named by its book key; the folders of books no longer on
// the shelf are cache. Nothing else in the download folder is: the user
// may have set it to a folder of their own files. So only sub-folders
// named like a book key (32 hexadecimal digits), that are real folders
// (not links) of this user, and whose book is not on the shelf are cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane {

enum class CacheRootCheck {
    Usable,
    NotAbsolute,  // empty or relative
    Root,         // "/"
    HomeFolder,   // the home folder itself
    Missing,      // not a folder of this user
};

// Whether a clean-up may look into `downloadDir` at all.
CacheRootCheck CheckCacheRoot(const std::wstring& downloadDir);

// A name of the form of a book key: 32 hexadecimal digits, any case.
bool IsBookKeyName(const std::wstring& name);

// The folders (full paths) of the download folder that are cache for a
// shelf whose books have the keys `shelfKeys` (compared without case), in
// directory order. Stops, with false, when `cancel` is set.
bool FindCacheFolders(const std::wstring& downloadDir, const std::vector<std::wstring>& shelfKeys,
                      const std::atomic<bool>* cancel, std::vector<std::wstring>& folders);

// The book keys of the shelf; false when the database cannot be read.
bool ReadShelfKeys(std::vector<std::wstring>& keys);

enum class CacheCleanResult {
    Done,
    Cancelled,
    Refused,          // the download folder may not be cleaned (see `root`)
    ShelfUnreadable,  // the shelf could not be read: nothing is deleted
};

struct CacheCleanOutcome {
    CacheCleanResult result = CacheCleanResult::Done;
    CacheRootCheck root = CacheRootCheck::Usable;
    int deleted = 0;               // cache folders deleted
    int found = 0;                 // cache folders found
    std::uint64_t freedBytes = 0;  // the sizes of the files in the deleted folders
};

// The sizes of the files below a folder; links are never followed (the
// clean-up removes the link, not what it points at).
std::uint64_t MeasureFolderBytes(const std::wstring& folder);

// What the end of a clean-up says it freed; the books of the shelf keep
// their folders, so it names the others: "书架以外的书没有缓存文件" when
// nothing was deleted, else "已删除 N 本书架以外的书的缓存，释放 X" with X in
// the largest unit it reaches (one decimal below 10).
std::wstring CacheFreedText(const CacheCleanOutcome& outcome);

// The whole clean-up: checks the download folder, reads the shelf with
// `readShelf`, finds the cache folders and deletes them one after another.
// `progress` gets 100 x deleted / found after each folder, and 100 when
// there is nothing to delete. `cancel` is tested between entries and
// between folders.
CacheCleanOutcome CleanCache(const std::wstring& downloadDir,
                             const std::function<bool(std::vector<std::wstring>&)>& readShelf,
                             const std::atomic<bool>* cancel,
                             const std::function<void(int)>& progress);

}  // namespace Korvane
