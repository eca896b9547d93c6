#include "app/ZRTomelWnd.h"

#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "app/MCMessages.h"
#include "app/MCStaticDomainFetch.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/ProgramVersion.h"
#include "base/ShellWindows.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttpManager.h"
#include "database/BookPaths.h"
#include "database/MCSettings.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/InstallStatistics.h"
#include "shared/MCStrings.h"
#include "shared/MCTrace.h"
#include "shared/MCWindowPlacement.h"
#include "shared/dialogs/MCQuitDownloadTipWnd.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "shared/link/MCLink.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/controls/ZROption.h"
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
                       kMsgNewChaptersTip, kMsgReloadShelf, kMsgReloadHistory, kMsgShowHistoryPage,
                       kMsgHideNotice});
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
    // A handler of this window may still run: a chooser or a modal window
    // it opened served the message that closed the window.
    DeleteWhenIdle();
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------
LResult ZRTomelWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    SetIcon();
    p::SetWindowStyle(window_, p::GetWindowStyle(window_) & ~kStyleCaption);
    PaintManager().Init(window_);
    ZRPaintManager::AddPaintManager(&PaintManager());
    ZRLayoutBuilder builder;
    ZRControl* root = builder.Create(&builderCallback_, kLayoutResource, kLayoutWindow,
                                     UIBUILD_RESOURCE, L"XML", &PaintManager());
    layoutBuilt_ = root != nullptr && PaintManager().AttachDialog(root);
    PaintManager().AddNotifier(this);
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
    MakeBookDataFolder(MCSettings::GetDownloadDir());
    CreateFolderTree(GetCacheFolder());
    features_.Run(MCMainStep::Created);
}

// The first paint: the window's own controls and the first page, with the
// features' steps between them (each feature says what it does there).
void ZRTomelWnd::OnWindowInit() {
    if (auto* logo = PaintManager().FindControl<ZRPicture>(kIdLogo)) {
        logo->LoadFromResource(kLogoResource, L"PNG");
    }
    if (auto* tabs = PaintManager().FindControl<ZRTabCtrl>(kIdMainTabs)) {
        if (tabs->GetCount() > 0) {
            const int first = MCSettings::GetRunShowShelf() && tabs->GetCount() > 1 ? 1 : 0;
            if (auto* item = tabs->GetItemAt(first)->As<ZRTabItem>()) item->Selected(true);
        }
    }
    if (auto* sort = PaintManager().FindControl<ZROption>(kIdSortByRead)) {
        sort->Selected(true);
    }
    ReloadShelf();
    ReloadHistory();
    if (ZRControl* version = PaintManager().FindControlById(kIdVersionLabel)) {
        version->SetText(L"V" + GetVersionText());
    }
    features_.Run(MCMainStep::LayoutReady);
    if (auto* today = PaintManager().FindControl<ZROption>(kIdTodayOption)) {
        today->Selected(true);
    }
    ShowCurrentPage();
    if (!startSearch_.empty()) {
        SearchTitle(startSearch_, true);
    }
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
        case kMsgNewChaptersTip:
            // The newest-chapter tip slides in first when "UpdateStoryTip" is set.
            features_.Run(MCMainStep::NewChaptersTip);
            ReloadShelf();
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
            if (ZRControl* notice = PaintManager().FindControlById(kIdNoticeBar)) {
                notice->SetVisible(false);
            }
            PaintManager().Invalidate();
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
    SearchTitle(keyword, true);
    return 0;
}

void ZRTomelWnd::ShowHistoryPage() {
    ReloadHistory();
    // The history list in place of a book's page. The tab stays: this comes
    // at the end of every account download, at each start and sign-in, and
    // the user's page (the start page of the settings, a search) is theirs.
    bool bookShown = false;
    for (const int id : {kIdBookPageWeb, kIdBookPage}) {
        if (ZRControl* page = PaintManager().FindControlById(id)) {
            bookShown |= page->IsVisible();
            page->SetVisible(false);
        }
    }
    if (bookShown) ShowCurrentPage();
    if (ZRControl* list = PaintManager().FindControlById(kIdHistoryList)) list->SetVisible(true);
    PaintManager().Invalidate();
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
            if (msg.sender && msg.sender->GetId() == kIdMainTabs) ShowCurrentPage();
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
    }
}

void ZRTomelWnd::ShowCurrentPage() {
    auto* tabs = PaintManager().FindControl<ZRTabCtrl>(kIdMainTabs);
    if (!tabs) return;
    for (int i = 0; i < tabs->GetCount(); ++i) {
        auto* item = tabs->GetItemAt(i)->As<ZRTabItem>();
        if (!item) continue;
        if (ZRControl* page = PaintManager().FindControlById(item->GetControlId())) {
            page->SetVisible(item == tabs->GetCurItem());
        }
    }
    if (ZRControl* results = PaintManager().FindControlById(kIdSearchPage)) {
        results->SetVisible(false);
    }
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
    auto* root = PaintManager().FindControl<ZRContainer>(kIdRootLayout);
    ZRControl* maximize = PaintManager().FindControlById(kIdMaximizeButton);
    ZRControl* restore = PaintManager().FindControlById(kIdRestoreButton);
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
    // From here the window goes: another start no longer finds it (it would
    // hand its start to a window that is about to end) and waits for the
    // lock instead.
    link_.Close();
    // The export windows hide at once and close last.
    const std::vector<MCExportWnd*> exports = GetExportWindows();
    for (auto it = exports.rbegin(); it != exports.rend(); ++it) (*it)->ShowWindow(false);
    // What the features stop before the requests end.
    features_.Run(MCMainStep::Closing);
    p::ShowWindow(window_, p::SW_HIDE);
    SaveWindowPlacement(kMainWindowPlacementSection, NormalRect, IsMaximized != 0);
    features_.Run(MCMainStep::Hidden);
    // The program's requests end with its main window (every running one
    // stopped and its sink cleared), so no request thread calls into a
    // feature or the window after this; then the features let go of what
    // those requests called.
    if (endsProgramRequests_) {
        ZRSingleton<MCWinHttpManager>::Instance().Shutdown();
    }
    for (auto it = exports.rbegin(); it != exports.rend(); ++it) (*it)->Close();
    features_.Run(MCMainStep::RequestsEnded);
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

void ZRTomelWnd::SetStaticDomain(const std::wstring& address) {
    StaticDomain = address;
    staticDomainPending_ = false;
    features_.Run(MCMainStep::StaticDomainKnown);
}

void ZRTomelWnd::RequestStaticDomain() {
    staticDomainPending_ = true;
    if (!staticDomainFetch_) staticDomainFetch_ = std::make_unique<MCStaticDomainFetch>(this);
    staticDomainFetch_->Start();
}

}  // namespace Korvane
