// The reader window's part in sending its changes to the service: the
// reading view's history changes, the add-to-shelf dialog's shelf and
// category changes and the style controls' settings go through MCReaderSync;
// what it reports reaches the main window by posted messages and the ring.

#include "database/MCBookDataBase.h"
#include "reader/window/ZRTomelReaderWnd.h"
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
    if (sync_) return;
    syncLink_ = std::make_shared<SyncLink>(ring_);
    sync_ = std::make_unique<MCReaderSync>(MCBookDataBase::Instance(), *syncLink_);
    hooks_.UploadSettings = [this] {
        if (sync_) sync_->UploadSettings(TheUser().Record());
    };
}

void ZRTomelReaderWnd::SyncHistory(const std::wstring& kind, const std::wstring& bookId,
                                   const std::wstring& siteId, const std::wstring& storyId) {
    PostToProgramWindow(kMainWindowClass, kMsgReloadHistory);
    const bool allowed = IsHistoryAllowed();
    if (sync_) sync_->SyncHistory(TheUser().Record(), allowed, kind, bookId, siteId, storyId);
}

bool ZRTomelReaderWnd::IsHistoryAllowed() const {
    return historyAllowed_;
}

bool ZRTomelReaderWnd::IsCategoryAllowed() const {
    return categoryAllowed_;
}

void ZRTomelReaderWnd::SyncShelf(const std::wstring& kind, const std::wstring& bookId,
                                 const std::wstring& siteId, const std::wstring& storyId) {
    if (sync_) sync_->SyncShelf(TheUser().Record(), kind, bookId, siteId, storyId);
}

void ZRTomelReaderWnd::SyncCategory(const std::wstring& kind, const std::wstring&,
                                    const std::wstring& categoryName) {
    const bool allowed = IsCategoryAllowed();
    if (sync_) sync_->SyncCategory(TheUser().Record(), allowed, kind, categoryName);
}

}  // namespace Korvane
