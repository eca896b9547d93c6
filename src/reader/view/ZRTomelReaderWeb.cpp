#include "reader/view/ZRTomelReaderWeb.h"

#include <algorithm>

#include "base/Files.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "reader/ChapterFileClaims.h"
#include "reader/PageText.h"
#include "reader/ReaderPaths.h"
#include "reader/ReaderTitle.h"
#include "shared/MCSearchKeyword.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

constexpr int kScrollTimer = 1;
constexpr std::uint32_t kScrollPeriodMs = 500;
// Positions queued when a chapter opened are stored this long after the
// last open: the chapter's first frame comes first.
constexpr int kPositionTimer = 2;
constexpr std::uint32_t kPositionDelayMs = 250;

bool Contains(const std::wstring& text, const wchar_t* part) {
    return FindNoCase(text, part) != kNotFound;
}

std::wstring StripQuery(std::wstring uri) {
    size_t cut = uri.find_first_of(L"?#");
    if (cut != std::wstring::npos) uri.resize(cut);
    return uri;
}

}  // namespace

ZRTomelReaderWeb::ZRTomelReaderWeb() {
    // A stored zoom outside the steps the keys reach is taken at the nearer
    // end.
    input_.SetZoom(Db().GetContentPageZoom());
}

ZRTomelReaderWeb::~ZRTomelReaderWeb() {
    FlushReadingPosition();
    *alive_ = false;
    input_.Unsubclass();
    fetcher_.CancelWaits();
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
    if (state_.RestoringScroll()) return;
    if (state_.LocalFileMode() ? !Shows(kLocalPageName)
                               : state_.ChapterId().empty() || !Shows(L"content.html")) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    const auto onScreen = [this] {
        return state_.LocalFileMode() ? local_.Path() : state_.ChapterId();
    };
    const std::wstring shown = onScreen();
    ZRWebBrowser::CallScriptFunction(
        L"getScrollPosition", {},
        [this, alive, shown, onScreen](std::int32_t hr, const ZRScriptValue& v) {
            auto live = alive.lock();
            if (!live || !*live || hr != UI_S_OK || state_.RestoringScroll()) return;
            if (shown != onScreen()) return;
            const std::wstring text = v.AsText();
            const size_t comma = text.find(L',');
            if (comma == std::wstring::npos) return;
            state_.SetScroll(ZRScriptValue::FromText(text.substr(0, comma)).AsInt(),
                             ZRScriptValue::FromText(text.substr(comma + 1)).AsInt());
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

bool ZRTomelReaderWeb::ShowsPageFile(const std::wstring& path) const {
    if (path.empty()) return false;
    return StripQuery(Location()) == platform::Utf8ToWide(platform::AddressToUri(path));
}

bool ZRTomelReaderWeb::IsOwnPage() const {
    return bridge_.IsOwnPage();
}

void ZRTomelReaderWeb::CallPage(const std::wstring& name, std::vector<std::wstring> texts) {
    // The browser hands the texts to the page last first.
    std::reverse(texts.begin(), texts.end());
    ZRWebBrowser::CallScriptFunction(name, texts);
}

void ZRTomelReaderWeb::CallListReadbook() {
    bridge_.CallListReadbook(state_.StoredChapter(), state_.OpenedChapterIds());
    // However the list came (a new page or the page on screen filled
    // again), the owner's commands for it follow.
    if (Owner) Owner->OnListShown();
}

void ZRTomelReaderWeb::NoteBookTexts() {
    fetcher_.NoteBook(
        {state_.StoryName(), state_.StoryAuthor(), state_.SiteId(), state_.StoryId()});
}

// ---------------------------------------------------------------- window.external

bool ZRTomelReaderWeb::GetIdOfName(const std::wstring& name, int* id) {
    return bridge_.GetIdOfName(name, id);
}

std::int32_t ZRTomelReaderWeb::Invoke(int id, std::uint16_t,
                                      const std::vector<ZRScriptValue>& arguments,
                                      ZRScriptValue* result) {
    return bridge_.Invoke(id, arguments, result);
}

std::wstring ZRTomelReaderWeb::ReadingSettingsJson() const {
    return ReadingViewBridge::ReadingSettingsJson();
}

std::wstring ZRTomelReaderWeb::ChapterForPageJson() const {
    return bridge_.ChapterForPageJson();
}

// ---------------------------------------------------------------- chapters

void ZRTomelReaderWeb::SetBook(const std::wstring& siteId, const std::wstring& storyId) {
    if (!(siteId == state_.SiteId() && storyId == state_.StoryId() && !state_.Chapters().empty())) {
        state_.SetSiteName(Db().GetSiteName(siteId));
        std::vector<MCChapterRecord> chapters;
        Db().GetChapters(siteId, storyId, chapters);
        state_.SetChapters(std::move(chapters));
        if (Owner) {
            Owner->SetTitle(state_.StoryName());
            Owner->FillChapterList();
        }
    }
    state_.SetBookIds(siteId, storyId);
}

void ZRTomelReaderWeb::OpenChapter(const std::wstring& siteId, const std::wstring& storyId,
                                   const std::wstring& chapterId) {
    LeaveLocalFile();
    // Leaving a chapter for the contents: the chapter keeps its place.
    if (chapterId.empty() && !state_.ChapterId().empty() && Shows(L"content.html")) {
        SaveReadingPosition();
    }
    fetcher_.CancelWaits();

    SetBook(siteId, storyId);
    state_.SetChapterId(chapterId);
    state_.SetChapterTitle(chapterId.empty() ? std::wstring()
                                             : Db().GetChapterName(siteId, storyId, chapterId));

    if (!chapterId.empty()) {
        // The new chapter opens at its top unless a stored place is restored.
        if (!state_.RestoringScroll()) state_.SetScroll(0, 0);
        state_.AddOpenedChapterId(chapterId);
        // The chapter goes on screen first; its position, read mark and
        // history change are queued with the values of this moment.
        positions_.Push(state_.CurrentPosition(true));
        const std::wstring path = ChapterTextPath(siteId, storyId, chapterId);
        if (state_.PreferCache() && IsCachedPageComplete(path)) {
            OpenPath(path);
            state_.SetChapterUrl(fetcher_.Reader().BuildChapterUrl(siteId, storyId, chapterId));
        } else {
            ShowLoading();
            NoteBookTexts();
            state_.SetChapterUrl(fetcher_.StartChapterDownload(siteId, storyId, chapterId, path));
        }
        if (Owner) {
            Owner->SetTitle(ReaderTitleText(
                state_.StoryName(), RemoveLineBreaks(StripFormatTags(state_.ChapterTitle()))));
            Owner->SelectChapter(state_.ChapterId());
            Owner->ScrollChapterList();
        }
        // A view outside a window stores them at its next flush.
        if (manager_ && !manager_->SetTimer(this, kPositionTimer, kPositionDelayMs)) {
            FlushReadingPosition();
        }
        return;
    }
    if (Owner) Owner->SetTitle(ReaderTitleText(state_.StoryName(), L""));
    OpenPath(BookListPagePath(siteId, storyId));
}

void ZRTomelReaderWeb::Shutdown() {
    FlushReadingPosition();
    fetcher_.CancelWaits();
    StopDownload();
    preLoader_.Stop();
}

void ZRTomelReaderWeb::StopDownload() {
    fetcher_.Stop();
}

void ZRTomelReaderWeb::OpenBook(const std::wstring& siteId, const std::wstring& storyId) {
    LeaveLocalFile();
    if (PathExists(BookListPagePath(siteId, storyId))) {
        OpenChapter(siteId, storyId, L"");
    } else {
        SetBook(siteId, storyId);
        ShowLoadingPage();
    }
    NoteBookTexts();
    fetcher_.RequestBookInfo(siteId, storyId);
}

void ZRTomelReaderWeb::StartRead(const std::wstring& siteId, const std::wstring& storyId) {
    LeaveLocalFile();
    // The chapter on screen keeps its place, whichever book is read next.
    if (!state_.RestoringScroll() && !state_.ChapterId().empty() && Shows(L"content.html")) {
        SaveReadingPosition();
    }
    if (Owner) Owner->SetListMode(false);
    state_.SetListMode(false);
    const std::wstring oldSite = state_.SiteId(), oldStory = state_.StoryId();
    state_.SetBookIds(siteId, storyId);
    LoadReadingPosition();
    state_.SetBookIds(oldSite, oldStory);
    SetBook(siteId, storyId);
    const std::wstring stored = state_.StoredChapter();
    if (!stored.empty()) {
        state_.SetRestoreScroll(true);
        OpenChapter(siteId, storyId, stored);
        return;
    }
    const std::vector<MCChapterRecord>& chapters = state_.Chapters();
    if (!chapters.empty() && !chapters.front().ChapterID.empty()) {
        OpenChapter(siteId, storyId, chapters.front().ChapterID);
    }
}

void ZRTomelReaderWeb::GoToRead() {
    StartRead(state_.SiteId(), state_.StoryId());
}

void ZRTomelReaderWeb::PreviousChapter() {
    state_.SetPreferCache(true);
    if (const MCChapterRecord* previous = state_.ChapterBeside(-1)) {
        if (Owner) Owner->SetListMode(false);
        state_.SetListMode(false);
        const std::wstring chapterId = previous->ChapterID;
        OpenChapter(state_.SiteId(), state_.StoryId(), chapterId);
        return;
    }
    if (Owner) Owner->OnFirstChapter();
}

void ZRTomelReaderWeb::NextChapter() {
    if (state_.LocalFileMode()) return;
    state_.SetPreferCache(true);
    const MCChapterRecord* next = state_.ChapterId().empty() ? nullptr : state_.ChapterBeside(1);
    if (next) {
        if (Owner) Owner->SetListMode(false);
        state_.SetListMode(false);
        const std::wstring chapterId = next->ChapterID;
        OpenChapter(state_.SiteId(), state_.StoryId(), chapterId);
        return;
    }
    if (Owner) Owner->OnLastChapter();
}

bool ZRTomelReaderWeb::HasNextChapter() const {
    return state_.ChapterBeside(1) != nullptr;
}

void ZRTomelReaderWeb::ShowChapterList() {
    input_.SetAutoScroll(false);
    if (Owner) Owner->SetListMode(true);
    state_.SetListMode(true);
    OpenChapter(state_.SiteId(), state_.StoryId(), L"");
}

void ZRTomelReaderWeb::Refresh() {
    // Asked for by the user: a page whose engine ends again is opened again.
    recovery_.Reset();
    // A connected reader downloads again; the platform gives no cheap
    // connectivity test, so a refresh always asks the site.
    state_.SetPreferCache(false);
    if (!state_.ListMode()) {
        OpenChapter(state_.SiteId(), state_.StoryId(), state_.ChapterId());
    } else {
        ShowLoadingPage();
        NoteBookTexts();
        fetcher_.RequestBookInfo(state_.SiteId(), state_.StoryId());
    }
}

// ---------------------------------------------------------------- pages

void ZRTomelReaderWeb::OpenPath(const std::wstring& path) {
    if (!Contains(path, L"content.html")) state_.SetLoadingShown(false);
    const std::wstring extension = GetExtensionOfPath(path);
    if (extension == L".txt") {
        if (state_.ListMode()) return;
        bridge_.ReadChapterPage(path, input_.Zoom());
        // A chapter page still loading takes the texts as soon as it is
        // ready; the owner is told of the page all the same.
        if (Shows(L"content.html") && !ContentPageLoading()) {
            bridge_.CallReadbook();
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
        bridge_.ReadListPage(path);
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
    if (state_.ListMode()) {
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
    state_.SetLoadingShown(true);
    if (!Shows(L"content.html")) {
        OpenPath(GetContentPagePath());
    } else {
        CallPage(L"loading", {L"数据加载中..."});
    }
}

void ZRTomelReaderWeb::RestorePlace() {
    if (!state_.RestoringScroll()) return;
    state_.SetRestoreScroll(false);
    CallPage(L"setScrollPosition",
             {std::to_wstring(state_.HScrollPos()), std::to_wstring(state_.VScrollPos())});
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
        if (state_.LoadingShown()) {
            CallPage(L"loading", {L"数据加载中..."});
        } else {
            bridge_.CallReadbookUnlessTaken();
        }
        // Without a chapter yet the page stays hidden until one is opened.
        if (input_.AutoScroll()) CallPage(L"changeSpeed", {});
    }
    bridge_.EndReadyCall();
    if (Shows(L"list2.html")) {
        LoadReadingPosition();
        CallListReadbook();
    }
    // A chapter still loading keeps its place to restore for its text.
    if (!Shows(L"loading.html") && !(state_.LoadingShown() && Shows(L"content.html"))) {
        RestorePlace();
    }
}

void ZRTomelReaderWeb::OnBeforeNavigate2(ZRBrowserFrame frame, const std::wstring& url, long flags,
                                         const std::wstring& targetFrame, bool& cancel) {
    // The error page cannot use the bridge; its one action is a link that
    // asks the view to search the book again with the view's own values.
    // Only the error page itself commands it, never a frame inside a page.
    if (url.rfind(L"tomelreader:research", 0) == 0) {
        cancel = true;
        if (Owner && frame && frame == GetBrowserFrame() && ShowsPageFile(GetErrorPagePath())) {
            Owner->SearchEx(MakeBookSearchText(state_.StoryName(), state_.StoryAuthor()));
        }
        return;
    }
    ZRWebBrowser::OnBeforeNavigate2(frame, url, flags, targetFrame, cancel);
}

// ---------------------------------------------------------------- position

void ZRTomelReaderWeb::LoadReadingPosition() {
    FlushReadingPosition();
    if (state_.LocalFileMode()) {
        int h = 0, v = 0;
        local_.LoadPlace(h, v);
        state_.SetScroll(h, v);
        return;
    }
    MCReadRecord record;
    Db().GetHistoryBook(state_.SiteId(), state_.StoryId(), record);
    state_.SetReadChapterId(record.ReadChapterID);
    state_.SetScroll(state_.HScrollPos(), record.VScrollBarPos);
}

void ZRTomelReaderWeb::LeaveLocalFile() {
    if (!state_.LocalFileMode()) return;
    // The file on screen keeps its place; what follows is a book.
    if (Shows(kLocalPageName)) SaveReadingPosition();
    state_.SetLocalFileMode(false);
}

void ZRTomelReaderWeb::SaveReadingPosition() {
    FlushReadingPosition();
    if (state_.LocalFileMode()) {
        local_.SavePlace(state_.HScrollPos(), state_.VScrollPos());
        return;
    }
    if (state_.ChapterId().empty()) return;
    ReadingPositionQueue::Store(state_.CurrentPosition(false), Owner);
}

void ZRTomelReaderWeb::FlushReadingPosition() {
    if (manager_) manager_->KillTimer(this, kPositionTimer);
    positions_.Flush(Owner);
}

void ZRTomelReaderWeb::SavePositionOnClose() {
    FlushReadingPosition();
    if (state_.LocalFileMode() ? Shows(kLocalPageName)
                               : !state_.ChapterId().empty() && Shows(L"content.html")) {
        SaveReadingPosition();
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
    bridge_.SetTrustsPage(std::move(trusts));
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
    return fetcher_.Reader();
}

IStoryReader& ZRTomelReaderWeb::GetStoryReaderOwner() {
    return fetcher_;
}

void ZRTomelReaderWeb::StartPreloader() {
    if (state_.LocalFileMode()) return;
    preLoader_.Start(state_.SiteId(), state_.StoryId(), state_.ChapterId(), state_.Chapters());
}

ZRBookPreLoadReader& ZRTomelReaderWeb::GetPreLoader() {
    return preLoader_;
}

const std::vector<MCChapterRecord>& ZRTomelReaderWeb::GetChapters() const {
    return state_.Chapters();
}

void ZRTomelReaderWeb::SetChapters(std::vector<MCChapterRecord> chapters) {
    state_.SetChapters(std::move(chapters));
}

const std::vector<std::wstring>& ZRTomelReaderWeb::GetOpenedChapterIDs() const {
    return state_.OpenedChapterIds();
}

void ZRTomelReaderWeb::AddOpenedChapterID(const std::wstring& chapterId) {
    state_.AddOpenedChapterId(chapterId);
}

const std::wstring& ZRTomelReaderWeb::GetBookSiteName() const {
    return state_.SiteName();
}

const std::wstring& ZRTomelReaderWeb::GetSiteID() const {
    return state_.SiteId();
}

const std::wstring& ZRTomelReaderWeb::GetStoryID() const {
    return state_.StoryId();
}

void ZRTomelReaderWeb::SetStoryTexts(const std::wstring& name, const std::wstring& author) {
    state_.SetStoryTexts(name, author);
}

const std::wstring& ZRTomelReaderWeb::GetChapterID() const {
    return state_.ChapterId();
}

void ZRTomelReaderWeb::SetChapterID(const std::wstring& chapterId) {
    state_.SetChapterId(chapterId);
}

const std::wstring& ZRTomelReaderWeb::GetChapterUrl() const {
    return state_.ChapterUrl();
}

void ZRTomelReaderWeb::SetChapterUrl(const std::wstring& url) {
    state_.SetChapterUrl(url);
}

const std::wstring& ZRTomelReaderWeb::GetPageChapterName() const {
    return bridge_.ChapterName();
}

const std::wstring& ZRTomelReaderWeb::GetPageContent() const {
    return bridge_.Content();
}

bool ZRTomelReaderWeb::IsLocalFileMode() const {
    return state_.LocalFileMode();
}

void ZRTomelReaderWeb::SetLocalFileMode(bool on) {
    state_.SetLocalFileMode(on);
}

bool ZRTomelReaderWeb::IsListMode() const {
    return state_.ListMode();
}

void ZRTomelReaderWeb::SetListMode(bool list) {
    state_.SetListMode(list);
}

void ZRTomelReaderWeb::SetPreferCache(bool prefer) {
    state_.SetPreferCache(prefer);
}

int ZRTomelReaderWeb::GetVScroll() const {
    return state_.VScrollPos();
}

void ZRTomelReaderWeb::SetVScroll(int pixels) {
    state_.SetVScroll(pixels);
}

bool ZRTomelReaderWeb::IsRestoringScroll() const {
    return state_.RestoringScroll();
}

void ZRTomelReaderWeb::SetRestoreScroll(bool restore) {
    state_.SetRestoreScroll(restore);
}

bool ZRTomelReaderWeb::IsLoadingShown() const {
    return state_.LoadingShown();
}

}  // namespace Korvane
