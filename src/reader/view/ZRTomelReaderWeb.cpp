#include "reader/view/ZRTomelReaderWeb.h"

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

ZRTomelReaderWeb::ZRTomelReaderWeb() {
    // A stored zoom outside the steps the keys reach is taken at the nearer
    // end.
    input_.SetZoom(Db().GetContentPageZoom());
    storyReader_.SetOwner(&fetchRelay_);
}

ZRTomelReaderWeb::~ZRTomelReaderWeb() {
    FlushReadingPosition();
    *alive_ = false;
    input_.Unsubclass();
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
    if (restoreScroll_) return;
    if (localFileMode_ ? !Shows(kLocalPageName) : chapterId_.empty() || !Shows(L"content.html")) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    const std::wstring shown = localFileMode_ ? local_.Path() : chapterId_;
    ZRWebBrowser::CallScriptFunction(
        L"getScrollPosition", {}, [this, alive, shown](std::int32_t hr, const ZRScriptValue& v) {
            auto live = alive.lock();
            if (!live || !*live || hr != UI_S_OK || restoreScroll_) return;
            if (shown != (localFileMode_ ? local_.Path() : chapterId_)) return;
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
             {pageChapterName_, pageContent_, PageAuthor, PageSiteName, PageUpdateTime, PageZoom});
}

void ZRTomelReaderWeb::CallListReadbook() {
    CallPage(L"listReadbook", {ListTitle, ListContent, ListAuthor, ListSiteName, StoredChapter()});
    CallPage(L"SetHaveReadChapterIDs", {Join(openedChapterIds_, L",")});
}

std::wstring ZRTomelReaderWeb::ListPagePath(const std::wstring& siteId,
                                            const std::wstring& storyId) const {
    const std::wstring key = MakeBookKey(siteId, storyId);
    const std::wstring dir = MCSettings::GetDownloadDir();
    return dir.empty() ? std::wstring() : dir + key + L"/" + key + L".list";
}

void ZRTomelReaderWeb::NoteBookTexts() {
    fetch_.NoteBook({storyName_, storyAuthor_, siteId_, storyId_});
}

// ---------------------------------------------------------------- chapters

void ZRTomelReaderWeb::SetBook(const std::wstring& siteId, const std::wstring& storyId) {
    if (!(siteId == siteId_ && storyId == storyId_ && !chapters_.empty())) {
        bookSiteName_ = Db().GetSiteName(siteId);
        Db().GetChapters(siteId, storyId, chapters_);
        if (Owner) {
            Owner->SetTitle(storyName_);
            Owner->FillChapterList();
        }
    }
    siteId_ = siteId;
    storyId_ = storyId;
}

void ZRTomelReaderWeb::OpenChapter(const std::wstring& siteId, const std::wstring& storyId,
                                   const std::wstring& chapterId) {
    LeaveLocalFile();
    // Leaving a chapter for the contents: the chapter keeps its place.
    if (chapterId.empty() && !chapterId_.empty() && Shows(L"content.html")) SaveReadingPosition();
    Claims().CancelWaits(this);

    SetBook(siteId, storyId);
    chapterId_ = chapterId;
    ChapterName =
        chapterId.empty() ? std::wstring() : Db().GetChapterName(siteId, storyId, chapterId);

    if (!chapterId.empty()) {
        // The new chapter opens at its top unless a stored place is restored.
        if (!restoreScroll_) HScroll = VScroll = 0;
        openedChapterIds_.push_back(chapterId);
        // The chapter goes on screen first; its position, read mark and
        // history change are queued with the values of this moment.
        positions_.Push(CurrentPosition(true));
        const std::wstring path = ChapterTextPath(siteId, storyId, chapterId);
        if (preferCache_ && IsCachedPageComplete(path)) {
            OpenPath(path);
            chapterUrl_ = storyReader_.BuildChapterUrl(siteId, storyId, chapterId);
        } else {
            ShowLoading();
            StartChapterDownload(siteId, storyId, chapterId, path);
        }
        if (Owner) {
            Owner->SetTitle(
                ReaderTitleText(storyName_, RemoveLineBreaks(StripFormatTags(ChapterName))));
            Owner->SelectChapter(chapterId_);
            Owner->ScrollChapterList();
        }
        // A view outside a window stores them at its next flush.
        if (manager_ && !manager_->SetTimer(this, kPositionTimer, kPositionDelayMs)) {
            FlushReadingPosition();
        }
        return;
    }
    if (Owner) Owner->SetTitle(ReaderTitleText(storyName_, L""));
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
        chapterUrl_ = storyReader_.BuildChapterUrl(siteId, storyId, chapterId);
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
    chapterUrl_ = storyReader_.DownloadChapter(siteId, storyId, chapterId, kReaderMode0);
}

void ZRTomelReaderWeb::ReleaseChapterFile() {
    const std::wstring path = fetch_.TakeClaimedPath();
    if (!path.empty()) Claims().Release(path, this);
}

void ZRTomelReaderWeb::Shutdown() {
    FlushReadingPosition();
    Claims().CancelWaits(this);
    StopDownload();
    preLoader_.Stop();
}

void ZRTomelReaderWeb::StopDownload() {
    // A request given up here may still end as failed: that is no failure
    // to show.
    fetch_.SetStopping(true);
    storyReader_.FinishPending();
    fetch_.SetStopping(false);
    // What the retired fetch reported and the UI thread has not run yet is
    // not this fetch's to act on.
    fetchRelay_.DropQueued();
    ReleaseChapterFile();
}

void ZRTomelReaderWeb::OpenBook(const std::wstring& siteId, const std::wstring& storyId) {
    LeaveLocalFile();
    if (PathExists(ListPagePath(siteId, storyId))) {
        OpenChapter(siteId, storyId, L"");
    } else {
        SetBook(siteId, storyId);
        ShowLoadingPage();
    }
    NoteBookTexts();
    StopDownload();
    storyReader_.RequestBookInfo(siteId, storyId);
}

void ZRTomelReaderWeb::StartRead(const std::wstring& siteId, const std::wstring& storyId) {
    LeaveLocalFile();
    // The chapter on screen keeps its place, whichever book is read next.
    if (!restoreScroll_ && !chapterId_.empty() && Shows(L"content.html")) SaveReadingPosition();
    if (Owner) Owner->SetListMode(false);
    listMode_ = false;
    const std::wstring oldSite = siteId_, oldStory = storyId_;
    siteId_ = siteId;
    storyId_ = storyId;
    LoadReadingPosition();
    siteId_ = oldSite;
    storyId_ = oldStory;
    SetBook(siteId, storyId);
    const std::wstring stored = StoredChapter();
    if (!stored.empty()) {
        restoreScroll_ = true;
        OpenChapter(siteId, storyId, stored);
        return;
    }
    if (!chapters_.empty() && !chapters_.front().ChapterID.empty()) {
        OpenChapter(siteId, storyId, chapters_.front().ChapterID);
    }
}

void ZRTomelReaderWeb::GoToRead() {
    StartRead(siteId_, storyId_);
}

void ZRTomelReaderWeb::PreviousChapter() {
    preferCache_ = true;
    for (size_t i = 0; i < chapters_.size(); ++i) {
        if (chapters_[i].ChapterID != chapterId_) continue;
        if (i == 0) break;
        if (Owner) Owner->SetListMode(false);
        listMode_ = false;
        OpenChapter(siteId_, storyId_, chapters_[i - 1].ChapterID);
        return;
    }
    if (Owner) Owner->OnFirstChapter();
}

void ZRTomelReaderWeb::NextChapter() {
    if (localFileMode_) return;
    preferCache_ = true;
    if (!chapterId_.empty()) {
        for (size_t i = 0; i < chapters_.size(); ++i) {
            if (chapters_[i].ChapterID != chapterId_) continue;
            if (i + 1 >= chapters_.size()) break;
            if (Owner) Owner->SetListMode(false);
            listMode_ = false;
            OpenChapter(siteId_, storyId_, chapters_[i + 1].ChapterID);
            return;
        }
    }
    if (Owner) Owner->OnLastChapter();
}

bool ZRTomelReaderWeb::HasNextChapter() const {
    for (size_t i = 0; i < chapters_.size(); ++i) {
        if (chapters_[i].ChapterID == chapterId_) return i + 1 < chapters_.size();
    }
    return false;
}

void ZRTomelReaderWeb::ShowChapterList() {
    input_.SetAutoScroll(false);
    if (Owner) Owner->SetListMode(true);
    listMode_ = true;
    OpenChapter(siteId_, storyId_, L"");
}

void ZRTomelReaderWeb::Refresh() {
    // A connected reader downloads again; the platform gives no cheap
    // connectivity test, so a refresh always asks the site.
    preferCache_ = false;
    if (!listMode_) {
        OpenChapter(siteId_, storyId_, chapterId_);
    } else {
        ShowLoadingPage();
        NoteBookTexts();
        StopDownload();
        storyReader_.RequestBookInfo(siteId_, storyId_);
    }
}

// ---------------------------------------------------------------- pages

void ZRTomelReaderWeb::OpenPath(const std::wstring& path) {
    if (!Contains(path, L"content.html")) loadingShown_ = false;
    const std::wstring extension = GetExtensionOfPath(path);
    if (extension == L".txt") {
        if (listMode_) return;
        const std::wstring page = ReadTextFile(path);
        pageChapterName_ = UnescapeHeaderValue(ExtractTaggedValue(page, L"ChapterName"));
        PageAuthor = UnescapeHeaderValue(ExtractTaggedValue(page, L"Author"));
        PageUpdateTime = UnescapeHeaderValue(ExtractTaggedValue(page, L"UpdateTime"));
        PageSiteName = UnescapeHeaderValue(ExtractTaggedValue(page, L"SiteName"));
        PageZoom = FormatPageZoom(input_.Zoom());
        const std::wstring body = WithoutComments(page);
        pageContent_ = WithoutBlankControls(body).empty()
                           ? std::wstring(kFailedContent)
                           : ChapterHtmlToText(body, path.substr(0, path.rfind(L'/') + 1));
        pageTexts_ = true;
        // A chapter page still loading takes the texts as soon as it is
        // ready; the owner is told of the page all the same.
        if (Shows(L"content.html") && !ContentPageLoading()) {
            CallReadbook();
            RestorePlace();
            if (input_.AutoScroll()) CallPage(L"changeSpeed", {});
            // No page is shown anew, so the owner does not start the
            // preloader: a chain that an outage ended starts again here.
            StartPreloader();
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
        // The list page takes the texts at once only when it is shown and no
        // other page (a refresh's loading page) is on its way to replace it.
        if (Shows(L"list2.html") && Contains(NavigatedPath, L"list2.html")) {
            LoadReadingPosition();
            CallListReadbook();
        } else {
            OpenPath(GetChapterListPagePath());
        }
        return;
    }
    if (listMode_) {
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
    loadingShown_ = true;
    if (!Shows(L"content.html")) {
        OpenPath(GetContentPagePath());
    } else {
        CallPage(L"loading", {L"数据加载中..."});
    }
}

void ZRTomelReaderWeb::RestorePlace() {
    if (!restoreScroll_) return;
    restoreScroll_ = false;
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
    if (!input_.IsSubclassed()) SubclassBrowserWindow(GetHostWindow());
    if (Shows(L"content.html")) {
        contentLoading_ = false;
        if (loadingShown_) {
            CallPage(L"loading", {L"数据加载中..."});
        } else if (pageTexts_ && !pageTookChapter_) {
            CallReadbook();
        }
        // Without a chapter yet the page stays hidden until one is opened.
        if (input_.AutoScroll()) CallPage(L"changeSpeed", {});
    }
    pageTookChapter_ = false;
    if (Shows(L"list2.html")) {
        LoadReadingPosition();
        CallListReadbook();
    }
    // A chapter still loading keeps its place to restore for its text.
    if (!Shows(L"loading.html") && !(loadingShown_ && Shows(L"content.html"))) RestorePlace();
}

void ZRTomelReaderWeb::OnBeforeNavigate2(ZRBrowserFrame frame, const std::wstring& url, long flags,
                                         const std::wstring& targetFrame, bool& cancel) {
    // The error page cannot use the bridge; its one action is a link that
    // asks the view to search the book again with the view's own values.
    // Only the error page itself commands it, never a frame inside a page.
    if (url.rfind(L"tomelreader:research", 0) == 0) {
        cancel = true;
        const std::wstring error = GetErrorPagePath();
        if (Owner && frame && frame == GetBrowserFrame() && !error.empty() &&
            StripQuery(Location()) == UriOf(error)) {
            Owner->SearchEx(MakeBookSearchText(storyName_, storyAuthor_));
        }
        return;
    }
    ZRWebBrowser::OnBeforeNavigate2(frame, url, flags, targetFrame, cancel);
}

// ---------------------------------------------------------------- position

void ZRTomelReaderWeb::LoadReadingPosition() {
    FlushReadingPosition();
    if (localFileMode_) {
        local_.LoadPlace(HScroll, VScroll);
        return;
    }
    MCReadRecord record;
    Db().GetHistoryBook(siteId_, storyId_, record);
    ReadChapterID = record.ReadChapterID;
    VScroll = std::max(0, record.VScrollBarPos);
    HScroll = std::max(0, HScroll);
}

std::wstring ZRTomelReaderWeb::StoredChapter() const {
    // A stored chapter that the book's list does not hold is no place in
    // this book (a list not fetched yet cannot tell).
    if (ReadChapterID.empty() || chapters_.empty()) return ReadChapterID;
    for (const MCChapterRecord& chapter : chapters_) {
        if (chapter.ChapterID == ReadChapterID) return ReadChapterID;
    }
    return {};
}

void ZRTomelReaderWeb::LeaveLocalFile() {
    if (!localFileMode_) return;
    // The file on screen keeps its place; what follows is a book.
    if (Shows(kLocalPageName)) SaveReadingPosition();
    localFileMode_ = false;
}

void ZRTomelReaderWeb::SaveReadingPosition() {
    FlushReadingPosition();
    if (localFileMode_) {
        local_.SavePlace(HScroll, VScroll);
        return;
    }
    if (chapterId_.empty()) return;
    ReadingPositionQueue::Store(CurrentPosition(false), Owner);
}

ReadingPosition ZRTomelReaderWeb::CurrentPosition(bool markRead) const {
    return {bookSiteName_, siteId_, storyId_, chapterId_, ChapterName, VScroll, markRead};
}

void ZRTomelReaderWeb::FlushReadingPosition() {
    if (manager_) manager_->KillTimer(this, kPositionTimer);
    positions_.Flush(Owner);
}

void ZRTomelReaderWeb::SavePositionOnClose() {
    FlushReadingPosition();
    if (localFileMode_ ? Shows(kLocalPageName) : !chapterId_.empty() && Shows(L"content.html")) {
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
                                     {L"StoryID", HtmlEscape(storyId)},
                                     {L"ColorType", HtmlEscape(Db().GetColorType())},
                                     {L"BkColor", HtmlEscape(ArgbTextToCss(Db().GetBkColor()))}});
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
    input_.SetOwnerWindow(window);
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
    return input_.IsSubclassed();
}

ITomelReaderWeb* ZRTomelReaderWeb::GetOwner() const {
    return Owner;
}

// ---------------------------------------------------------------- input

bool ZRTomelReaderWeb::SubclassBrowserWindow(platform::HWindow window) {
    return input_.Subclass(window);
}

LResult ZRTomelReaderWeb::BrowserWindowProc(platform::HWindow hwnd, std::uint32_t message,
                                            WParam wParam, LParam lParam) {
    // The page covers the window: its background is never erased.
    if (message == platform::WM_ERASEBKGND) return 1;
    ZRTomelReaderWeb* view = ReadingViewInput::ViewOf(hwnd);
    if (!view) return platform::DefWindowProc(hwnd, message, wParam, lParam);
    return view->input_.Handle(hwnd, message, wParam, lParam);
}

int ZRTomelReaderWeb::GetZoom() const {
    return input_.Zoom();
}

void ZRTomelReaderWeb::SetZoom(int zoom) {
    input_.SetZoom(zoom);
}

bool ZRTomelReaderWeb::IsAutoScroll() const {
    return input_.AutoScroll();
}

// ---------------------------------------------------------------- state

ZRStoryReader& ZRTomelReaderWeb::GetStoryReader() {
    return storyReader_;
}

void ZRTomelReaderWeb::StartPreloader() {
    if (localFileMode_) return;
    preLoader_.Start(siteId_, storyId_, chapterId_, chapters_);
}

ZRBookPreLoadReader& ZRTomelReaderWeb::GetPreLoader() {
    return preLoader_;
}

const std::vector<MCChapterRecord>& ZRTomelReaderWeb::GetChapters() const {
    return chapters_;
}

void ZRTomelReaderWeb::SetChapters(std::vector<MCChapterRecord> chapters) {
    chapters_ = std::move(chapters);
}

const std::vector<std::wstring>& ZRTomelReaderWeb::GetOpenedChapterIDs() const {
    return openedChapterIds_;
}

void ZRTomelReaderWeb::AddOpenedChapterID(const std::wstring& chapterId) {
    openedChapterIds_.push_back(chapterId);
}

const std::wstring& ZRTomelReaderWeb::GetBookSiteName() const {
    return bookSiteName_;
}

const std::wstring& ZRTomelReaderWeb::GetSiteID() const {
    return siteId_;
}

const std::wstring& ZRTomelReaderWeb::GetStoryID() const {
    return storyId_;
}

void ZRTomelReaderWeb::SetStoryTexts(const std::wstring& name, const std::wstring& author) {
    storyName_ = name;
    storyAuthor_ = author;
}

const std::wstring& ZRTomelReaderWeb::GetChapterID() const {
    return chapterId_;
}

void ZRTomelReaderWeb::SetChapterID(const std::wstring& chapterId) {
    chapterId_ = chapterId;
}

const std::wstring& ZRTomelReaderWeb::GetChapterUrl() const {
    return chapterUrl_;
}

void ZRTomelReaderWeb::SetChapterUrl(const std::wstring& url) {
    chapterUrl_ = url;
}

const std::wstring& ZRTomelReaderWeb::GetPageChapterName() const {
    return pageChapterName_;
}

const std::wstring& ZRTomelReaderWeb::GetPageContent() const {
    return pageContent_;
}

bool ZRTomelReaderWeb::IsLocalFileMode() const {
    return localFileMode_;
}

void ZRTomelReaderWeb::SetLocalFileMode(bool on) {
    localFileMode_ = on;
}

bool ZRTomelReaderWeb::IsListMode() const {
    return listMode_;
}

void ZRTomelReaderWeb::SetListMode(bool list) {
    listMode_ = list;
}

void ZRTomelReaderWeb::SetPreferCache(bool prefer) {
    preferCache_ = prefer;
}

int ZRTomelReaderWeb::GetVScroll() const {
    return VScroll;
}

void ZRTomelReaderWeb::SetVScroll(int pixels) {
    VScroll = std::max(0, pixels);
}

bool ZRTomelReaderWeb::IsRestoringScroll() const {
    return restoreScroll_;
}

void ZRTomelReaderWeb::SetRestoreScroll(bool restore) {
    restoreScroll_ = restore;
}

bool ZRTomelReaderWeb::IsLoadingShown() const {
    return loadingShown_;
}

}  // namespace Korvane
