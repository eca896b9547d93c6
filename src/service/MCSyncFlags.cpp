#include "service/MCSyncFlags.h"

#include <utility>

namespace Korvane {

bool MCSyncFlags::CategoriesSynced() const {
    ZRAutoLock guard(SyncFlagLock);
    return CategoriesSynced_;
}

bool MCSyncFlags::ShelfSynced() const {
    ZRAutoLock guard(SyncFlagLock);
    return ShelfSynced_;
}

bool MCSyncFlags::HistorySynced() const {
    ZRAutoLock guard(SyncFlagLock);
    return HistorySynced_;
}

void MCSyncFlags::SetCategoriesSynced(bool on) {
    ZRAutoLock guard(SyncFlagLock);
    CategoriesSynced_ = on;
}

void MCSyncFlags::SetHistorySynced(bool on) {
    ZRAutoLock guard(SyncFlagLock);
    HistorySynced_ = on;
}

void MCSyncFlags::SetServerShelf(std::vector<MCBookRecord> books) {
    ZRAutoLock guard(SyncFlagLock);
    ServerShelfBooks = std::move(books);
    ShelfSynced_ = true;
}

std::vector<MCBookRecord> MCSyncFlags::ServerShelf() const {
    ZRAutoLock guard(SyncFlagLock);
    return ServerShelfBooks;
}

void MCSyncFlags::Clear() {
    ZRAutoLock guard(SyncFlagLock);
    CategoriesSynced_ = ShelfSynced_ = HistorySynced_ = false;
    ServerShelfBooks.clear();
}

std::uintptr_t MCSyncFlags::Bits() const {
    ZRAutoLock guard(SyncFlagLock);
    return (CategoriesSynced_ ? 1u : 0u) | (ShelfSynced_ ? 2u : 0u) | (HistorySynced_ ? 4u : 0u);
}

}  // namespace Korvane
