#include "app/ZRTomelWnd.h"

#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <optional>

#include "app/MCMessages.h"
#include "app/search/MCSearchKeyword.h"
#include "app/search/MCSearchResultList.h"
#include "app/start/MCStaticDomainFetch.h"
#include "app/web/MCBookWeb.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/ProgramVersion.h"
#include "base/ShellWindows.h"
#include "base/UrlCoding.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/InstallStatistics.h"
#include "shared/MCStrings.h"
#include "shared/MCTrace.h"
#include "shared/MCWindowPlacement.h"
#include "shared/dialogs/MCQuitDownloadTipWnd.h"
#include "shared/export/MCExportWnd.h"
#include "shared/link/MCLink.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/controls/ZREdit.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"
#include "ui/core/ZRContainer.h"
#include "ui/images/ZRPicture.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr std::uint32_t kStyleCaption = 0x00C00000;  // WS_CAPTION

}  // namespace

ZRTomelWnd::ZRTomelWnd() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The numbers the window answers itself (MCMessages.h); the others of
    // its table are the features'.
    features_.Reserve({p::WM_COPYDATA, kMsgHistorySyncState, kMsgRestoreMainWindow, kMsgAskForList,
                       kMsgShowUpdateTip, kMsgReloadSearchers, kMsgReloadShelf, kMsgReloadHistory,
                       kMsgRebuildCategories, kMsgShowHistoryPage, kMsgHideNotice});
}

ZRTomelWnd::~ZRTomelWnd() {
    ZRAutoLock lock(WindowLock);
    ring_.Close();
}

std::wstring ZRTomelWnd::GetWindowClassName() const {
    return kMainWindowClass;
}

std::uint32_t ZRTomelWnd::GetClassStyle() const {
    return p::CS_VREDRAW | p::CS_HREDRAW | p::CS_DBLCLKS;
}

void ZRTomelWnd::OnFinalMessage(HWindow) {
    delete this;
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------
LResult ZRTomelWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    SetIcon();
    p::SetWindowStyle(window_, p::GetWindowStyle(window_) & ~kStyleCaption);
    paintManager.Init(window_);
    ZRPaintManager::AddPaintManager(&paintManager);
    ZRLayoutBuilder builder;
    ZRControl* root = builder.Create(&builderCallback_, kLayoutResource, kLayoutWindow,
                                     UIBUILD_RESOURCE, L"XML", &paintManager);
    layoutBuilt_ = root != nullptr && paintManager.AttachDialog(root);
    paintManager.AddNotifier(this);
    InitWindow();
    // The reader finds the window by its class from now on.
    if (!link_.Publish(window_, kMainWindowClass)) {
        MCTrace(L"the window cannot be published to the reader");
    }
    handled = true;
    return 0;
}

void ZRTomelWnd::InitWindow() {
    SendInstallStatistics(L"RUN");
    // The folders later steps write into.
    CreateFolderTree(GetDataFolder());
    CreateFolderTree(MCSettings::GetDownloadDir());
    CreateFolderTree(GetCacheFolder());
    // The hot key and the newest-chapter tip join here.
    SearchManager = std::make_unique<MCSearchStoryManager>(&searchRelay_);
    // The update checker's sink, the advert pop-up, the timers 1003, 1005
    // and 1002 and the tray icon.
    features_.Run(MCMainStep::Created);
}

void ZRTomelWnd::OnWindowInit() {
    if (auto* logo = paintManager.FindControl<ZRPicture>(kIdLogo)) {
        logo->LoadFromResource(kLogoResource, L"PNG");
    }
    if (auto* tabs = paintManager.FindControl<ZRContainer>(kIdCategoryTabs)) {
        const std::wstring bar = paintManager.GetDefaultAttributeList(L"ListScrollBar");
        if (!bar.empty()) {
            tabs->EnableScrollBar(true, false);
            if (ZRScrollbar* scroll = tabs->GetVerticalScrollBar()) {
                scroll->ApplyAttributeList(bar);
            }
        }
    }
    if (auto* tabs = paintManager.FindControl<ZRTabCtrl>(kIdMainTabs)) {
        if (tabs->GetCount() > 0) {
            const int first = MCSettings::GetRunShowShelf() && tabs->GetCount() > 1 ? 1 : 0;
            if (auto* item = tabs->GetItemAt(first)->As<ZRTabItem>()) item->Selected(true);
        }
    }
    if (auto* sort = paintManager.FindControl<ZROption>(kIdSortByRead)) {
        sort->Selected(true);
    }
    RebuildCategoryTabs();
    ReloadShelf();
    ReloadHistory();
    if (ZRControl* version = paintManager.FindControlById(kIdVersionLabel)) {
        version->SetText(L"V" + GetVersionText());
    }
    // The book tip, sync tip and suggestion windows, the hot-book list, the
    // web views' pages, the stored user and the notice page (timer 1004).
    features_.Run(MCMainStep::LayoutReady);
    if (auto* today = paintManager.FindControl<ZROption>(kIdTodayOption)) {
        today->Selected(true);
    }
    UpdateSearchHint();
    ShowCurrentPage();
    if (!startSearch_.empty()) {
        StartSearch(startSearch_, true);
    }
    // Timers 1010 and 1011.
    features_.Run(MCMainStep::Started);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
LResult ZRTomelWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case p::WM_COPYDATA:
            OnCopyData(wParam, lParam);
            break;  // then the base
        case p::WM_MOUSEWHEEL:
            // The wheel scrolls the page under the card: the tips go first.
            features_.Run(MCMainStep::HideTips);
            break;  // then the base
        case kMsgHistorySyncState: {
            std::wstring id;
            bool taken;
            {
                ZRAutoLock lock(WindowLock);
                taken = TakeHistorySyncText(lParam, ring_, &id);
            }
            if (taken) {
                features_.TakeHistorySyncState(wParam, id);
            } else {
                MCTrace(L"2026 dropped: no text at " + std::to_wstring(lParam));
            }
            return 0;
        }
        case kMsgRestoreMainWindow:
            RestoreFromReader();
            return 0;
        case kMsgAskForList:
            AnswerListRequest();
            return 0;
        case kMsgRebuildCategories:
            RebuildCategoryTabs();
            return 0;
        case kMsgTrayIcon:
            return OnTrayNotify(lParam);
        case kMsgShowUpdateTip:
            // The newest-chapter tip slides in first when "UpdateStoryTip" is set.
            features_.Run(MCMainStep::NewChaptersTip);
            ReloadShelf();
            return 0;
        case kMsgReloadSearchers:
            if (SearchManager) SearchManager->LoadSites();
            return 0;
        case kMsgReloadShelf:
            ReloadShelf();
            return 0;
        case kMsgReloadHistory:
            ReloadHistory();
            return 0;
        case kMsgShowHistoryPage:
            ShowHistoryPage();
            return 0;
        case kMsgHideNotice:
            if (ZRControl* notice = paintManager.FindControlById(kIdNoticeBar)) {
                notice->SetVisible(false);
            }
            paintManager.Invalidate();
            return 0;
        default:
            // The features' numbers. Those of the table that no feature has
            // taken yet are answered with 0.
            if (const std::optional<LResult> result = features_.Dispatch(message, wParam, lParam)) {
                return *result;
            }
            if (IsFeatureMessage(message)) return 0;
            break;
    }
    return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
}

LResult ZRTomelWnd::OnTrayNotify(LParam mouseMessage) {
    features_.Dispatch(kMsgTrayIcon, 0, mouseMessage);
    return 0;
}

LResult ZRTomelWnd::OnTimer(std::uint32_t, WParam wParam, LParam, bool& handled) {
    handled = features_.DispatchTimer(static_cast<std::uintptr_t>(wParam));
    return 0;
}

LResult ZRTomelWnd::OnCopyData(WParam wParam, LParam lParam) {
    if (wParam != kCopySearchKeyword) {
        return 0;
    }
    const std::wstring keyword = TextOfCopyData(lParam);
    std::wstring units;
    for (char16_t unit : p::WideToUtf16(keyword)) {
        wchar_t hex[8];
        std::swprintf(hex, 8, L" %04x", static_cast<unsigned>(unit));
        units += hex;
    }
    MCTrace(L"search handed over:" + units);
    BringWindowToFront(window_);
    StartSearch(keyword, true);
    return 0;
}

void ZRTomelWnd::ShowHistoryPage() {
    ReloadHistory();
    // The history list in place of a book's page. The tab stays: this comes
    // at the end of every account download, at each start and sign-in, and
    // the user's page (the start page of the settings, a search) is theirs.
    bool bookShown = false;
    for (const int id : {kIdBookPageWeb, kIdBookPage}) {
        if (ZRControl* page = paintManager.FindControlById(id)) {
            bookShown |= page->IsVisible();
            page->SetVisible(false);
        }
    }
    if (bookShown) ShowCurrentPage();
    if (ZRControl* list = paintManager.FindControlById(kIdHistoryList)) list->SetVisible(true);
    paintManager.Invalidate();
}

void ZRTomelWnd::RestoreFromReader() {
    if (!p::IsWindowVisible(window_)) {
        return;  // hidden in the tray: stays hidden
    }
    if (p::IsIconic(window_)) {
        p::ShowWindow(window_, p::SW_RESTORE);
    } else if (p::IsZoomed(window_)) {
        p::ShowWindow(window_, p::SW_SHOWMAXIMIZED);
    } else {
        p::ShowWindow(window_, p::SW_SHOWNORMAL);
    }
}

void ZRTomelWnd::AnswerListRequest() {
    // The main program keeps no entries for the reader's list: an empty copy.
    p::RemoteWindow reader;
    if (reader.Connect(kReaderWindowClass)) {
        reader.CopyData(reinterpret_cast<WParam>(window_), 0, nullptr, 0);
    }
}

// ---------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------
void ZRTomelWnd::Notify(ZRNotifyMsg& msg) {
    switch (msg.type) {
        case UINOTIFY_WINDOWINIT:
            OnWindowInit();
            break;
        case UINOTIFY_CLICK:
            OnClick(msg);
            break;
        case UINOTIFY_SELECTCHANGED:
            if (msg.sender && msg.sender->GetId() == kIdMainTabs) {
                ShowCurrentPage();
            } else if (msg.sender && (msg.sender->GetName() == L"searchbyname" ||
                                      msg.sender->GetName() == L"searchbyauthor")) {
                UpdateSearchHint();
            }
            break;
        case UINOTIFY_TEXTCHANGED:
        case UINOTIFY_KILLFOCUS:
            if (msg.sender && msg.sender->GetId() == kIdSearchEdit) UpdateSearchHint();
            break;
        case UINOTIFY_RETURN:
            if (msg.sender && msg.sender->GetId() == kIdSearchEdit) {
                StartSearch(msg.sender->GetText(), false);
            }
            break;
        default:
            break;
    }
    features_.DispatchNotify(msg);
}

void ZRTomelWnd::OnClick(ZRNotifyMsg& msg) {
    if (!msg.sender) return;
    const std::wstring name = msg.sender->GetName();
    if (name == L"closebutton") {
        p::SendMessage(window_, p::WM_SYSCOMMAND, p::SC_CLOSE, 0);
    } else if (name == L"minbutton") {
        p::SendMessage(window_, p::WM_SYSCOMMAND, p::SC_MINIMIZE, 0);
    } else if (name == L"maxbutton") {
        p::SendMessage(window_, p::WM_SYSCOMMAND, p::SC_MAXIMIZE, 0);
    } else if (name == L"restorebutton") {
        p::SendMessage(window_, p::WM_SYSCOMMAND, p::SC_RESTORE, 0);
    } else if (name == L"searchbutton" || msg.sender->GetId() == kIdExactSearch) {
        // The exact search finds only books of exactly that name.
        if (ZRControl* edit = paintManager.FindControlById(kIdSearchEdit)) {
            StartSearch(edit->GetText(), msg.sender->GetId() == kIdExactSearch);
        }
    }
}

void ZRTomelWnd::ShowCurrentPage() {
    auto* tabs = paintManager.FindControl<ZRTabCtrl>(kIdMainTabs);
    if (!tabs) return;
    for (int i = 0; i < tabs->GetCount(); ++i) {
        auto* item = tabs->GetItemAt(i)->As<ZRTabItem>();
        if (!item) continue;
        if (ZRControl* page = paintManager.FindControlById(item->GetControlId())) {
            page->SetVisible(item == tabs->GetCurItem());
        }
    }
    if (ZRControl* results = paintManager.FindControlById(kIdSearchPage)) {
        results->SetVisible(false);
    }
}

void ZRTomelWnd::UpdateSearchHint() {
    ZRControl* hint = paintManager.FindControlByName(L"searchhint");
    ZRControl* edit = paintManager.FindControlById(kIdSearchEdit);
    if (!hint || !edit) return;
    auto* byAuthor = paintManager.FindControl<ZROption>(L"searchbyauthor");
    const bool author = byAuthor && byAuthor->IsSelected();
    hint->SetText(LoadStringResource(author ? kStrSearchByAuthor : kStrSearchByName));
    hint->SetVisible(edit->GetText().empty());
}

void ZRTomelWnd::SetSearchKind(int kind) {
    auto* option =
        paintManager.FindControl<ZROption>(kind == 1 ? L"searchbyauthor" : L"searchbyname");
    if (option) option->Selected(true);
    UpdateSearchHint();
}

int ZRTomelWnd::GetSearchKind() const {
    auto* byAuthor = paintManager.FindControl<ZROption>(L"searchbyauthor");
    return byAuthor && byAuthor->IsSelected() ? 1 : 0;
}

void ZRTomelWnd::SearchFromPage(const std::wstring& keyword, bool exact) {
    SetSearchKind(0);
    StartSearch(keyword, exact);
}

void ZRTomelWnd::StartSearch(const std::wstring& text, bool exact) {
    ZRControl* edit = paintManager.FindControlById(kIdSearchEdit);
    if (edit && edit->GetText() != text) {
        rewritingSearchBox_ = true;
        edit->SetText(text);
        rewritingSearchBox_ = false;
    }
    UpdateSearchHint();
    const std::optional<std::wstring> keyword = CleanSearchKeyword(
        text, LoadStringResource(kStrSearchByName), LoadStringResource(kStrSearchByAuthor));
    if (!keyword) return;
    lastSearch_ = *keyword;
    auto* byAuthor = paintManager.FindControl<ZROption>(L"searchbyauthor");
    const int32_t mode = byAuthor && byAuthor->IsSelected() ? kSearchByAuthor : kSearchByTitle;

    // The running search stops, and what it already sent never reaches the
    // new list.
    if (SearchManager) SearchManager->Cancel();
    searchRelay_.DropQueued();
    searchHits_ = 0;
    searchSitesDone_ = 0;
    searchSitesAnswered_ = 0;
    searchSitesFailed_ = 0;
    searchSitesCut_ = 0;
    searchStatusText_.clear();
    searchRunning_ = true;
    features_.Run(MCMainStep::SearchStarted);

    if (auto* list = paintManager.FindControl<MCSearchResultList>(kIdSearchResults)) {
        list->RemoveAll();
        list->SetVisible(false);
    }
    // The result page belongs to the store: its tab is the one underlined.
    auto* tabs = paintManager.FindControl<ZRTabCtrl>(kIdMainTabs);
    if (tabs && tabs->GetCount() > 0) {
        if (auto* store = tabs->GetItemAt(0)->As<ZRTabItem>()) store->Selected(true);
    }
    for (int i = 0; tabs && i < tabs->GetCount(); ++i) {
        auto* item = tabs->GetItemAt(i)->As<ZRTabItem>();
        if (!item) continue;
        if (ZRControl* page = paintManager.FindControlById(item->GetControlId())) {
            page->SetVisible(false);
        }
    }
    if (ZRControl* results = paintManager.FindControlById(kIdSearchPage)) {
        results->SetVisible(true);
    }
    ShowSearchState(GetSearchLoadingPagePath());
    if (SearchManager && SearchManager->SiteCount() == 0) SearchManager->LoadSites();
    if (!SearchManager || SearchManager->SiteCount() == 0) {
        OnSearchFinished();
        return;
    }
    UpdateSearchProgress();
    SearchManager->Search(lastSearch_, mode, exact);
}

void ZRTomelWnd::ShowSearchState(const std::wstring& page) {
    ZRControl* control = paintManager.FindControlById(kIdSearchStatePage);
    if (!control) return;
    if (page.empty()) {
        control->SetVisible(false);
        return;
    }
    if (auto* view = static_cast<MCBookWeb*>(control->GetInterface(UICLASS_BOOKWEB))) {
        view->Navigate(page);
    }
    control->SetVisible(true);
}

void ZRTomelWnd::OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                                const std::wstring& siteName, const std::wstring& bookName,
                                const std::wstring& author, const std::wstring& lastChapter) {
    ZRControl* list = paintManager.FindControlById(kIdSearchResults);
    auto* results = list ? list->As<MCSearchResultList>() : nullptr;
    if (!results) return;
    results->AddResult({siteId, bookId, siteName, bookName, author, lastChapter}, lastSearch_);
    if (!results->IsVisible()) {
        ShowSearchState(std::wstring());
        results->SetVisible(true);
    }
    ++searchHits_;
    searchStatusText_ = siteName + L" " + bookName;
    UpdateSearchProgress();
}

void ZRTomelWnd::OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) {
    MCTrace(L"site searched: " + siteName + L" (" + std::to_wstring(static_cast<int32_t>(outcome)) +
            L")");
    ++searchSitesDone_;
    switch (outcome) {
        case MCSiteSearchOutcome::kAnswered:
            ++searchSitesAnswered_;
            break;
        case MCSiteSearchOutcome::kFailed:
            ++searchSitesFailed_;
            break;
        case MCSiteSearchOutcome::kCut:
            ++searchSitesCut_;
            break;
        case MCSiteSearchOutcome::kNotAsked:
            break;
    }
    searchStatusText_ = siteName;
    UpdateSearchProgress();
}

void ZRTomelWnd::OnSearchFinished() {
    searchRunning_ = false;
    auto* list = paintManager.FindControl<MCSearchResultList>(kIdSearchResults);
    if (list && list->GetCount() == 0) {
        // The no-result page tells a search that no site answered from one
        // that found nothing.
        ShowSearchState(NoSiteReached() ? FileUrlOf(GetSearchNonePagePath()) + L"#unreachable"
                                        : GetSearchNonePagePath());
    }
    MCTrace(L"search finished: " + std::to_wstring(list ? list->GetCount() : 0) + L" books, " +
            std::to_wstring(searchHits_) + L" rows");
    UpdateSearchProgress();
}

bool ZRTomelWnd::NoSiteReached() const {
    return searchSitesFailed_ > 0 && searchSitesAnswered_ == 0 && searchSitesCut_ == 0;
}

void ZRTomelWnd::UpdateSearchProgress() {
    ZRControl* title = paintManager.FindControlById(kIdSearchTitle);
    if (!title) return;
    const std::wstring keyword =
        L"\u201c{b bold12}{c #fe0000}" + EscapeTaggedText(lastSearch_) + L"{/c}{/b}\u201d";
    auto* list = paintManager.FindControl<MCSearchResultList>(kIdSearchResults);
    const std::wstring books =
        L"{b bold12}{c #fe0000} " + std::to_wstring(list ? list->GetCount() : 0) + L" {/c}{/b}";
    if (searchRunning_ && searchStatusText_.empty()) {
        title->SetText(L"正在搜索 " + keyword + L"...");
    } else if (searchRunning_) {
        title->SetText(L"搜索" + keyword + L"，已搜索完" + EscapeTaggedText(searchStatusText_) +
                       L"，当前找到小说" + books + L"本，搜索中...");
    } else if (NoSiteReached() && (!list || list->GetCount() == 0)) {
        // Not one site answered: that is no finding that the book is not there.
        title->SetText(L"搜索" + keyword + L"失败：无法连接任何小说网站，请检查网络后再试。");
    } else if (searchSitesCut_ > 0) {
        title->SetText(L"搜索" + keyword + L"完成，共找到小说" + books + L"本！有 " +
                       std::to_wstring(searchSitesCut_) +
                       L" 个网站的结果页过大，未能读完，找到的书可能不全。");
    } else {
        title->SetText(L"搜索" + keyword + L"完成，共找到小说" + books + L"本！");
    }
}

void ZRTomelWnd::BackToSearchIndex() {
    if (SearchManager) SearchManager->Cancel();
    searchRelay_.DropQueued();
    searchRunning_ = false;
    ShowSearchState(std::wstring());
    ShowCurrentPage();
    paintManager.Invalidate();
}

// ---------------------------------------------------------------------------
// Category tabs
// ---------------------------------------------------------------------------
void ZRTomelWnd::RebuildCategoryTabs() {
    if (!paintManager.FindControlById(kIdBookShelf)) return;
    const std::wstring current = shelfCategory_;
    auto* strip = paintManager.FindControl<ZRContainer>(kIdCategoryTabs);
    if (!strip) return;
    strip->RemoveAll();

    Categories.clear();
    MCBookDataBase::Instance().GetCategories(Categories);
    MCCategoryRecord all;
    all.CategoryName = kAllCategories;
    Categories.insert(Categories.begin(), all);

    const std::wstring normal = L"res='329' restype='PNG' source='0,0,14,12' dest='17,8,31,20'";
    const std::wstring selected = L"res='329' restype='PNG' source='14,0,30,12' dest='17,8,33,20'";
    const std::wstring hot = L"res='307' restype='PNG' corner='10,0,10,0'";
    const std::wstring chosen = L"res='159' restype='PNG' corner='10,0,10,0'";
    ZROption* selectedTab = nullptr;
    ZROption* first = nullptr;
    for (const MCCategoryRecord& category : Categories) {
        auto* tab = new ZROption();
        tab->SetText(category.CategoryName);
        tab->SetFixedHeight(28);
        tab->SetAttribute(L"normaltextcolor", L"#FF1C4C76");
        tab->SetAttribute(L"normaltextpadding", L"37,8,7,0");
        tab->SetAttribute(L"align", L"singleline");
        tab->SetAttribute(L"endellipsis", L"true");
        tab->SetAttribute(L"normalimage", normal);
        tab->SetAttribute(L"selectedimage", selected);
        tab->SetAttribute(L"bkhotimage", hot);
        tab->SetAttribute(L"bkselectedimage", chosen);
        if (!strip->Add(tab)) {
            delete tab;
            continue;
        }
        tab->SetGroup(kCategoryTabGroup);
        if (!first) first = tab;
        if (!selectedTab && category.CategoryName == current && &category != &Categories.front()) {
            selectedTab = tab;
        }
    }
    if (!selectedTab) selectedTab = first;
    if (selectedTab) selectedTab->Selected(true);
    paintManager.Invalidate();
}

MCCategoryRecord ZRTomelWnd::FindCategory(const std::wstring& name) const {
    for (std::size_t i = 1; i < Categories.size(); ++i) {
        if (Categories[i].CategoryName == name) return Categories[i];
    }
    return MCCategoryRecord{};
}

// ---------------------------------------------------------------------------
// Frame, size, close
// ---------------------------------------------------------------------------
LResult ZRTomelWnd::OnNcActivate(std::uint32_t, WParam wParam, LParam, bool& handled) {
    if (p::IsIconic(window_)) {
        handled = false;
        return 0;
    }
    return wParam == 0 ? 1 : 0;
}

LResult ZRTomelWnd::OnNcCalcSize(std::uint32_t, WParam, LParam, bool&) {
    return 0;
}

LResult ZRTomelWnd::OnNcPaint(std::uint32_t, WParam, LParam, bool&) {
    return 0;
}

LResult ZRTomelWnd::OnSysCommand(std::uint32_t, WParam wParam, LParam, bool& handled) {
    if (wParam == p::SC_CLOSE) {
        Close();
        return 0;
    }
    handled = false;
    return 0;
}

LResult ZRTomelWnd::OnMove(std::uint32_t, WParam, LParam, bool& handled) {
    if (!p::IsIconic(window_) && !p::IsZoomed(window_)) {
        p::GetWindowRect(window_, &NormalRect);
    }
    handled = false;
    return 0;
}

LResult ZRTomelWnd::OnSize(std::uint32_t, WParam wParam, LParam, bool& handled) {
    handled = false;
    auto* root = paintManager.FindControl<ZRContainer>(kIdRootLayout);
    ZRControl* maximize = paintManager.FindControlById(kIdMaximizeButton);
    ZRControl* restore = paintManager.FindControlById(kIdRestoreButton);
    if (wParam == p::SIZE_RESTORED) {
        if (root) root->SetInset({0, 0, 0, 0});
        IsMaximized = 0;
        if (maximize) maximize->SetVisible(true);
        if (restore) restore->SetVisible(false);
        p::GetWindowRect(window_, &NormalRect);
    } else if (wParam == p::SIZE_MAXIMIZED) {
        p::Rect rect;
        p::GetWindowRect(window_, &rect);
        const int t = rect.top < 0 ? -rect.top : 0;
        if (root) root->SetInset({t, t, t, 0});
        IsMaximized = 1;
        if (maximize) maximize->SetVisible(false);
        if (restore) restore->SetVisible(true);
    }
    return 0;
}

bool ZRTomelWnd::IsDownloadRunning() const {
    return features_.Ask(MCMainQuestion::DownloadRunning);
}

bool ZRTomelWnd::AskQuitWhileDownloading(bool* remember) {
    if (const auto& ask = features_.GetQuitQuestion()) return ask(remember);
    return ConfirmQuitWhileDownloading(window_, remember);
}

LResult ZRTomelWnd::OnClose(std::uint32_t, WParam, LParam, bool& handled) {
    // Into the tray; "exit" of the tray menu ends the program for real.
    if (MCSettings::GetMinimizeToTray() && ExitRequested == 0 && HasTrayIcon()) {
        p::ShowWindow(window_, p::SW_HIDE);
        handled = true;
        return 0;
    }
    if (IsDownloadRunning() && MCSettings::GetExitDownloadTip()) {
        bool remember = false;
        if (!AskQuitWhileDownloading(&remember)) {
            handled = true;  // the window stays
            return 0;
        }
        MCSettings::SetExitDownloadTip(!remember);
    }
    p::KillTimer(window_, kTimerNoticePage);
    const std::vector<MCExportWnd*> exports = GetExportWindows();
    for (auto it = exports.rbegin(); it != exports.rend(); ++it) (*it)->ShowWindow(false);
    // The running downloads and the shelf update check stop (each waits for
    // its replies in progress), then the download-finished tips and the tip
    // windows go: all before the request manager and the search manager.
    features_.Run(MCMainStep::Closing);
    p::ShowWindow(window_, p::SW_HIDE);
    SaveWindowPlacement(kMainWindowPlacementSection, NormalRect, IsMaximized != 0);
    // The hot key.
    features_.Run(MCMainStep::Hidden);
    // Requests stop before the managers they call go: the search stops
    // sending, then the program's requests end with its main window (every
    // running one stopped and its sink cleared), so no request thread calls
    // into a manager or the window after this.
    if (SearchManager) SearchManager->Cancel();
    searchRelay_.DropQueued();
    if (endsProgramRequests_) {
        ZRSingleton<MCWinHttpManager>::Instance().Shutdown();
    }
    SearchManager.reset();
    for (auto it = exports.rbegin(); it != exports.rend(); ++it) (*it)->Close();
    // The sync request stops, unsent sync operations go back to the queue
    // and the tray icon is removed.
    features_.Run(MCMainStep::RequestsEnded);
    link_.Close();
    handled = false;  // the default processing destroys the window
    return 0;
}

LResult ZRTomelWnd::OnKillFocus(std::uint32_t, WParam, LParam, bool& handled) {
    features_.Run(MCMainStep::HideTips);
    handled = false;
    return 0;
}

LResult ZRTomelWnd::OnDestroy(std::uint32_t, WParam, LParam, bool& handled) {
    link_.Close();
    p::PostQuitMessage(0);
    handled = false;
    return 0;
}

void ZRTomelWnd::RequestExit() {
    ExitRequested = 1;
    Close();
}

void ZRTomelWnd::RequestStaticDomain() {
    if (!staticDomainFetch_) staticDomainFetch_ = std::make_unique<MCStaticDomainFetch>(this);
    staticDomainFetch_->Start();
}

}  // namespace Korvane
