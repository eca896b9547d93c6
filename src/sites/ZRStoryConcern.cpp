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
    DetachPendingRequest(m_lock, m_pending);
}

void ZRStoryConcern::SetListener(IStoryConcern* listener) {
    ZRAutoLock lock(m_lock);
    m_listener = listener;
}

IStoryConcern* ZRStoryConcern::Listener() {
    ZRAutoLock lock(m_lock);
    return m_listener;
}

void ZRStoryConcern::LoadShelf() {
    m_entries.clear();
    Db().GetShelfUpdateEntries(m_entries);
}

void ZRStoryConcern::Check() {
    // A running check stops first: its replies walk the same shelf list.
    DetachPendingRequest(m_lock, m_pending);
    LoadShelf();
    m_index = 0;
    Request(NextBookUrl());
}

std::wstring ZRStoryConcern::NextBookUrl() {
    while (m_index < static_cast<int32_t>(m_entries.size())) {
        const MCBookUpdateEntry& entry = m_entries[m_index];
        m_siteId = entry.SiteID;
        m_storyId = entry.StoryID;
        m_storyLastInfo = entry.StoryLastInfo;
        if (m_siteId != m_story.GetSiteID()) m_story.UseSite(m_siteId);
        m_story.SetArticleID(m_storyId);
        // The book's own folder id, not the previous book's.
        m_story.SetFolderID(Db().GetStoryVolumnURLFromHome(m_siteId, m_storyId));
        m_currentUrl = m_story.GetArticleUrl();
        ++m_index;
        m_step = kStepInformation;
        if (!m_currentUrl.empty()) return m_currentUrl;
    }
    if (IStoryConcern* listener = Listener()) listener->OnCheckFinished(this);
    return {};
}

void ZRStoryConcern::Request(const std::wstring& url) {
    if (url.empty()) return;
    DetachPendingRequest(m_lock, m_pending);
    auto* request = new MCWinHttp(this);
    request->HostTag = HostTagForSite(m_story.GetSiteID());
    request->Referer = m_currentUrl;
    {
        ZRAutoLock lock(m_lock);
        m_pending = request;
    }
    RequestManager().Start(request, url);
}

std::wstring ZRStoryConcern::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring next = Handle(request, failed);
    // The next address may be of another site.
    request->HostTag = HostTagForSite(m_story.GetSiteID());
    if (next.empty()) ReleasePendingRequest(m_lock, m_pending, request);
    return next;
}

std::wstring ZRStoryConcern::Handle(MCWinHttp* request, bool failed) {
    try {
        if (m_step == kStepInformation) return OnInformationPage(request, failed);
        if (m_step == kStepChapterList) return OnChapterListPage(request, failed);
        return {};
    } catch (const std::exception&) {
        // A broken rule of this book's site: the book is skipped.
        return NextBookUrl();
    }
}

std::wstring ZRStoryConcern::OnInformationPage(MCWinHttp* request, bool failed) {
    if (failed) return NextBookUrl();
    const std::wstring page = DecodeByCharset(m_story.GetCodePage(), request->GetBodyText());
    std::wstring newest = m_story.ParseLastInfo(page);
    if (!newest.empty()) {
        Record(newest);
        return NextBookUrl();
    }
    const std::wstring listUrl = m_story.GetVolumnUrl();
    if (listUrl == request->GetUrl()) {
        Record(m_story.GetLastChapterName(page));
        return NextBookUrl();
    }
    m_step = kStepChapterList;
    return listUrl;
}

std::wstring ZRStoryConcern::OnChapterListPage(MCWinHttp* request, bool failed) {
    if (failed) return NextBookUrl();
    const std::wstring page = DecodeByCharset(m_story.GetCodePage(), request->GetBodyText());
    const std::wstring newest = m_story.GetLastChapterName(page);
    Db().SetStoryLastInfo(m_siteId, m_storyId, newest);
    Db().TouchUpdateTime(m_siteId, m_storyId);
    if (!newest.empty() && newest != m_storyLastInfo) {
        Db().SetHaveUpdate(m_siteId, m_storyId, true);
        if (IStoryConcern* listener = Listener())
            listener->OnBookUpdated(this, m_siteId, m_storyId);
    }
    return NextBookUrl();
}

void ZRStoryConcern::Record(const std::wstring& newest) {
    Db().TouchUpdateTime(m_siteId, m_storyId);
    Db().SetStoryLastInfo(m_siteId, m_storyId, newest);
    if (!newest.empty() && newest != m_storyLastInfo) {
        Db().SetHaveUpdate(m_siteId, m_storyId, true);
        if (IStoryConcern* listener = Listener())
            listener->OnBookUpdated(this, m_siteId, m_storyId);
    }
}

}  // namespace Korvane
