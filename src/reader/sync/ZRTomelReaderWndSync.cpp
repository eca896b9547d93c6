// The reader window's part in sending its changes to the service: the
// reading view's history changes, the add-to-shelf dialog's shelf and
// category changes and the style controls' settings go through MCReaderSync;
// what it reports reaches the main window by posted messages and the ring.
#include <mutex>

#include "database/MCBookDataBase.h"
#include "reader/ZRTomelReaderWnd.h"
#include "service/MCUser.h"
#include "shared/link/MCLink.h"

namespace Korvane {

class ZRTomelReaderWnd::SyncLink : public IReaderSyncHost {
public:
    explicit SyncLink(MCSharedRing& ring) : ring_(ring) {}
    void OnChangeQueued() override { PostToProgramWindow(kMainWindowClass, kMsgUserInfoChanged); }
    void OnHistoryState(HistorySyncKind kind, const std::wstring& recordId) override {
        PostHistorySyncState(ring_, kind, recordId);
    }

private:
    MCSharedRing& ring_;
};

void ZRTomelReaderWnd::StartSync() {
    if (Sync) return;
    syncLink_ = std::make_shared<SyncLink>(ring_);
    Sync = std::make_unique<MCReaderSync>(MCBookDataBase::Instance(), *syncLink_);
    UploadSettings = [this] {
        if (Sync) Sync->UploadSettings(TheUser().Record());
    };
}

void ZRTomelReaderWnd::SyncHistory(const std::wstring& kind, const std::wstring& bookId,
                                   const std::wstring& siteId, const std::wstring& storyId) {
    PostToProgramWindow(kMainWindowClass, kMsgReloadHistory);
    bool allowed;
    {
        std::lock_guard<std::mutex> lock(gateMutex_);
        allowed = HistoryAllowed;
    }
    if (Sync) Sync->SyncHistory(TheUser().Record(), allowed, kind, bookId, siteId, storyId);
}

void ZRTomelReaderWnd::SyncShelf(const std::wstring& kind, const std::wstring& bookId,
                                 const std::wstring& siteId, const std::wstring& storyId) {
    if (Sync) Sync->SyncShelf(TheUser().Record(), kind, bookId, siteId, storyId);
}

void ZRTomelReaderWnd::SyncCategory(const std::wstring& kind, const std::wstring&,
                                    const std::wstring& categoryName) {
    bool allowed;
    {
        std::lock_guard<std::mutex> lock(gateMutex_);
        allowed = CategoryAllowed;
    }
    if (Sync) Sync->SyncCategory(TheUser().Record(), allowed, kind, categoryName);
}

}  // namespace Korvane
