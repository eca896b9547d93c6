#include "reader/ZRTomelReaderWeb.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/Utf8.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "reader/ChapterFileClaims.h"
#include "reader/PageText.h"
#include "reader/ReaderPaths.h"
#include "reader/ReaderTitle.h"
#include "shared/MCSearchKeyword.h"
#include "sites/CachePage.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}
MCChapterFileClaims& Claims() {
    return MCChapterFileClaims::Instance();
}

constexpr int kScrollTimer = 1;
constexpr std::uint32_t kScrollPeriodMs = 500;
// Positions queued when a chapter opened are stored this long after the
// last open: the chapter's first frame comes first.
constexpr int kPositionTimer = 2;
constexpr std::uint32_t kPositionDelayMs = 250;
constexpr unsigned kErrorPageTemplate = 603;

const wchar_t kFailedContent[] = L"::>_<::，获取内容失败~~\nF5刷新试下看看，或者换个源试试！";

bool Contains(const std::wstring& text, const wchar_t* part) {
    return FindNoCase(text, part) != kNotFound;
}

// Comments are removed without passing the text through the ANSI code
// page, so that every character of a chapter survives.
std::wstring WithoutComments(const std::wstring& text) {
    return WithoutHtmlComments(text);
}

std::wstring WithoutBlankControls(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L'\r' && c != L'\n' && c != L'\t') out += c;
    }
    return out;
}

std::wstring StripQuery(std::wstring uri) {
    size_t cut = uri.find_first_of(L"?#");
    if (cut != std::wstring::npos) uri.resize(cut);
    return uri;
}

std::wstring Join(const std::vector<std::wstring>& parts, const wchar_t* separator) {
    std::wstring out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::wstring UriOf(const std::wstring& path) {
    return path.empty() ? std::wstring() : platform::Utf8ToWide(platform::AddressToUri(path));
}

}  // namespace

std::wstring FormatPageZoom(int zoom) {
    const long long micro = (100LL + zoom) * 10000;  // (zoom / 100 + 1) * 10^6
    const long long whole = micro / 1000000, part = micro % 1000000;
    wchar_t buffer[40];
    if (micro < 0) {
        swprintf(buffer, 40, L"-%lld.%06lld", -whole, -part);
    } else {
        swprintf(buffer, 40, L"%lld.%06lld", whole, part);
    }
    return buffer;
}

ZRTomelReaderWeb::ZRTomelReaderWeb() {
    // A stored zoom outside the steps the keys reach is taken at the nearer
    // end.
    Zoom = std::clamp(Db().GetContentPageZoom(), kMinZoom, kMaxZoom);
    LocalTemplate = LoadLocalPageTemplate();
    StoryReader.SetOwner(this);
}

ZRTomelReaderWeb::~ZRTomelReaderWeb() {
    FlushReadingPosition();
    *alive_ = false;
    UnsubclassBrowserWindow();
    Claims().CancelWaits(this);
    StopDownload();
}

int ZRTomelReaderWeb::GetClass() const {
    return UICLASS_TOMELREADERWEB;
}

void* ZRTomelReaderWeb::GetInterface(int id) {
    if (id == UICLASS_TOMELREADERWEB || id == UICLASS_CONTROL || id == UICLASS_ACTIVEX ||
        id == UICLASS_WEBBROWSER) {
        return this;
    }
    return nullptr;
}

void ZRTomelReaderWeb::Init() {
    SetExternal(this);
    ZRWebBrowser::Init();
    if (manager_) manager_->SetTimer(this, kScrollTimer, kScrollPeriodMs);
}

void ZRTomelReaderWeb::OnTimer(ZREventMsg& event) {
    if (static_cast<int>(event.wParam) == kScrollTimer) {
        PollScroll();
        return;
    }
    if (static_cast<int>(event.wParam) == kPositionTimer) {
        if (manager_) manager_->KillTimer(this, kPositionTimer);
        FlushReadingPosition();
        return;
    }
    ZRWebBrowser::OnTimer(event);
}

void ZRTomelReaderWeb::PollScroll() {
    // The page's scroll position is read through a page function; the last
    // answer is what a saved reading position records. A position waiting to
    // be restored is not overwritten by the page before it.
    if (RestoreScroll) return;
    if (LocalFileMode ? !Shows(L"Content_Local.html")
                      : ChapterID.empty() || !Shows(L"content.html")) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    const std::wstring shown = LocalFileMode ? LocalFilePath : ChapterID;
    ZRWebBrowser::CallScriptFunction(
        L"getScrollPosition", {}, [this, alive, shown](std::int32_t hr, const ZRScriptValue& v) {
            auto live = alive.lock();
            if (!live || !*live || hr != UI_S_OK || RestoreScroll) return;
            if (shown != (LocalFileMode ? LocalFilePath : ChapterID)) return;
            const std::wstring text = v.AsText();
            const size_t comma = text.find(L',');
            if (comma == std::wstring::npos) return;
            HScroll = std::max(0, ZRScriptValue::FromText(text.substr(0, comma)).AsInt());
            VScroll = std::max(0, ZRScriptValue::FromText(text.substr(comma + 1)).AsInt());
        });
}

std::wstring ZRTomelReaderWeb::Location() const {
    return GetLocationUrl();
}

bool ZRTomelReaderWeb::Shows(const wchar_t* page) const {
    return Contains(Location(), page);
}

bool ZRTomelReaderWeb::ShowsChapterPage() const {
    return Shows(L"content.html");
}

bool ZRTomelReaderWeb::IsOwnPage() const {
    if (TrustsPage && TrustsPage(Location())) return true;
    const std::wstring shown = StripQuery(Location());
    if (shown.empty()) return false;
    for (const std::wstring& page :
         {GetContentPagePath(), GetChapterListPagePath(), GetLoadingPagePath()}) {
        if (!page.empty() && shown == UriOf(page)) return true;
    }
    return false;
}

void ZRTomelReaderWeb::CallPage(const std::wstring& name, std::vector<std::wstring> texts) {
    // The browser hands the texts to the page last first.
    std::reverse(texts.begin(), texts.end());
    ZRWebBrowser::CallScriptFunction(name, texts);
}

void ZRTomelReaderWeb::CallReadbook() {
    CallPage(L"readbook",
             {PageChapterName, PageContent, PageAuthor, PageSiteName, PageUpdateTime, PageZoom});
}

void ZRTomelReaderWeb::CallListReadbook() {
    CallPage(L"listReadbook", {ListTitle, ListContent, ListAuthor, ListSiteName, ReadChapterID});
    CallPage(L"SetHaveReadChapterIDs", {Join(OpenedChapterIDs, L",")});
}

std::wstring ZRTomelReaderWeb::ListPagePath(const std::wstring& siteId,
                                            const std::wstring& storyId) const {
    const std::wstring key = MakeBookKey(siteId, storyId);
    const std::wstring dir = MCSettings::GetDownloadDir();
    return dir.empty() ? std::wstring() : dir + key + L"/" + key + L".list";
}

void ZRTomelReaderWeb::NoteBookTexts() {
    fetch_.NoteBook({StoryName, StoryAuthor, SiteID, StoryID});
}

// ---------------------------------------------------------------- chapters

void ZRTomelReaderWeb::SetBook(const std::wstring& siteId, const std::wstring& storyId) {
    if (!(siteId == SiteID && storyId == StoryID && !Chapters.empty())) {
        BookSiteName = Db().GetSiteName(siteId);
        Db().GetChapters(siteId, storyId, Chapters);
        if (Owner) {
            Owner->SetTitle(StoryName);
            Owner->FillChapterList();
        }
    }
    SiteID = siteId;
    StoryID = storyId;
}

void ZRTomelReaderWeb::OpenChapter(const std::wstring& siteId, const std::wstring& storyId,
                                   const std::wstring& chapterId) {
    // Leaving a chapter for the contents: the chapter keeps its place.
    if (chapterId.empty() && !ChapterID.empty() && Shows(L"content.html")) SaveReadingPosition();
    Claims().CancelWaits(this);

    SetBook(siteId, storyId);
    ChapterID = chapterId;
    ChapterName =
        chapterId.empty() ? std::wstring() : Db().GetChapterName(siteId, storyId, chapterId);

    if (!chapterId.empty()) {
        // The new chapter opens at its top unless a stored place is restored.
        if (!RestoreScroll) HScroll = VScroll = 0;
        OpenedChapterIDs.push_back(chapterId);
        // The chapter goes on screen first; its position, read mark and
        // history change are queued with the values of this moment.
        positions_.Push(CurrentPosition(true));
        const std::wstring path = ChapterTextPath(siteId, storyId, chapterId);
        if (PreferCache && IsCachedPageComplete(path)) {
            OpenPath(path);
            ChapterUrl = StoryReader.BuildChapterUrl(siteId, storyId, chapterId);
        } else {
            ShowLoading();
            StartChapterDownload(siteId, storyId, chapterId, path);
        }
        if (Owner) {
            Owner->SetTitle(
                ReaderTitleText(StoryName, RemoveLineBreaks(StripFormatTags(ChapterName))));
            Owner->SelectChapter(ChapterID);
            Owner->ScrollChapterList();
        }
        // A view outside a window stores them at its next flush.
        if (manager_ && !manager_->SetTimer(this, kPositionTimer, kPositionDelayMs)) {
            FlushReadingPosition();
        }
        return;
    }
    if (Owner) Owner->SetTitle(ReaderTitleText(StoryName, L""));
    OpenPath(ListPagePath(siteId, storyId));
}

void ZRTomelReaderWeb::StartChapterDownload(const std::wstring& siteId, const std::wstring& storyId,
                                            const std::wstring& chapterId,
                                            const std::wstring& path) {
    StopDownload();
    NoteBookTexts();
    if (!Claims().TryClaim(path, this)) {
        // The preloader is fetching this very chapter: its page is shown
        // when that download ends, and nothing is fetched twice.
        ChapterUrl = StoryReader.BuildChapterUrl(siteId, storyId, chapterId);
        ITomelReaderWeb* owner = Owner;
        Claims().WaitFor(path, this, [owner](const std::wstring& written) {
            if (owner) {
                owner->PostOpenPath(written);
                owner->EnableRefresh(true);
            }
        });
        return;
    }
    fetch_.SetClaimedPath(path);
    ChapterUrl = StoryReader.DownloadChapter(siteId, storyId, chapterId, kReaderMode0);
}

void ZRTomelReaderWeb::ReleaseChapterFile() {
    const std::wstring path = fetch_.TakeClaimedPath();
    if (!path.empty()) Claims().Release(path, this);
}

void ZRTomelReaderWeb::Shutdown() {
    FlushReadingPosition();
    Claims().CancelWaits(this);
    StopDownload();
    PreLoader.Stop();
}

void ZRTomelReaderWeb::StopDownload() {
    // A request given up here may still end as failed: that is no failure
    // to show.
    fetch_.SetStopping(true);
    StoryReader.FinishPending();
    fetch_.SetStopping(false);
    ReleaseChapterFile();
}

void ZRTomelReaderWeb::OpenBook(const std::wstring& siteId, const std::wstring& storyId) {
    if (PathExists(ListPagePath(siteId, storyId))) {
        OpenChapter(siteId, storyId, L"");
    } else {
        SetBook(siteId, storyId);
        ShowLoadingPage();
    }
    NoteBookTexts();
    StoryReader.RequestBookInfo(siteId, storyId);
    ReleaseChapterFile();
}

void ZRTomelReaderWeb::StartRead(const std::wstring& siteId, const std::wstring& storyId) {
    // The chapter on screen keeps its place, whichever book is read next.
    if (!LocalFileMode && !RestoreScroll && !ChapterID.empty() && Shows(L"content.html")) {
        SaveReadingPosition();
    }
    if (Owner) Owner->SetListMode(false);
    ListMode = false;
    const std::wstring oldSite = SiteID, oldStory = StoryID;
    SiteID = siteId;
    StoryID = storyId;
    LoadReadingPosition();
    SiteID = oldSite;
    StoryID = oldStory;
    if (!ReadChapterID.empty()) {
        RestoreScroll = true;
        OpenChapter(siteId, storyId, ReadChapterID);
        return;
    }
    SetBook(siteId, storyId);
    if (!Chapters.empty() && !Chapters.front().ChapterID.empty()) {
        OpenChapter(siteId, storyId, Chapters.front().ChapterID);
    }
}

void ZRTomelReaderWeb::GoToRead() {
    StartRead(SiteID, StoryID);
}

void ZRTomelReaderWeb::PreviousChapter() {
    PreferCache = true;
    for (size_t i = 0; i < Chapters.size(); ++i) {
        if (Chapters[i].ChapterID != ChapterID) continue;
        if (i == 0) break;
        if (Owner) Owner->SetListMode(false);
        ListMode = false;
        OpenChapter(SiteID, StoryID, Chapters[i - 1].ChapterID);
        return;
    }
    if (Owner) Owner->OnFirstChapter();
}

void ZRTomelReaderWeb::NextChapter() {
    if (LocalFileMode) return;
    PreferCache = true;
    if (!ChapterID.empty()) {
        for (size_t i = 0; i < Chapters.size(); ++i) {
            if (Chapters[i].ChapterID != ChapterID) continue;
            if (i + 1 >= Chapters.size()) break;
            if (Owner) Owner->SetListMode(false);
            ListMode = false;
            OpenChapter(SiteID, StoryID, Chapters[i + 1].ChapterID);
            return;
        }
    }
    if (Owner) Owner->OnLastChapter();
}

bool ZRTomelReaderWeb::HasNextChapter() const {
    for (size_t i = 0; i < Chapters.size(); ++i) {
        if (Chapters[i].ChapterID == ChapterID) return i + 1 < Chapters.size();
    }
    return false;
}

void ZRTomelReaderWeb::ShowChapterList() {
    AutoScroll = false;
    if (Owner) Owner->SetListMode(true);
    ListMode = true;
    OpenChapter(SiteID, StoryID, L"");
}

void ZRTomelReaderWeb::Refresh() {
    // A connected reader downloads again; the platform gives no cheap
    // connectivity test, so a refresh always asks the site.
    PreferCache = false;
    if (!ListMode) {
        OpenChapter(SiteID, StoryID, ChapterID);
    } else {
        ShowLoadingPage();
        NoteBookTexts();
        StoryReader.RequestBookInfo(SiteID, StoryID);
        ReleaseChapterFile();
    }
}

// ---------------------------------------------------------------- pages

void ZRTomelReaderWeb::OpenPath(const std::wstring& path) {
    if (!Contains(path, L"content.html")) LoadingShown = false;
    const std::wstring extension = GetExtensionOfPath(path);
    if (extension == L".txt") {
        if (ListMode) return;
        const std::wstring page = ReadTextFile(path);
        PageChapterName = UnescapeHeaderValue(ExtractTaggedValue(page, L"ChapterName"));
        PageAuthor = UnescapeHeaderValue(ExtractTaggedValue(page, L"Author"));
        PageUpdateTime = UnescapeHeaderValue(ExtractTaggedValue(page, L"UpdateTime"));
        PageSiteName = UnescapeHeaderValue(ExtractTaggedValue(page, L"SiteName"));
        PageZoom = FormatPageZoom(Zoom);
        const std::wstring body = WithoutComments(page);
        PageContent = WithoutBlankControls(body).empty()
                          ? std::wstring(kFailedContent)
                          : ChapterHtmlToText(body, path.substr(0, path.rfind(L'/') + 1));
        pageTexts_ = true;
        // A chapter page still loading takes the texts as soon as it is
        // ready; the owner is told of the page all the same.
        if (Shows(L"content.html") && !ContentPageLoading()) {
            CallReadbook();
            RestorePlace();
            if (AutoScroll) CallPage(L"changeSpeed", {});
        } else if (Owner) {
            Owner->OpenPage(GetContentPagePath());
        }
        return;
    }
    if (extension == L".list") {
        const std::wstring page = ReadTextFile(path);
        ListTitle = UnescapeHeaderValue(ExtractTaggedValue(page, L"ChapterName"));
        ListAuthor = UnescapeHeaderValue(ExtractTaggedValue(page, L"Author"));
        ListSiteName = UnescapeHeaderValue(ExtractTaggedValue(page, L"SiteName"));
        ListContent = ChapterListHtmlToText(WithoutComments(page));
        if (!Shows(L"list2.html")) {
            OpenPath(GetChapterListPagePath());
        } else {
            LoadReadingPosition();
            CallListReadbook();
        }
        return;
    }
    if (ListMode) {
        if (!Contains(path, L"list2.html") && !Contains(path, L"loading.html") &&
            !Contains(path, L"error.html")) {
            return;
        }
    } else if (Contains(path, L"list2.html")) {
        return;
    }
    if (Owner && !path.empty()) Owner->OpenPage(path);
}

void ZRTomelReaderWeb::ShowLoading() {
    // The chapter page shows the loading message until the chapter's text
    // arrives, never the text of the chapter before.
    LoadingShown = true;
    if (!Shows(L"content.html")) {
        OpenPath(GetContentPagePath());
    } else {
        CallPage(L"loading", {L"数据加载中..."});
    }
}

void ZRTomelReaderWeb::RestorePlace() {
    if (!RestoreScroll) return;
    RestoreScroll = false;
    CallPage(L"setScrollPosition", {std::to_wstring(HScroll), std::to_wstring(VScroll)});
}

void ZRTomelReaderWeb::ShowLoadingPage() {
    const std::wstring path = GetLoadingPagePath();
    if (!path.empty() && PathExists(path)) OpenPath(path);
}

bool ZRTomelReaderWeb::ContentPageLoading() const {
    return contentLoading_ && Contains(NavigatedPath, L"content.html");
}

void ZRTomelReaderWeb::NavigateNow(const std::wstring& path) {
    Navigating = true;
    NavigatedPath = path;
    // Only a load that starts is waited for.
    contentLoading_ = GetWebView() && Contains(path, L"content.html");
    Navigate(path);
    Navigating = false;
}

void ZRTomelReaderWeb::OnDocumentReady() {
    if (!SavedWndProc) SubclassBrowserWindow(GetHostWindow());
    if (Shows(L"content.html")) {
        contentLoading_ = false;
        if (LoadingShown) {
            CallPage(L"loading", {L"数据加载中..."});
        } else if (pageTexts_ && !pageTookChapter_) {
            CallReadbook();
        }
        // Without a chapter yet the page stays hidden until one is opened.
        if (AutoScroll) CallPage(L"changeSpeed", {});
    }
    pageTookChapter_ = false;
    if (Shows(L"list2.html")) {
        LoadReadingPosition();
        CallListReadbook();
    }
    // A chapter still loading keeps its place to restore for its text.
    if (!Shows(L"loading.html") && !(LoadingShown && Shows(L"content.html"))) RestorePlace();
}

void ZRTomelReaderWeb::OnBeforeNavigate2(ZRBrowserFrame frame, const std::wstring& url, long flags,
                                         const std::wstring& targetFrame, bool& cancel) {
    // The error page cannot use the bridge; its one action is a link that
    // asks the view to search the book again with the view's own values.
    if (url.rfind(L"tomelreader:research", 0) == 0) {
        cancel = true;
        if (Owner) Owner->SearchEx(MakeBookSearchText(StoryName, StoryAuthor));
        return;
    }
    ZRWebBrowser::OnBeforeNavigate2(frame, url, flags, targetFrame, cancel);
}

// ---------------------------------------------------------------- position

void ZRTomelReaderWeb::LoadReadingPosition() {
    FlushReadingPosition();
    if (LocalFileMode) {
        LoadLocalPosition();
        return;
    }
    MCReadRecord record;
    Db().GetHistoryBook(SiteID, StoryID, record);
    ReadChapterID = record.ReadChapterID;
    VScroll = std::max(0, record.VScrollBarPos);
    HScroll = std::max(0, HScroll);
}

void ZRTomelReaderWeb::SaveReadingPosition() {
    FlushReadingPosition();
    if (LocalFileMode) {
        SaveLocalPosition();
        return;
    }
    if (ChapterID.empty()) return;
    ReadingPositionQueue::Store(CurrentPosition(false), Owner);
}

ReadingPosition ZRTomelReaderWeb::CurrentPosition(bool markRead) const {
    return {BookSiteName, SiteID, StoryID, ChapterID, ChapterName, VScroll, markRead};
}

void ZRTomelReaderWeb::FlushReadingPosition() {
    if (manager_) manager_->KillTimer(this, kPositionTimer);
    positions_.Flush(Owner);
}

void ZRTomelReaderWeb::SavePositionOnClose() {
    FlushReadingPosition();
    if (LocalFileMode ? Shows(L"Content_Local.html")
                      : !ChapterID.empty() && Shows(L"content.html")) {
        SaveReadingPosition();
    }
}

// ---------------------------------------------------------------- fetcher

std::wstring ZRTomelReaderWeb::GetNextChapterUrl(ZRStoryReader*, const std::wstring& pagePath) {
    const bool list = GetExtensionOfPath(pagePath) == L".list";
    if (pagePath.empty()) {
        // The chapter could not be fetched: a chapter already in the cache
        // stays on screen (a refresh failed), otherwise the error page shows.
        const std::wstring chapterPath = fetch_.ClaimedPath();
        ReleaseChapterFile();
        if (fetch_.Stopping()) return {};
        if (!chapterPath.empty() && IsCachedPageComplete(chapterPath)) {
            if (Owner) {
                Owner->PostOpenPath(chapterPath);
                Owner->EnableRefresh(true);
            }
        } else {
            const ChapterFetchState::Book book = fetch_.NotedBook();
            PostErrorPage(book.siteId, book.storyId);
        }
        return {};
    }
    if (!list) ReleaseChapterFile();
    if (list && Owner) Owner->ReloadChapterList();
    if (Owner) {
        if (!list || !Shows(L"content.html")) Owner->PostOpenPath(pagePath);
        Owner->EnableRefresh(true);
    }
    return {};
}

void ZRTomelReaderWeb::OnChainEnded() {
    ReleaseChapterFile();
}

void ZRTomelReaderWeb::OnStoryFailed(const std::wstring& siteId, const std::wstring& storyId,
                                     bool) {
    const std::wstring listPath = ListPagePath(siteId, storyId);
    if (!listPath.empty() && PathExists(listPath)) {
        if (Owner) {
            Owner->ReloadChapterList();
            if (!Shows(L"content.html")) Owner->PostOpenPath(listPath);
            Owner->EnableRefresh(true);
        }
        return;
    }
    PostErrorPage(siteId, storyId);
}

void ZRTomelReaderWeb::PostErrorPage(const std::wstring& siteId, const std::wstring& storyId) {
    const ChapterFetchState::Book book = fetch_.NotedBook();
    const std::wstring& name = book.name;
    const std::wstring& author = book.author;
    const std::string templ = LoadResourceText(kErrorPageTemplate);
    std::wstring page;
    DecodeUtf8(templ.data(), templ.size(), page);
    // Every value is text on the page, never markup.
    page = FillTemplateFields(page, {{L"SearchStoryName", HtmlEscape(name)},
                                     {L"StoryName", HtmlEscape(name)},
                                     {L"SearchStoryAuthor", HtmlEscape(author)},
                                     {L"StoryAuthor", HtmlEscape(author)},
                                     {L"SiteName", HtmlEscape(Db().GetSiteName(siteId))},
                                     {L"SiteID", HtmlEscape(siteId)},
                                     {L"StoryID", HtmlEscape(storyId)}});
    const std::wstring path = GetErrorPagePath();
    if (path.empty()) return;
    CreateFolderTree(GetCacheFolder());
    if (!platform::WriteFileAtomic(path, platform::WideToUtf8(page))) return;
    if (Owner) {
        Owner->PostOpenPath(path);
        Owner->EnableRefresh(true);
    }
}

// ---------------------------------------------------------------- owner

void ZRTomelReaderWeb::SetOwner(ITomelReaderWeb* owner) {
    Owner = owner;
}

void ZRTomelReaderWeb::SetOwnerWindow(ZRWindowWnd* window) {
    OwnerWindow = window;
}

void ZRTomelReaderWeb::SetTrustsPage(std::function<bool(const std::wstring&)> trusts) {
    TrustsPage = std::move(trusts);
}

const std::wstring& ZRTomelReaderWeb::GetNavigatedPath() const {
    return NavigatedPath;
}

bool ZRTomelReaderWeb::IsNavigating() const {
    return Navigating;
}

bool ZRTomelReaderWeb::IsBrowserWindowSubclassed() const {
    return SavedWndProc != nullptr;
}

}  // namespace Korvane
