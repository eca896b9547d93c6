#include "reader/window/ZRTomelReaderWnd.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/ProgramVersion.h"
#include "base/Shell.h"
#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/Memory.h"
#include "platform/core/Process.h"
#include "platform/gui/Window.h"
#include "reader/ReaderPaths.h"
#include "reader/chapters/MCChapterList.h"
#include "reader/window/ReaderWindowIds.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"
#include "shared/MCWindowPlacement.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "shared/link/MCLink.h"
#include "ui/core/ZRContainer.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

namespace {

using namespace ReaderWindowIds;

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

constexpr unsigned kLayoutResource = 132;
constexpr int kTimerShowNewestPage = 1001;
constexpr int kTimerTrimMemory = 1003;
constexpr std::uint32_t kTrimPeriodMs = 5000;
constexpr int kVkF11 = 0x7A;
constexpr int kMinWidth = 950, kMinHeight = 400;
// Size of a window whose stored placement cannot be used.
constexpr ZRSize kFallbackSize{kMinWidth, 650};
const wchar_t kPlacement[] = L"WindowExReader";

// Rows of the chapter pane are this far apart.
constexpr int kChapterRowPitch = 21;

}  // namespace

MCReaderModes& ReaderModes() {
    static MCReaderModes modes;
    return modes;
}

ZRTomelReaderWnd::ZRTomelReaderWnd() {
    share_.Open();
}

ZRTomelReaderWnd::~ZRTomelReaderWnd() {
    *alive_ = false;
    if (fontThread_.joinable()) fontThread_.join();
}

std::wstring ZRTomelReaderWnd::GetWindowClassName() const {
    return kReaderWindowClass;
}

std::uint32_t ZRTomelReaderWnd::GetClassStyle() const {
    return platform::CS_HREDRAW | platform::CS_VREDRAW | platform::CS_DBLCLKS;
}

void ZRTomelReaderWnd::OnFinalMessage(HWindow) {
    // A handler of this window may still run: a chooser or a modal window
    // it opened served the message that closed the window.
    DeleteWhenIdle();
}

LResult ZRTomelReaderWnd::OnDestroy(std::uint32_t, WParam, LParam, bool& handled) {
    handled = false;
    // The request goes first: its reply may write to the ring. It may wait
    // a moment for the answers, out of sight.
    platform::ShowWindow(window_, platform::SW_HIDE);
    sync_.reset();
    if (view_) view_->Shutdown();
    link_.Close();
    platform::PostQuitMessage(0);
    return 0;
}

ZRControl* ZRTomelReaderWnd::CreateControl(const std::wstring& tag) {
    if (tag == L"TomelReaderWeb") return new ZRTomelReaderWeb;
    if (tag == L"ChapterList") return new MCChapterList;
    return nullptr;
}

LResult ZRTomelReaderWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    SetIcon();
    // No system caption: the window draws its own.
    platform::SetWindowStyle(window_, platform::GetWindowStyle(window_) & ~platform::WS_CAPTION);
    PaintManager().Init(window_);
    ZRLayoutBuilder builder;
    ZRControl* root = builder.Create(this, kLayoutResource, "TomelReader", UIBUILD_RESOURCE, L"XML",
                                     &PaintManager());
    if (root) PaintManager().AttachDialog(root);
    PaintManager().AddNotifier(this);
    AskForReadingPageEarly();
    TheUser().Load();
    StartSync();
    link_.Publish(window_, kReaderWindowClass);
    handled = true;
    return 0;
}

LResult ZRTomelReaderWnd::OnNcActivate(std::uint32_t, WParam wParam, LParam, bool& handled) {
    // The window draws its own frame; only a minimised window is left to
    // the default.
    if (platform::IsIconic(window_)) {
        handled = false;
        return 0;
    }
    handled = true;
    return wParam == 0 ? 1 : 0;
}

LResult ZRTomelReaderWnd::OnNcCalcSize(std::uint32_t, WParam, LParam, bool& handled) {
    handled = true;
    return 0;
}

LResult ZRTomelReaderWnd::OnNcPaint(std::uint32_t, WParam, LParam, bool& handled) {
    handled = true;
    return 0;
}

LResult ZRTomelReaderWnd::OnSize(std::uint32_t, WParam wParam, LParam, bool& handled) {
    handled = false;
    platform::Rect rect;
    platform::GetWindowRect(window_, &rect);
    ZRControl* outer = PaintManager().FindControlById(kOuter);
    if (wParam == platform::SIZE_RESTORED) {
        if (outer) outer->SetAttribute(L"inset", L"0,0,0,0");
        maximised_ = false;
        ShowControl(kMaximise, true);
        ShowControl(kRestore, false);
        if (!inFullScreen_) NormalRect = rect;
    } else if (wParam == platform::SIZE_MAXIMIZED) {
        const int t = -rect.top;
        if (outer) outer->SetAttribute(L"inset", FormatString(L"%d,%d,%d,0", t, t, t));
        maximised_ = true;
        ShowControl(kMaximise, false);
        ShowControl(kRestore, true);
    } else if (wParam != platform::SIZE_MINIMIZED && !inFullScreen_) {
        NormalRect = rect;
    }
    return 0;
}

LResult ZRTomelReaderWnd::OnMove(std::uint32_t, WParam, LParam, bool& handled) {
    handled = false;
    // The full-screen rectangle is never the one the window comes back to.
    if (!platform::IsIconic(window_) && !platform::IsZoomed(window_) && !inFullScreen_) {
        platform::GetWindowRect(window_, &NormalRect);
    }
    return 0;
}

LResult ZRTomelReaderWnd::OnClose(std::uint32_t, WParam, LParam, bool& handled) {
    handled = false;
    if (view_) {
        // The chapter on screen keeps its place, then the download goes.
        view_->SavePositionOnClose();
        view_->StopDownload();
    }
    PostToProgramWindow(kMainWindowClass, kMsgRestoreMainWindow);
    SaveWindowPos();
    // The book's export windows go with the reader, the newest first.
    const std::vector<MCExportWnd*> exports = GetExportWindows();
    for (auto it = exports.rbegin(); it != exports.rend(); ++it) {
        platform::ShowWindow((*it)->GetHWND(), platform::SW_HIDE);
        (*it)->Close();
    }
    return 0;
}

LResult ZRTomelReaderWnd::OnSetFocus(std::uint32_t, WParam, LParam, bool& handled) {
    handled = false;
    // The keys are the reading view's, unless Tab has moved them on to
    // another control of the window.
    if (view_ && !PaintManager().IsMovingTabFocus()) view_->SetFocus();
    return 0;
}

LResult ZRTomelReaderWnd::OnTimer(std::uint32_t, WParam wParam, LParam, bool& handled) {
    handled = false;
    if (static_cast<int>(wParam) == kTimerTrimMemory) {
        platform::TrimProcessMemory();
        return 0;
    }
    if (static_cast<int>(wParam) != kTimerShowNewestPage) return 0;
    platform::KillTimer(window_, kTimerShowNewestPage);
    if (pageList_.empty() || !view_) return 0;
    std::wstring chosen = pageList_.front();
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it) {
        std::wstring trimmed = *it;
        TrimLeft(trimmed, L" \r\t\n");
        TrimRight(trimmed, L" \r\t\n");
        if (FindNoCase(trimmed, L"loading") == kNotFound) {
            chosen = *it;
            break;
        }
    }
    if (!chosen.empty() && chosen != view_->GetNavigatedPath()) view_->NavigateNow(chosen);
    return 0;
}

LResult ZRTomelReaderWnd::OnKeyDown(std::uint32_t, WParam wParam, LParam, bool& handled) {
    handled = false;
    // Each press arrives once: from the window's own keys, or handed on by
    // the reading view when the page has the focus.
    if (static_cast<int>(wParam) == kVkF11) {
        ToggleFullScreen();
    } else if (static_cast<int>(wParam) == platform::VK_ESCAPE && inFullScreen_) {
        ToggleFullScreen();
    }
    return 0;
}

LResult ZRTomelReaderWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case platform::WM_COPYDATA:
            OnCopyData(lParam);
            return 0;
        case kMsgOpenHandedBook:
            OpenSharedBook();
            return 0;
        case kMsgShowPage:
            ShowPage(static_cast<std::size_t>(wParam));
            return 0;
        case kMsgLocalOrRefresh:
            OpenLocalOrRefresh();
            return 0;
        case kMsgLocalRead:
            // A chooser or a question of the window's own is open: the
            // request only brings the window up, the one open stays.
            if (!platform::IsWindowEnabled(window_)) return 0;
            ReaderModes().LocalReadMode = true;
            OpenLocalOrRefresh();
            return 0;
        case kMsgHotKeyPressed:
            platform::SendMessage(window_, platform::WM_SYSCOMMAND, platform::SC_MINIMIZE, 0);
            return 0;
        case kMsgReloadUser:
            if (!IsSignedIn()) TheUser().Load();
            return 0;
        case kMsgUserSignedOut:
            TheUser().SetUser(L"", L"", L"", 0, 0, 0);
            return 0;
        case kMsgReadingSettingsChanged:
            ReloadStyleControls();
            return 0;
        case kMsgSyncFlags:
            if (lParam & 1) categoryAllowed_ = true;
            if (lParam & 4) historyAllowed_ = true;
            return 0;
        default:
            break;
    }
    return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
}

void ZRTomelReaderWnd::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        InitWindow();
        return;
    }
    if (msg.type == UINOTIFY_ITEMSELECT) {
        OnComboChosen(msg);
        return;
    }
    if (msg.type == UINOTIFY_SELECTCHANGED) {
        OnColorOption(msg);
        return;
    }
    if (msg.type == UINOTIFY_CHAPTERCLICK && msg.sender && view_) {
        if (auto* item = msg.sender->As<MCChapterListItem>()) {
            view_->OpenChapter(SiteID, StoryID, item->Chapter().ChapterID);
        }
        return;
    }
    if (msg.type != UINOTIFY_CLICK || !msg.sender || !view_) return;
    const int id = msg.sender->GetId();
    const bool local = ReaderModes().LocalReadMode;
    switch (id) {
        case kMinimise:
            platform::SendMessage(window_, platform::WM_SYSCOMMAND, platform::SC_MINIMIZE, 0);
            break;
        case kMaximise:
            platform::SendMessage(window_, platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
            break;
        case kRestore:
            platform::SendMessage(window_, platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
            break;
        case kClose:
            Close();
            break;
        case kRefresh:
        case kLocal:
            OpenLocalOrRefresh();
            break;
        case kPrevious:
            if (!local) view_->PreviousChapter();
            break;
        case kNext:
            if (!local) view_->NextChapter();
            break;
        case kContents:
            if (!local) view_->ShowChapterList();
            break;
        case kContinue:
            if (!local) view_->StartRead(view_->GetSiteID(), view_->GetStoryID());
            break;
        case kSearchAgain:
        case kSearchAgainLink:
            SearchAgain();
            break;
        case kErrorReport:
            OpenErrorReport(view_->GetChapterUrl());
            break;
        case kFeedback:
            OpenErrorReport(L"");
            break;
        case kZoomBarClose:
            ShowControl(kZoomBar, false);
            Relayout();
            break;
        case kExport:
            ExportBook(SiteID, StoryID);
            break;
        case kReverseOrder:
        case kForwardOrder:
            if (ZRControl* reverse = PaintManager().FindControlById(kReverseOrder)) {
                reverse->SetVisible(!reverse->IsVisible());
            }
            if (ZRControl* forward = PaintManager().FindControlById(kForwardOrder)) {
                forward->SetVisible(!forward->IsVisible());
            }
            view_->Sort();
            break;
        case kChapterPane:
            ShowMulu();
            break;
        case kFullScreen:
            ToggleFullScreen();
            break;
        case kAddToShelf:
            ShowAddToShelf();
            break;
        case kCustomStyle:
            ShowCustomDialog();
            break;
        default:
            break;
    }
}

void ZRTomelReaderWnd::AskForReadingPageEarly() {
    // A chapter handed over (or "continue reading") is shown in the chapter
    // page: it is asked for now, so that the web process starts while the
    // window and the book are made ready. The book opens on 2028 as before.
    if (ReaderModes().LocalReadMode || (!ReaderModes().ReadMode && !ReaderModes().ReadListMode)) {
        return;
    }
    ZRDataShare::Texts texts;
    std::uint8_t flag = 0;
    if (!share_.IsOpen() || !share_.Get(texts, flag)) return;
    if (!flag && texts[ZRDataShare::kChapterId].empty()) return;
    auto* view = PaintManager().FindControl<ZRTomelReaderWeb>(kView);
    const std::wstring page = GetContentPagePath();
    if (view && !page.empty() && PathExists(page)) view->NavigateNow(page);
}

void ZRTomelReaderWnd::InitWindow() {
    if (initialised_) return;
    view_ = PaintManager().FindControl<ZRTomelReaderWeb>(kView);
    if (!view_) {
        Close();
        return;
    }
    view_->SetOwner(this);
    view_->SetOwnerWindow(this);
    initialised_ = true;
    chapterListShown_ = Db().GetMuluShow() == L"1";
    MakeBookDataFolder(MCSettings::GetDownloadDir() + L"LocalRead");
    SelectStyleControls();
    StartFontThread();
    if (ReaderModes().LocalReadMode) {
        share_.Clear();
        SetListMode(false);
    }
    PostToProgramWindow(kMainWindowClass, kMsgAskSyncFlags);
    PostToProgramWindow(kMainWindowClass, kMsgAskForList);
    platform::PostMessage(window_, kMsgOpenHandedBook, 0, 0);
    if (ReaderModes().LocalReadMode) platform::PostMessage(window_, kMsgLocalRead, 0, 0);
    OnZoomChanged(static_cast<float>(view_->GetZoom()));
    platform::SetTimer(window_, kTimerTrimMemory, kTrimPeriodMs);
}

MCUser& ZRTomelReaderWnd::TheUser() {
    return ZRSingleton<MCUser>::Instance();
}

bool ZRTomelReaderWnd::IsSignedIn() const {
    return TheUser().IsLogin();
}

void ZRTomelReaderWnd::OpenSharedBook() {
    if (!initialised_ || !view_) return;
    ZRDataShare::Texts texts;
    std::uint8_t flag = 0;
    if (!share_.IsOpen()) share_.Open();
    if (!share_.Get(texts, flag)) return;
    if (texts[ZRDataShare::kSiteId].empty() || texts[ZRDataShare::kStoryId].empty()) return;
    LeaveLocalReading();
    SiteID = texts[ZRDataShare::kSiteId];
    StoryID = texts[ZRDataShare::kStoryId];
    bookName_ = texts[ZRDataShare::kStoryName];
    bookAuthor_ = texts[ZRDataShare::kAuthor];
    searchName_ = texts[ZRDataShare::kExtra5];
    searchAuthor_ = texts[ZRDataShare::kExtra6];
    if (searchName_.empty()) searchName_ = Db().GetStoryName(SiteID, StoryID);
    if (searchAuthor_.empty()) searchAuthor_ = Db().GetStoryAuthor(SiteID, StoryID);
    view_->SetPreferCache(true);
    view_->SetStoryTexts(bookName_, bookAuthor_);
    if (flag) {
        view_->StartRead(SiteID, StoryID);
    } else {
        SetListMode(false);
        const std::wstring& chapter = texts[ZRDataShare::kChapterId];
        if (!chapter.empty()) {
            view_->OpenChapter(SiteID, StoryID, chapter);
        } else {
            SetListMode(true);
            EnableControl(kContinue, false);
            EnableControl(kExport, false);
            EnableControl(kReverseOrder, false);
            view_->OpenBook(SiteID, StoryID);
        }
    }
    if (platform::IsIconic(window_)) {
        platform::ShowWindow(window_, platform::SW_RESTORE);
    } else if (platform::IsZoomed(window_)) {
        platform::ShowWindow(window_, platform::SW_SHOWMAXIMIZED);
    } else {
        platform::ShowWindow(window_, platform::SW_SHOWNORMAL);
    }
}

void ZRTomelReaderWnd::OnCopyData(LParam lParam) {
    if (!view_) return;
    const auto* copy = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
    if (!copy || copy->data != 0) return;
    std::wstring text = TextOfCopyData(lParam);
    size_t comma;
    while ((comma = text.find(L',')) != std::wstring::npos) {
        view_->AddOpenedChapterID(text.substr(0, comma));
        text.erase(0, comma + 1);
    }
    if (!text.empty()) view_->AddOpenedChapterID(text);
}

void ZRTomelReaderWnd::ShowPage(std::size_t index) {
    if (!view_ || index >= pageList_.size()) return;
    const std::wstring path = pageList_[index];
    view_->SetFocus();
    if (view_->IsNavigating()) {
        platform::SetTimer(window_, kTimerShowNewestPage, 2000);
    } else if (!(path == view_->GetNavigatedPath() && view_->ContentPageLoading())) {
        // (The chapter page asked for early is on its way already.)
        view_->NavigateNow(path);
    }
    if (FindNoCase(path, L"loading") == kNotFound && FindNoCase(path, L"Error.html") == kNotFound) {
        EnableControl(kContinue, true);
        EnableControl(kExport, true);
        EnableControl(kReverseOrder, true);
        view_->StartPreloader();
    }
}

void ZRTomelReaderWnd::OnListShown() {
    // A list filled into the page on screen shows no page anew: its
    // commands are enabled here, and the page starts in the list's order.
    EnableControl(kContinue, true);
    EnableControl(kExport, true);
    EnableControl(kReverseOrder, true);
    ShowListOrder(false);
}

void ZRTomelReaderWnd::OnListOrder(bool reversed) {
    ShowListOrder(reversed);
}

void ZRTomelReaderWnd::ShowListOrder(bool reversed) {
    // Outside the contents both stay hidden.
    if (!listMode_) return;
    ShowControl(kReverseOrder, !reversed);
    ShowControl(kForwardOrder, reversed);
    Relayout();
}

// ---------------------------------------------------------------- view owner

void ZRTomelReaderWnd::SetListMode(bool list) {
    listMode_ = list;
    if (view_) view_->SetListMode(list);
    const bool local = ReaderModes().LocalReadMode;
    for (int id : {kColourHolder, kFontNameCombo, kFontSizeCombo, kSpeedCombo, kWaitTimeCombo,
                   kCustomStyle, kFullScreen}) {
        ShowControl(id, !list);
    }
    // The style bar's labels go with the boxes they name, and the bar with
    // its rule goes when nothing is left on it: no empty row stays above the
    // contents.
    for (const wchar_t* name :
         {L"fontlabel", L"speedlabel", L"themelabel", L"stylebar", L"stylerule"}) {
        if (ZRControl* c = PaintManager().FindControlByName(name)) c->SetVisible(!list);
    }
    for (int id : {kContinue, kExport, kReverseOrder}) ShowControl(id, list);
    ShowControl(kForwardOrder, false);
    ShowControl(kAddToShelf, list && !Db().IsInShelfUnlocked(SiteID, StoryID));
    ShowControl(kLocal, !list && local);
    ShowControl(kRefresh, !local);
    ShowControl(kSearchAgain, !local);
    ShowControl(kSearchAgainLink, !local);
    for (int id : {kPrevious, kNext, kContents}) ShowControl(id, !list && !local);
    ShowControl(kChapterPane, !list && !local);
    // A local file has no chapters to list.
    ShowControl(kPane, !list && !local && chapterListShown_);
    Relayout();
}

void ZRTomelReaderWnd::OpenPage(const std::wstring& path) {
    pageList_.push_back(path);
    platform::PostMessage(window_, kMsgShowPage, pageList_.size() - 1, 0);
}

void ZRTomelReaderWnd::SetTitle(const std::wstring& text) {
    ZRControl* title = PaintManager().FindControlById(kTitle);
    if (!title) return;
    std::wstring line = text;
    // A local file comes from no site.
    if (view_ && !view_->IsLocalFileMode() && !view_->GetBookSiteName().empty()) {
        line += L"      来源站点: " + view_->GetBookSiteName();
    }
    title->SetText(L"  -  " + line);
    // A title longer than its row ends in "..."; the whole of it shows over
    // the row.
    title->SetToolTip(line);
}

void ZRTomelReaderWnd::PostOpenPath(const std::wstring& path) {
    // Each path travels in its own call: one posted after it cannot replace it.
    ui_.Post([path](ZRTomelReaderWnd& window) {
        if (!path.empty() && window.view_) window.view_->OpenPath(path);
    });
}

void ZRTomelReaderWnd::OnLastChapter() {
    AskForContents(L"当前章节已是最后一章，您想跳转到目录页吗？", L"已到最后一章");
}

void ZRTomelReaderWnd::OnFirstChapter() {
    AskForContents(L"当前章节已是第一章，您想跳转到目录页吗？", L"已到第一章");
}

void ZRTomelReaderWnd::AskForContents(const std::wstring& text, const std::wstring& caption) {
    // A window that is disabled has a question of its own open already.
    if (!platform::IsWindowEnabled(window_)) return;
    const bool yes =
        hooks_.Ask ? hooks_.Ask(caption, text) : ShowMessageBox(window_, caption, text);
    if (yes && !ReaderModes().LocalReadMode && view_) view_->ShowChapterList();
}

void ZRTomelReaderWnd::OpenLocalFile() {
    platform::PostMessage(window_, kMsgLocalOrRefresh, 0, 0);
}

void ZRTomelReaderWnd::OnZoomChanged(float zoom) {
    ShowControl(kZoomBar, zoom != 0);
    Relayout();
}

void ZRTomelReaderWnd::ScrollChapterList() {
    auto* list = PaintManager().FindControl<ZRContainer>(kChapterList);
    if (!list || !view_) return;
    const std::vector<MCChapterRecord>& chapters = view_->GetChapters();
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (chapters[i].ChapterID != view_->GetChapterID()) continue;
        if (static_cast<int>(i) >= list->GetCount()) return;
        const ZRRect item = list->GetItemAt(static_cast<int>(i))->GetPos();
        const ZRRect area = list->GetPos();
        if (item.top < area.top || item.bottom > area.bottom) {
            list->SetScrollPos({0, kChapterRowPitch * static_cast<int>(i)});
        }
        return;
    }
}

void ZRTomelReaderWnd::ReloadChapterList() {
    // Any thread: the list is read again on the UI thread, for the book the
    // window shows then; nothing once the window is gone.
    ui_.Post([](ZRTomelReaderWnd& window) {
        if (!window.view_ || !platform::IsWindow(window.window_)) return;
        std::vector<MCChapterRecord> chapters;
        Db().GetChapters(window.SiteID, window.StoryID, chapters);
        window.view_->SetChapters(std::move(chapters));
        window.FillChapterList();
    });
}

void ZRTomelReaderWnd::ExportBook(const std::wstring& siteId, const std::wstring& storyId) {
    if (siteId.empty() || storyId.empty()) return;
    OpenExportWindow(storyId, siteId, window_, kReaderExportLayout);
}

void ZRTomelReaderWnd::EnableRefresh(bool on) {
    // Any thread; nothing once the window is gone.
    ui_.Post([on](ZRTomelReaderWnd& window) {
        if (platform::IsWindow(window.window_)) window.EnableControl(kRefresh, on);
    });
}

void ZRTomelReaderWnd::ReaderRefresh() {
    OpenLocalOrRefresh();
}

void ZRTomelReaderWnd::SetBook(const std::wstring& siteId, const std::wstring& storyId) {
    SiteID = siteId;
    StoryID = storyId;
}

void ZRTomelReaderWnd::SetBookNames(const std::wstring& name, const std::wstring& author) {
    bookName_ = name;
    bookAuthor_ = author;
}

void ZRTomelReaderWnd::SetSearchNames(const std::wstring& name, const std::wstring& author) {
    searchName_ = name;
    searchAuthor_ = author;
}

void ZRTomelReaderWnd::ShowMulu() {
    ShowChapterList(!chapterListShown_);
}

void ZRTomelReaderWnd::ShowChapterList(bool shown) {
    chapterListShown_ = shown;
    if (view_) view_->SetMuluShow(chapterListShown_ ? L"1" : L"0");
    ShowControl(kPane, chapterListShown_ && !listMode_ && !ReaderModes().LocalReadMode);
    Relayout();
}

void ZRTomelReaderWnd::FillChapterList() {
    auto* list = PaintManager().FindControl<MCChapterList>(kChapterList);
    if (!list || !view_) return;
    // A local file has no chapters: a book's list read before goes.
    list->Fill(view_->IsLocalFileMode() ? std::vector<MCChapterRecord>{} : view_->GetChapters());
    Relayout();
}

void ZRTomelReaderWnd::SelectChapter(const std::wstring& chapterId) {
    auto* list = PaintManager().FindControl<MCChapterList>(kChapterList);
    if (list) list->Select(chapterId);
}

void ZRTomelReaderWnd::SearchEx(const std::wstring& keyword) {
    if (keyword.empty()) return;
    // One argument: a book name never reaches a shell and is never split.
    const std::vector<std::wstring> args{L"-search=" + keyword};
    if (hooks_.StartMainProgram) {
        hooks_.StartMainProgram(args);
    } else {
        platform::StartProcess(GetMainProgramPath(), args);
    }
    Close();
}

void ZRTomelReaderWnd::ChangeSource() {
    SearchAgain();
}

void ZRTomelReaderWnd::SearchAgain() {
    if (searchName_.empty() && view_) {
        std::wstring intro;
        Db().GetBookNameAuthorIntro(view_->GetSiteID(), view_->GetStoryID(), searchName_,
                                    searchAuthor_, intro);
    }
    SearchEx(searchName_);
}

void ZRTomelReaderWnd::OpenErrorReport(const std::wstring& pageUrl) {
    OpenUrlInBrowser(ErrorReportPageUrl(pageUrl, GetVersionText()));
}

// ---------------------------------------------------------------- window

void ZRTomelReaderWnd::ToggleFullScreen() {
    if (!view_) return;
    view_->CallPage(inFullScreen_ ? L"quitFullScreen" : L"fullScreen", {});
    // Only the chapter page answers through the bridge; the local page and
    // the contents page do not.
    if (view_->IsLocalFileMode() || !view_->ShowsChapterPage()) SetFullScreen(!inFullScreen_);
}

void ZRTomelReaderWnd::SetFullScreen(bool on) {
    // A second request for the same state (two keys before the page answered)
    // must not take the full-screen rectangle for the normal one.
    if (on == inFullScreen_) return;
    inFullScreen_ = on;
    if (on) {
        if (platform::IsZoomed(window_)) {
            platform::SendMessage(window_, platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
        }
        // The reading view fills the screen: the toolbar and the frame above
        // it lie above the screen, whatever lies below the view below it.
        int above = 0, below = 0;
        if (view_) {
            platform::Rect client;
            platform::GetClientRect(window_, &client);
            const ZRRect view = view_->GetPos();
            above = std::max(0, view.top);
            below = std::max(0, static_cast<int>(client.bottom - view.bottom));
        }
        const int cx = platform::GetSystemMetrics(platform::SM_CXSCREEN);
        const int cy = platform::GetSystemMetrics(platform::SM_CYSCREEN) + above + below;
        PaintManager().SetMaxInfo(cx, cy);
        platform::GetWindowRect(window_, &fullScreenRect_);
        platform::SetWindowPos(window_, platform::HWND_TOPMOST, 0, -above, cx, cy,
                               platform::SWP_SHOWWINDOW);
    } else {
        PaintManager().SetMaxInfo(0, 0);
        const platform::Rect& r = fullScreenRect_;
        platform::SetWindowPos(window_, platform::HWND_NOTOPMOST, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, platform::SWP_SHOWWINDOW);
    }
}

void ZRTomelReaderWnd::RestoreWindowPos() {
    RestoreWindowPlacement(*this, kPlacement, {kMinWidth, kMinHeight}, &NormalRect, kFallbackSize);
}

void ZRTomelReaderWnd::SaveWindowPos() {
    if (GetSettingsIniPath().empty()) return;
    SaveWindowPlacement(kPlacement, NormalRect, maximised_);
}

void ZRTomelReaderWnd::Relayout() {
    if (PaintManager().IsUpdateNeeded()) {
        PaintManager().LayoutPending();
    } else {
        PaintManager().Invalidate();
    }
}

void ZRTomelReaderWnd::ShowControl(int id, bool visible) {
    if (ZRControl* c = PaintManager().FindControlById(id)) c->SetVisible(visible);
}

void ZRTomelReaderWnd::EnableControl(int id, bool enabled) {
    if (ZRControl* c = PaintManager().FindControlById(id)) c->SetEnabled(enabled);
}

}  // namespace Korvane
