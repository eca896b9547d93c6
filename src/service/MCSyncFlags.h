// What of the signed-in user's service data has been merged in this window's
// lifetime: the three flags that decide whether a local change is sent at
// once or queued, and the bookshelf as last downloaded. Guarded by one lock
// (the window's SyncFlagLock); any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/ZRLock.h"
#include "database/MCBookRecords.h"

namespace Korvane {

class MCSyncFlags {
public:
    bool CategoriesSynced() const;
    bool ShelfSynced() const;
    bool HistorySynced() const;
    void SetCategoriesSynced(bool on);
    void SetHistorySynced(bool on);
    // The downloaded bookshelf; sets ShelfSynced.
    void SetServerShelf(std::vector<MCBookRecord> books);
    std::vector<MCBookRecord> ServerShelf() const;
    // Logout: all three false, the bookshelf forgotten.
    void Clear();
    // lParam of message 2058: bit 0 categories, bit 1 bookshelf, bit 2 history.
    std::uintptr_t Bits() const;

private:
    mutable ZRLock SyncFlagLock;
    bool CategoriesSynced_ = false;
    bool ShelfSynced_ = false;
    bool HistorySynced_ = false;
    std::vector<MCBookRecord> ServerShelfBooks;
};

}  // namespace Korvane
