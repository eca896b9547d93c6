#include "app/downloads/MCDownloadFeature.h"

#include <algorithm>
#include <optional>

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/gui/Window.h"

namespace Korvane {

namespace p = platform;

MCDownloadFeature::MCDownloadFeature(MCShelfMainFeature& shelf) : shelf_(shelf) {}

MCDownloadFeature::~MCDownloadFeature() {
    Close();
}

void MCDownloadFeature::Attach(MCFeatureHost& host) {
    host_ = &host;
    shelf_.SetShelfLoadedHandler(
        [this](const std::vector<MCShelfBookRecord>& records) { OnShelfLoaded(records); });
    host.Answers(MCMainQuestion::DownloadRunning,
                 [this] { return manager_ && manager_->IsDownloading(); });
    host.OnStep(MCMainStep::ShelfCheck, [this] { CheckShelfUpdates(); });
    host.OnStep(MCMainStep::Created, [this] { CreateAdvert(); });
    host.OnStep(MCMainStep::Closing, [this] { Close(); });
}

void MCDownloadFeature::Close() {
    // The engine stops first: nothing it queued after this reaches the
    // window (the relays drop what is left when the feature goes).
    checker_.reset();
    manager_.reset();
    for (MCPopupHandle<MCDownloadTipWnd>& tip : tips_) {
        if (MCDownloadTipWnd* open = tip.Get()) open->SetSink(nullptr);
        tip.Destroy();
    }
    tips_.clear();
    advert_.Destroy();
}

// ---------------------------------------------------------------------------
// Advert
// ---------------------------------------------------------------------------
void MCDownloadFeature::CreateAdvert() {
    if (advert_) return;
    auto* advert = new MCAdvertWnd;
    if (advert->CreateHidden()) {
        advert_ = MCPopupHandle<MCAdvertWnd>(advert);
    } else {
        delete advert;
    }
}

void MCDownloadFeature::ShowAdvert(const std::wstring& text) {
    MCAdvertWnd* advert = advert_.Get();
    if (!advert) return;
    // The reply is a page body: a line break or blanks around the address
    // are not part of it.
    const std::size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return;
    const std::size_t last = text.find_last_not_of(L" \t\r\n");
    advert->ShowAdvert(host_ ? host_->Handle() : nullptr, text.substr(first, last - first + 1));
}

std::vector<MCDownloadTipWnd*> MCDownloadFeature::Tips() const {
    std::vector<MCDownloadTipWnd*> open;
    for (const MCPopupHandle<MCDownloadTipWnd>& tip : tips_) {
        if (MCDownloadTipWnd* wnd = tip.Get()) open.push_back(wnd);
    }
    return open;
}

// ---------------------------------------------------------------------------
// Downloads
// ---------------------------------------------------------------------------
void MCDownloadFeature::OnShelfLoaded(const std::vector<MCShelfBookRecord>& records) {
    if (!manager_) manager_ = std::make_unique<MCBookDLMgr>(&downloadRelay_);
    manager_->UpdateBooks(records);
}

void MCDownloadFeature::OnDownloadStarted(const std::wstring& siteId, const std::wstring& storyId) {
    if (MCBookShelf* shelf = shelf_.Shelf().Shelf()) shelf->OnDownloadStarted(siteId, storyId);
}

void MCDownloadFeature::OnDownloadQueued(const std::wstring& siteId, const std::wstring& storyId) {
    if (MCBookShelf* shelf = shelf_.Shelf().Shelf()) shelf->OnDownloadQueued(siteId, storyId);
}

void MCDownloadFeature::OnDownloadFailed(const std::wstring& siteId, const std::wstring& storyId) {
    if (MCBookShelf* shelf = shelf_.Shelf().Shelf()) shelf->OnDownloadFailed(siteId, storyId);
}

void MCDownloadFeature::OnDownloadProgress(const std::wstring& siteId, const std::wstring& storyId,
                                           float percent) {
    if (MCBookShelf* shelf = shelf_.Shelf().Shelf()) {
        shelf->OnDownloadProgress(siteId, storyId, percent);
    }
}

void MCDownloadFeature::OnDownloadFinished(MCBook*, const std::wstring& siteId,
                                           const std::wstring& storyId) {
    // The book object may be gone by now: only its keys are used.
    MCBookShelf* shelf = shelf_.Shelf().Shelf();
    if (!shelf) return;
    shelf->OnDownloadFinished(siteId, storyId);
    if (MCSettings::GetFinishTip()) ShowFinishedTip(siteId, storyId);
}

void MCDownloadFeature::ShowFinishedTip(const std::wstring& siteId, const std::wstring& storyId) {
    auto* tip = new MCDownloadTipWnd(siteId, storyId);
    if (!tip->CreateAtCorner(host_ ? host_->Handle() : nullptr)) {
        delete tip;
        return;
    }
    tip->SetSink(this);
    tips_.emplace_back(tip);
    tip->FadeIn();
}

// ---------------------------------------------------------------------------
// Tips
// ---------------------------------------------------------------------------
void MCDownloadFeature::RemoveTip(MCDownloadTipWnd* tip) {
    const HWindow handle = tip ? tip->GetHWND() : nullptr;
    tips_.erase(std::remove_if(tips_.begin(), tips_.end(),
                               [&](const MCPopupHandle<MCDownloadTipWnd>& held) {
                                   return held.Holds(handle);
                               }),
                tips_.end());
}

void MCDownloadFeature::StartRead(const std::wstring& siteId, const std::wstring& storyId) {
    shelf_.Shelf().OpenBook(siteId, storyId);
}

void MCDownloadFeature::ShowShelf() {
    shelf_.ShowShelfPage();
}

// ---------------------------------------------------------------------------
// Shelf update check
// ---------------------------------------------------------------------------
void MCDownloadFeature::CheckShelfUpdates() {
    if (MCUpdateTipWnd* tip = shelf_.Shelf().UpdateTip()) tip->ClearUpdates();
    // The new checker is made while the old one still lives, so it never
    // takes the old one's address: what the old one queued stays stale.
    auto next = std::make_unique<ZRStoryConcern>();
    checker_.swap(next);
    next.reset();
    checker_->SetListener(&checkRelay_);
    checker_->Check();
}

void MCDownloadFeature::OnBookUpdated(ZRStoryConcern* checker, const std::wstring& siteId,
                                      const std::wstring& storyId) {
    // A dropped check's findings still arrive; they are stale.
    if (!checker || checker != checker_.get()) return;
    if (MCBookShelf* shelf = shelf_.Shelf().Shelf()) shelf->MarkBookUpdated(siteId, storyId);
    MCUpdateTipWnd* tip = shelf_.Shelf().UpdateTip();
    if (!tip) return;
    std::wstring name, author, newest;
    MCBookDataBase::Instance().GetBookSummary(siteId, storyId, name, author, newest);
    if (name.empty()) return;
    tip->AddUpdate(siteId, storyId, name, UpdateTipCover(siteId, storyId), newest);
}

void MCDownloadFeature::OnCheckFinished(ZRStoryConcern* checker) {
    if (!checker || checker != checker_.get()) return;
    MCUpdateTipWnd* tip = shelf_.Shelf().UpdateTip();
    if (tip && !tip->Entries().empty() && host_) {
        p::PostMessage(host_->Handle(), kMsgNewChaptersTip, 0, 0);
    }
}

}  // namespace Korvane
