// Joins the bookshelf's changes to the account's sync queue: every shelf,
// history and category change the shelf makes is sent for the signed-in user
// or queued, as the queue decides.
#pragma once

#include "app/MCMainFeature.h"
#include "app/shelf/IShelfSync.h"

namespace Korvane {

class MCShelfMainFeature;
class MCSyncFeature;

class MCShelfSyncJoin : public MCMainFeature, public IShelfSync {
public:
    MCShelfSyncJoin(MCShelfMainFeature& shelf, MCSyncFeature& sync);
    ~MCShelfSyncJoin() override;

    void Attach(MCFeatureHost& host) override;

    bool SyncBook(const std::wstring& previousId, int op, const MCBookRecord& book) override;
    void SyncCategory(int op, const MCCategoryRecord& category) override;

private:
    MCShelfMainFeature& shelf_;
    MCSyncFeature& sync_;
};

}  // namespace Korvane
