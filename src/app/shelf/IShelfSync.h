// What the shelf asks of the synchronisation with the web service. The
// service client implements it; until it is attached the shelf uses
// MCNoShelfSync, which sends and queues nothing.
#pragma once

#include <string>

#include "database/MCBookRecords.h"
#include "service/SyncOperations.h"

namespace Korvane {

class IShelfSync {
public:
    virtual ~IShelfSync() = default;
    // Sends the book operation for the signed-in user, or queues it; true
    // when it was sent. `previousId` is the book's record identifier before
    // the change (the book carries its new one).
    virtual bool SyncBook(const std::wstring& previousId, int op, const MCBookRecord& book) = 0;
    // Sends or queues a category operation for the signed-in user.
    virtual void SyncCategory(int op, const MCCategoryRecord& category) = 0;
};

class MCNoShelfSync : public IShelfSync {
public:
    bool SyncBook(const std::wstring&, int, const MCBookRecord&) override { return false; }
    void SyncCategory(int, const MCCategoryRecord&) override {}
};

}  // namespace Korvane
