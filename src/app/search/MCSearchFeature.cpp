#include "app/search/MCSearchFeature.h"

#include <algorithm>

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "app/search/MCSearchResultList.h"
#include "app/sync/MCSyncFeature.h"
#include "app/web/MCBookWeb.h"
#include "base/Strings.h"
#include "database/MCBookRecords.h"
#include "platform/gui/Window.h"
#include "service/MCBookLists.h"

namespace Korvane {

namespace p = platform;

MCSearchFeature::~MCSearchFeature() {
    End();
}

void MCSearchFeature::Attach(MCFeatureHost& host) {
    host_ = &host;
    search_ = std::make_unique<MCMainSearch>(host);
    host.ProvidesSearch(*search_);
    host.OnStep(MCMainStep::Created, [this] { search_->CreateEngine(); });
    host.OnStep(MCMainStep::LayoutReady, [this] { OnLayoutReady(); });
    host.OnStep(MCMainStep::SearchStarted, [this] {
        // The search runs for the box's text: what it suggested is done with.
        suggestionsWanted_ = false;
        HideSuggestions();
        ClearSearchBooks();
    });
    host.OnStep(MCMainStep::Closing, [this] {
        search_->Stop();
        End();
    });
    // The engine goes after the requests that call it.
    host.OnStep(MCMainStep::RequestsEnded, [this] { search_->DestroyEngine(); });
    sync_.SetSuggestionSink([this](std::vector<MCKeywordSuggestion> suggestions) {
        ShowKeywordSuggestions(std::move(suggestions));
    });
    host.OnMessage(kMsgReloadSearchers, [this](p::WParam, p::LParam) {
        search_->ReloadSites();
        return std::optional<p::LResult>(0);
    });
    host.OnClick(L"searchback", [this](ZRNotifyMsg&) { search_->BackToSearchIndex(); });
    // The drop-down hangs under the search box: when the window moves or
    // changes its size it would stay behind, so it hides. The window goes on
    // with the message.
    for (std::uint32_t message : {p::WM_MOVE, p::WM_SIZE}) {
        host.OnMessage(message, [this](p::WParam, p::LParam) {
            HideSuggestions();
            return std::optional<p::LResult>();
        });
    }
    host.OnNotify([this](ZRNotifyMsg& msg) { OnNotify(msg); });
}

void MCSearchFeature::OnLayoutReady() {
    if (!list_) {
        auto* list = new MCSearchListWnd(*this);
        listWindow_ = list->CreateFor(host_->Handle());
        list_ = listWindow_ ? list : nullptr;
        if (!listWindow_) delete list;
    }
    if (!filterAdded_) filterAdded_ = host_->AddPreMessageFilter(this);
    if (ZRControl* control = host_->FindControlById(kIdSearchStatePage)) {
        if (auto* view = control->As<MCBookWeb>()) {
            view->SetSink(this);
        }
    }
    search_->UpdateSearchHint();
}

void MCSearchFeature::End() {
    sync_.SetSuggestionSink(nullptr);
    if (host_ && filterAdded_) host_->RemovePreMessageFilter(this);
    filterAdded_ = false;
    if (MCSearchListWnd* list = SuggestionList()) {
        list_ = nullptr;
        p::DestroyWindow(list->GetHWND());
    }
    list_ = nullptr;
    listWindow_ = nullptr;
    ClearSearchBooks();
}

MCSearchListWnd* MCSearchFeature::SuggestionList() const {
    // The window deletes its object when it is destroyed (also with its
    // owner): the handle tells whether the object is still there.
    return list_ && listWindow_ && p::IsWindow(listWindow_) ? list_ : nullptr;
}

// ---------------------------------------------------------------------------
// The search box and the drop-down
// ---------------------------------------------------------------------------
void MCSearchFeature::OnNotify(ZRNotifyMsg& msg) {
    search_->Notify(msg);
    if (msg.type == kNotifyOpenSearchResult && msg.sender) {
        if (auto* row = msg.sender->As<MCSearchResultItem>()) OpenSearchBook(row->GetHit());
        return;
    }
    if (!msg.sender || msg.sender->GetId() != kIdSearchEdit) return;
    switch (msg.type) {
        case UINOTIFY_TEXTCHANGED:
            OnSearchBoxText();
            break;
        case UINOTIFY_SETFOCUS:
            OnSearchBoxFocus();
            break;
        case UINOTIFY_KILLFOCUS:
            OnSearchBoxBlur(msg.wParam);
            break;
        case UINOTIFY_UP:
            if (MCSearchListWnd* list = SuggestionList(); list && list->IsShown()) {
                list->SelectPrevious();
            }
            break;
        case UINOTIFY_DOWN:
            if (MCSearchListWnd* list = SuggestionList(); list && list->IsShown()) {
                list->SelectNext();
            }
            break;
        default:
            break;
    }
}

void MCSearchFeature::OnSearchBoxText() {
    ZRControl* edit = host_->FindControlById(kIdSearchEdit);
    if (!edit || search_->IsRewritingSearchBox()) return;
    const std::wstring text = edit->GetText();
    if (!putText_.empty() && text == putText_) return;  // a suggestion copied in
    putText_.clear();
    suggestionsWanted_ = true;
    sync_.BookLists().RequestKeywordSuggestions(text, true);
}

void MCSearchFeature::OnSearchBoxFocus() {
    MCSearchListWnd* list = SuggestionList();
    ZRControl* edit = host_->FindControlById(kIdSearchEdit);
    if (!list || !edit || edit->GetText().empty()) return;
    const p::Point at = SuggestionPlace();
    list->ShowSuggestions(list->GetSuggestions(), at.x, at.y, true);
}

void MCSearchFeature::OnSearchBoxBlur(p::WParam focusWindow) {
    MCSearchListWnd* list = SuggestionList();
    if (list && reinterpret_cast<HWindow>(focusWindow) != list->GetHWND()) list->Hide();
}

void MCSearchFeature::HideSuggestions() {
    if (MCSearchListWnd* list = SuggestionList()) list->Hide();
}

p::Point MCSearchFeature::SuggestionPlace() const {
    p::Point at{0, 0};
    if (ZRControl* edit = host_->FindControlById(kIdSearchEdit)) {
        const ZRRect pos = edit->GetPos();
        at = {pos.left, pos.bottom};
    }
    p::ClientToScreen(host_->Handle(), &at);
    return at;
}

void MCSearchFeature::ShowKeywordSuggestions(std::vector<MCKeywordSuggestion> suggestions) {
    MCSearchListWnd* list = SuggestionList();
    ZRControl* edit = host_->FindControlById(kIdSearchEdit);
    if (!list || !edit) return;
    const std::wstring typed = edit->GetText();
    for (MCKeywordSuggestion& suggestion : suggestions) {
        suggestion.Markup = SuggestionMarkup(suggestion.BookName, suggestion.Category, typed);
    }
    const p::Point at = SuggestionPlace();
    list->ShowSuggestions(suggestions, at.x, at.y, suggestionsWanted_);
}

void MCSearchFeature::PutSuggestion(const std::wstring& bookName) {
    ZRControl* edit = host_->FindControlById(kIdSearchEdit);
    if (!edit) return;
    putText_ = bookName;
    edit->SetText(bookName);
}

void MCSearchFeature::SearchSuggestion(const std::wstring& bookName) {
    PutSuggestion(bookName);
    search_->SearchTitle(bookName, false);
}

platform::LResult MCSearchFeature::MessageHandler(std::uint32_t message, p::WParam wParam,
                                                  p::LParam, bool& handled) {
    if (message != p::WM_KEYDOWN || wParam != static_cast<p::WParam>(p::VK_ESCAPE)) return 0;
    MCSearchListWnd* list = SuggestionList();
    if (!list || !list->IsShown()) return 0;
    list->Hide();
    handled = true;
    return 0;
}

// ---------------------------------------------------------------------------
// The result page's view
// ---------------------------------------------------------------------------
void MCSearchFeature::BackPrevious(int viewId) {
    if (viewId == kIdSearchStatePage) search_->BackToSearchIndex();
}

void MCSearchFeature::Search(const std::wstring& keyword, int searchType, int) {
    search_->SearchTitle(keyword, searchType != 0);
}

// ---------------------------------------------------------------------------
// The books opened from the results
// ---------------------------------------------------------------------------
void MCSearchFeature::OpenSearchBook(const MCSearchHit& hit) {
    auto book = std::make_unique<MCBook>();
    // The origin tag: a book of a search, which is uploaded once its cover
    // has come (a shelf book has none and never is).
    book->SetOwnerTag(search_->GetLastSearch());
    book->SetSiteID(hit.siteId);
    book->SetStoryID(hit.storyId);
    book->SetSiteName(hit.siteName);
    book->SetStoryName(hit.storyName);
    book->SetAuthor(hit.author);
    book->SetLastInfo(hit.lastChapter);
    book->SetSink(&bookRelay_);
    MCBook* started = nullptr;
    {
        ZRAutoLock lock(searchBooksLock_);
        const bool known =
            std::any_of(searchBooks_.begin(), searchBooks_.end(), [&](const auto& b) {
                return b->GetSiteID() == hit.siteId && b->GetStoryID() == hit.storyId;
            });
        if (known) return;
        started = book.get();
        searchBooks_.push_back(std::move(book));
    }
    // The cover waits for the information page, which names it.
    started->RequestCover();
    started->RequestInfo();
}

std::size_t MCSearchFeature::SearchBookCount() {
    ZRAutoLock lock(searchBooksLock_);
    return searchBooks_.size();
}

void MCSearchFeature::ClearSearchBooks() {
    std::vector<std::unique_ptr<MCBook>> books;
    {
        ZRAutoLock lock(searchBooksLock_);
        books.swap(searchBooks_);
    }
    books.clear();  // each waits for its reply in progress, outside the lock
}

void MCSearchFeature::OnCover(MCBook* book, bool ok) {
    if (!ok || !book) return;
    MCBookRecord record;
    {
        ZRAutoLock lock(searchBooksLock_);
        // A book of an earlier search may have gone since its cover came.
        const bool owned = std::any_of(searchBooks_.begin(), searchBooks_.end(),
                                       [book](const auto& b) { return b.get() == book; });
        if (!owned || book->GetOwnerTag().empty()) return;
        record.SiteName = book->GetSiteName();
        record.SiteID = book->GetSiteID();
        record.StoryName = book->GetStoryName();
        record.StoryAuthor = book->GetAuthor();
        record.StoryPic = book->GetPic();
        record.StoryIntro = book->GetIntro();
        record.StoryLastInfo = book->GetLastInfo();
        record.StoryClass = book->GetClass();
    }
    MCBookLists::UploadBook(record);
}

}  // namespace Korvane
