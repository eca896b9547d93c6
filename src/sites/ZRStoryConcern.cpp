#include "sites/ZRStoryConcern.h"

#include "base/Strings.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "sites/PendingRequest.h"
#include "sites/SiteDefaults.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

}  // namespace

ZRStoryConcern::~ZRStoryConcern() {
    SetListener(nullptr);
    DetachPendingRequest(lock_, pending_);
}

void ZRStoryConcern::SetListener(IStoryConcern* listener) {
    ZRAutoLock lock(lock_);
    listener_ = listener;
}

IStoryConcern* ZRStoryConcern::Listener() {
    ZRAutoLock lock(lock_);
    return listener_;
}

void ZRStoryConcern::LoadShelf() {
    entries_.clear();
    Db().GetShelfUpdateEntries(entries_);
}

void ZRStoryConcern::Check() {
    // A running check stops first: its replies walk the same shelf list.
    DetachPendingRequest(lock_, pending_);
    LoadShelf();
    index_ = 0;
    Request(NextBookUrl());
}

std::wstring ZRStoryConcern::NextBookUrl() {
    while (index_ < static_cast<int32_t>(entries_.size())) {
        const MCBookUpdateEntry& entry = entries_[index_];
        siteId_ = entry.SiteID;
        storyId_ = entry.StoryID;
        storyLastInfo_ = entry.StoryLastInfo;
        if (siteId_ != story_.GetSiteID()) story_.UseSite(siteId_);
        story_.SetArticleID(storyId_);
        // The book's own folder id, not the previous book's.
        story_.SetFolderID(Db().GetStoryVolumnURLFromHome(siteId_, storyId_));
        currentUrl_ = story_.GetArticleUrl();
        ++index_;
        step_ = kStepInformation;
        if (!currentUrl_.empty()) return currentUrl_;
    }
    if (IStoryConcern* listener = Listener()) listener->OnCheckFinished(this);
    return {};
}

void ZRStoryConcern::Request(const std::wstring& url) {
    if (url.empty()) return;
    DetachPendingRequest(lock_, pending_);
    auto* request = new MCWinHttp(this);
    request->SetHostTag(HostTagForSite(story_.GetSiteID()));
    request->SetReferer(currentUrl_);
    {
        ZRAutoLock lock(lock_);
        pending_ = request;
    }
    RequestManager().Start(request, url);
}

std::wstring ZRStoryConcern::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring next = Handle(request, failed);
    // The next address may be of another site.
    request->SetHostTag(HostTagForSite(story_.GetSiteID()));
    if (next.empty()) ReleasePendingRequest(lock_, pending_, request);
    return next;
}

std::wstring ZRStoryConcern::Handle(MCWinHttp* request, bool failed) {
    try {
        if (step_ == kStepInformation) return OnInformationPage(request, failed);
        if (step_ == kStepChapterList) return OnChapterListPage(request, failed);
        return {};
    } catch (const std::exception&) {
        // A broken rule of this book's site: the book is skipped.
        return NextBookUrl();
    }
}

std::wstring ZRStoryConcern::OnInformationPage(MCWinHttp* request, bool failed) {
    if (failed) return NextBookUrl();
    ZRRegexBudget budget = PageParseBudget(request);
    const SitePage page(story_.GetCodePage(), request);
    std::wstring newest = story_.ParseLastInfo(page);
    if (!newest.empty()) {
        Record(newest);
        return NextBookUrl();
    }
    const std::wstring listUrl = story_.GetVolumnUrl();
    if (listUrl == request->GetUrl()) {
        Record(story_.GetLastChapterName(page));
        return NextBookUrl();
    }
    step_ = kStepChapterList;
    return listUrl;
}

std::wstring ZRStoryConcern::OnChapterListPage(MCWinHttp* request, bool failed) {
    if (failed) return NextBookUrl();
    ZRRegexBudget budget = PageParseBudget(request);
    const SitePage page(story_.GetCodePage(), request);
    const std::wstring newest = story_.GetLastChapterName(page);
    Db().SetStoryLastInfo(siteId_, storyId_, newest);
    Db().TouchUpdateTime(siteId_, storyId_);
    if (!newest.empty() && newest != storyLastInfo_) {
        Db().SetHaveUpdate(siteId_, storyId_, true);
        if (IStoryConcern* listener = Listener()) {
            listener->OnBookUpdated(this, siteId_, storyId_);
        }
    }
    return NextBookUrl();
}

void ZRStoryConcern::Record(const std::wstring& newest) {
    Db().TouchUpdateTime(siteId_, storyId_);
    Db().SetStoryLastInfo(siteId_, storyId_, newest);
    if (!newest.empty() && newest != storyLastInfo_) {
        Db().SetHaveUpdate(siteId_, storyId_, true);
        if (IStoryConcern* listener = Listener()) {
            listener->OnBookUpdated(this, siteId_, storyId_);
        }
    }
}

}  // namespace Korvane
