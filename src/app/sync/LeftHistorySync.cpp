#include "app/sync/LeftHistorySync.h"

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "service/MCSyncQueue.h"
#include "service/SyncOperations.h"

namespace Korvane {

bool SyncLeftHistory(MCBookDataBase& db, MCSyncQueue& queue, const std::wstring& userId,
                     MCBookRecord& book) {
    const std::wstring previous = book.ID;
    std::int32_t operation = kSyncDelHistory;
    book.InHistory = false;
    if (book.InShelf) {
        book.ID = NewGuidString();
        db.SetBookID(book.SiteID, book.StoryID, book.ID);
        operation = kSyncModifyHistory;
    }
    return queue.SyncBook(previous, userId, operation, book);
}

}  // namespace Korvane
