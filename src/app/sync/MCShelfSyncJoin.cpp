#include "app/sync/MCShelfSyncJoin.h"

#include "app/shelf/MCShelfMainFeature.h"
#include "app/sync/MCSyncFeature.h"
#include "service/MCSyncQueue.h"

namespace Korvane {

MCShelfSyncJoin::MCShelfSyncJoin(MCShelfMainFeature& shelf, MCSyncFeature& sync)
    : shelf_(shelf), sync_(sync) {}

// Features go in the reverse order of their attaching: the shelf, attached
// first, outlives this join and must not call it any more.
MCShelfSyncJoin::~MCShelfSyncJoin() {
    shelf_.Shelf().SetSync(nullptr);
}

void MCShelfSyncJoin::Attach(MCFeatureHost&) {
    shelf_.Shelf().SetSync(this);
}

bool MCShelfSyncJoin::SyncBook(const std::wstring& previousId, int op, const MCBookRecord& book) {
    // An empty user: the signed-in user's change.
    return sync_.Queue().SyncBook(previousId, std::wstring(), op, book);
}

void MCShelfSyncJoin::SyncCategory(int op, const MCCategoryRecord& category) {
    sync_.Queue().SyncCategory(std::wstring(), op, category);
}

}  // namespace Korvane
