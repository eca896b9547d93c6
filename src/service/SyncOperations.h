// The nine synchronisation operations of the account's categories, reading
// history and bookshelf, with the names both programs store in the SyncType
// column of the queue tables SyncCategory and SyncBook.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane {

enum MCSyncOperation : std::int32_t {
    kSyncNone = 0,
    kSyncAddCategory = 1,
    kSyncDelCategory = 2,
    kSyncAddHistory = 3,
    kSyncDelHistory = 4,
    kSyncModifyHistory = 5,
    kSyncClrHistory = 6,
    kSyncAddBookShelf = 7,
    kSyncDelBookShelf = 8,
    kSyncModifyBookShelf = 9,
};

// "AddCategory" ... "ModifyBookShelf"; empty text for any other code.
std::wstring SyncTypeName(std::int32_t operation);
// The code of a stored name (exact spelling); 0 for any other text.
std::int32_t SyncTypeFromName(const std::wstring& name);

inline bool IsCategoryOperation(std::int32_t operation) {
    return operation == kSyncAddCategory || operation == kSyncDelCategory;
}
inline bool IsBookOperation(std::int32_t operation) {
    return operation >= kSyncAddHistory && operation <= kSyncModifyBookShelf;
}

}  // namespace Korvane
