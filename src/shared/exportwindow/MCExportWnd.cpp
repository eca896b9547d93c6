#include "shared/exportwindow/MCExportWnd.h"

#include <algorithm>

#include "base/Files.h"
#include "base/ShellWindows.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Folders.h"
#include "platform/gui/UiRequestedFolderChooser.h"
#include "platform/gui/Window.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRProgress.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr std::uint32_t kStyleCaption = 0x00C00000;  // WS_CAPTION
constexpr std::uint32_t kWindowStyle = 0x16CA0000;
constexpr std::uint32_t kWindowExStyle = 0x00040001;
constexpr int kWindowWidth = 431;
constexpr int kWindowHeight = 264;
constexpr int kModeEpub = 1;
constexpr int kModeText = 2;

std::vector<MCExportWnd*>& OpenWindows() {
    static std::vector<MCExportWnd*> windows;
    return windows;
}

int PercentOf(int done, int total) {
    return total > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / total) : -1;
}

}  // namespace

const std::vector<MCExportWnd*>& GetExportWindows() {
    return OpenWindows();
}

void RemoveExportWindowAt(int index) {
    auto& windows = OpenWindows();
    if (index < 0 || index >= static_cast<int>(windows.size())) return;
    windows.erase(windows.begin() + index);
}

void OpenExportWindow(const std::wstring& storyId, const std::wstring& siteId, HWindow owner,
                      const MCExportLayout& layout) {
    for (MCExportWnd* window : OpenWindows()) {
        if (window->SiteID == siteId && window->StoryID == storyId) {
            p::SetForegroundWindow(window->GetHWND());
            return;
        }
    }
    MCBookDataBase& db = MCBookDataBase::Instance();
    const std::wstring storyName = db.GetStoryName(siteId, storyId);
    const std::wstring siteName = db.GetSiteName(siteId);
    auto* window = new MCExportWnd(layout);
    window->OwnerWindow = owner;
    window->SiteID = siteId;
    window->StoryID = storyId;
    window->SiteName = siteName;
    window->Title = L"小说导出：" + storyName + L"  来源站点：" + siteName;
    OpenWindows().push_back(window);
    if (window->Create(nullptr, window->Title, kWindowStyle, kWindowExStyle, 0, 0, kWindowWidth,
                       kWindowHeight) == nullptr) {
        auto& windows = OpenWindows();
        windows.erase(std::find(windows.begin(), windows.end(), window));
        delete window;
    }
}

MCExportWnd::MCExportWnd(const MCExportLayout& layout) : layout_(layout) {
    downLoader_.SetListener(&downloadRelay_);
    exportText_.SetListener(&exportTextRelay_);
    exportEpub_.SetListener(&exportEpubRelay_);
}

MCExportWnd::~MCExportWnd() {
    cancel_ = 1;
    if (exportThread_) {
        exportThread_->Join();
        ZRThread::Destroy(exportThread_);
        exportThread_ = nullptr;
    }
    // Still listed when the window went without WM_CLOSE.
    auto& windows = OpenWindows();
    auto it = std::find(windows.begin(), windows.end(), this);
    if (it != windows.end()) windows.erase(it);
}

std::wstring MCExportWnd::GetWindowClassName() const {
    return L"ExportWnd";
}

void MCExportWnd::OnFinalMessage(HWindow) {
    // A handler of this window may still run: a chooser or a modal window
    // it opened served the message that closed the window.
    DeleteWhenIdle();
}

LResult MCExportWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    p::SetWindowStyle(window_, p::GetWindowStyle(window_) & ~kStyleCaption);
    PaintManager().Init(window_);
    ZRPaintManager::AddPaintManager(&PaintManager());
    ZRLayoutBuilder builder;
    ZRControl* root = builder.Create(nullptr, layout_.resource, layout_.window, UIBUILD_RESOURCE,
                                     L"XML", &PaintManager());
    if (root) PaintManager().AttachDialog(root);
    PaintManager().AddNotifier(this);
    CenterWindow();
    handled = true;
    return 0;
}

LResult MCExportWnd::OnClose(std::uint32_t, WParam, LParam, bool& handled) {
    auto& windows = OpenWindows();
    auto it = std::find(windows.begin(), windows.end(), this);
    RemoveExportWindowAt(it == windows.end() ? -1 : static_cast<int>(it - windows.begin()));
    handled = false;  // the base destroys the window
    return 0;
}

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------
void MCExportWnd::Notify(ZRNotifyMsg& msg) {
    switch (msg.type) {
        case UINOTIFY_WINDOWINIT:
            InitControls();
            break;
        case UINOTIFY_CLICK:
            OnClick(msg);
            break;
        case UINOTIFY_ITEMSELECT:
            OnComboItemSelected(msg);
            break;
        default:
            break;
    }
}

void MCExportWnd::InitControls() {
    if (ZRControl* title = PaintManager().FindControlById(layout_.titleLabel))
        title->SetText(Title);
    if (ZRControl* edit = PaintManager().FindControlById(kIdExportFolderEdit)) {
        edit->SetText(GetExportFolder());
    }
    if (auto* text = PaintManager().FindControl<ZROption>(kIdExportTextOption)) {
        text->Selected(true);
    }
    LoadChapterList();
}

std::wstring MCExportWnd::GetExportFolder() {
    if (exportFolder_.empty()) {
        MCBookDataBase& db = MCBookDataBase::Instance();
        exportFolder_ = db.GetExportFolder();
        if (!exportFolder_.empty() && !DirectoryExists(exportFolder_)) exportFolder_.clear();
        if (exportFolder_.empty()) {
            exportFolder_ = p::DesktopFolder();
            db.SetExportFolder(exportFolder_);
        }
    }
    return exportFolder_;
}

void MCExportWnd::LoadChapterList() {
    std::vector<MCChapterRecord> chapters;
    MCBookDataBase::Instance().GetChapters(SiteID, StoryID, chapters);
    auto* combo = PaintManager().FindControl<ZRCombo>(kIdExportStartCombo);
    ZRControl* next = PaintManager().FindControlById(kIdExportNext);
    ZRControl* status = PaintManager().FindControlById(kIdExportStatus);
    if (!chapters.empty()) {
        if (combo) {
            combo->RemoveAll();
            for (const MCChapterRecord& chapter : chapters) {
                auto* element = new ZRComboElement();
                element->SetText(chapter.ChapterName);
                element->SetUserData(chapter.ChapterID);
                element->SetFixedHeight(24);
                element->SetAttribute(L"normaltextpadding", L"8,0,8,0");
                element->SetAttribute(L"align", L"vcen singleline");
                element->SetAttribute(L"endellipsis", L"true");
                element->SetAttribute(L"normaltextcolor", L"#FF1F2933");
                element->SetAttribute(L"hotbkcolor", L"#FFEEF3F9");
                element->SetAttribute(L"selectedtextcolor", L"#FFFFFFFF");
                element->SetAttribute(L"selectedbkcolor", L"#FF2B6CB0");
                if (!combo->Add(element)) {
                    delete element;
                    continue;
                }
                element->Init();
            }
            combo->SelectItem(0);
        }
        if (next) next->SetEnabled(true);
        return;
    }
    if (status) status->SetText(L"正在下载章节列表，请稍等...");
    if (next) next->SetEnabled(false);
    listPending_ = true;
    downLoader_.Start(StoryID, SiteID);
}

void MCExportWnd::ShowChapterListProgress(int percent) {
    if (!listPending_) return;
    if (ZRControl* status = PaintManager().FindControlById(kIdExportStatus)) {
        status->SetText(percent < 100
                            ? L"正在更新章节，总进度完成" + std::to_wstring(percent) + L"%..."
                            : std::wstring(L"章节更新完成!"));
    }
    if (percent > 99) {
        listPending_ = false;
        if (ZRControl* next = PaintManager().FindControlById(kIdExportNext)) next->SetEnabled(true);
        LoadChapterList();
    }
}

void MCExportWnd::OnComboItemSelected(ZRNotifyMsg& msg) {
    auto* combo = msg.sender ? msg.sender->As<ZRCombo>() : nullptr;
    if (!combo) return;
    const int index = static_cast<int>(msg.wParam);
    if (index < 0 || index >= combo->GetItemCount()) return;
    if (ZRControl* item = combo->GetComboItem(index)) combo->SetText(item->GetText());
}

void MCExportWnd::OnClick(ZRNotifyMsg& msg) {
    if (!msg.sender) return;
    const int id = msg.sender->GetId();
    if (id == layout_.closeButton || id == kIdExportCancel || id == kIdExportDone) {
        Close();
    } else if (id == kIdExportBrowse) {
        BrowseExportFolder();
    } else if (id == kIdExportNext) {
        StartExport();
    }
}

void MCExportWnd::BrowseExportFolder() {
    ZRControl* edit = PaintManager().FindControlById(kIdExportFolderEdit);
    if (!edit) return;
    const HWindow owner = OwnerWindow;
    const HWindow self = window_;
    const bool ownerEnabled = owner && p::IsWindowEnabled(owner);
    if (ownerEnabled) p::EnableWindow(owner, false);
    std::wstring chosen;
    const bool accepted = p::ChooseFolder(self, L"请选择文件夹", &chosen, edit->GetText());
    // The program's messages are served while the chooser shows: this window,
    // and this object with it, may have been closed meanwhile.
    if (ownerEnabled && p::IsWindow(owner)) p::EnableWindow(owner, true);
    if (!p::IsWindow(self)) return;
    if (accepted) edit->SetText(chosen);
}

// ---------------------------------------------------------------------------
// Export
// ---------------------------------------------------------------------------
void MCExportWnd::StartExport() {
    ZRControl* next = PaintManager().FindControlById(kIdExportNext);
    if (exportRequested_ || exportThread_ || (next && !next->IsEnabled())) return;
    if (next) next->SetEnabled(false);
    if (ZRControl* status = PaintManager().FindControlById(kIdExportStatus)) status->SetText(L"");
    if (ZRControl* page = PaintManager().FindControlById(kIdExportChoicePage)) {
        page->SetVisible(false);
    }
    if (ZRControl* page = PaintManager().FindControlById(kIdExportProgressPage)) {
        page->SetVisible(true);
    }
    if (ZRControl* edit = PaintManager().FindControlById(kIdExportFolderEdit)) {
        exportFolder_ = edit->GetText();
        MCBookDataBase::Instance().SetExportFolder(exportFolder_);
    }
    auto* text = PaintManager().FindControl<ZROption>(kIdExportTextOption);
    textFormat_ = !text || text->IsSelected();
    auto* combo = PaintManager().FindControl<ZRCombo>(kIdExportStartCombo);
    startIndex_ = combo ? std::max(0, combo->GetCurSel()) : 0;
    MCBookDataBase& db = MCBookDataBase::Instance();
    std::wstring title, author, intro;
    db.GetBookNameAuthorIntro(SiteID, StoryID, title, author, intro);
    if (textFormat_) {
        exportText_.SetBook(title, author, intro);
    } else {
        exportEpub_.SetBook(title, author, intro);
    }
    exportRequested_ = true;
    downLoader_.StartThread(SiteID, StoryID, textFormat_ ? kModeText : kModeEpub, startIndex_);
    PaintManager().Invalidate();
}

void MCExportWnd::ShowProgress(int done, int total, const std::wstring& text) {
    const int percent = PercentOf(done, total);
    if (percent < 0 || exportFinished_) return;
    if (ZRControl* label = PaintManager().FindControlById(kIdExportProgressText)) {
        label->SetText(text);
    }
    if (auto* bar = PaintManager().FindControl<ZRProgress>(kIdExportProgressBar)) {
        bar->SetValue(percent);
    }
}

void MCExportWnd::StartExportThread() {
    // Only an export the user asked for starts, and only once: the thread
    // runs on the exporters of this window and is never replaced.
    if (!exportRequested_ || exportThread_) return;
    exportRequested_ = false;
    exportThread_ = new ZRThread(&MCExportWnd::ExportProc, this);
    if (!exportThread_->Start()) {
        ZRThread::Destroy(exportThread_);
        exportThread_ = nullptr;
        ui_.Post([](MCExportWnd& window) { window.ShowResult(std::wstring()); });
    }
}

bool MCExportWnd::IsExportRunning() const {
    return exportThread_ && exportThread_->IsRunning();
}

void MCExportWnd::ExportProc(void* data) {
    static_cast<MCExportWnd*>(data)->RunExport();
}

void MCExportWnd::RunExport() {
    std::wstring path;
    if (textFormat_) {
        exportText_.LoadChapters(SiteID, StoryID, &cancel_);
        if (!cancel_) path = exportText_.Export(exportFolder_, startIndex_, &cancel_);
    } else {
        exportEpub_.LoadChapters(SiteID, StoryID, &cancel_);
        if (!cancel_) path = exportEpub_.Export(exportFolder_, startIndex_, &cancel_);
    }
    ui_.Post([path = std::move(path)](MCExportWnd& window) mutable {
        window.ShowResult(std::move(path));
    });
}

void MCExportWnd::ShowResult(std::wstring path) {
    resultPath_ = std::move(path);
    exportFinished_ = true;
    const std::wstring& shown = resultPath_;
    if (ZRControl* label = PaintManager().FindControlById(kIdExportResultPath))
        label->SetText(shown);
    if (ZRControl* page = PaintManager().FindControlById(kIdExportProgressPage)) {
        page->SetVisible(false);
    }
    // Only a finished export shows a path; a failed one says so.
    if (ZRControl* page = PaintManager().FindControlById(kIdExportResultPage)) {
        page->SetVisible(!shown.empty());
    }
    if (ZRControl* page = PaintManager().FindControlById(kIdExportFailedPage)) {
        page->SetVisible(shown.empty());
    }
    for (int id : {static_cast<int>(kIdExportNext), static_cast<int>(kIdExportCancel)}) {
        if (ZRControl* button = PaintManager().FindControlById(id)) button->SetVisible(false);
    }
    if (ZRControl* done = PaintManager().FindControlById(kIdExportDone)) done->SetVisible(true);
    PaintManager().Invalidate();
}

std::wstring MCExportWnd::GetResultPath() const {
    return exportFinished_ ? resultPath_ : std::wstring();
}

// ---------------------------------------------------------------------------
// Listeners
// ---------------------------------------------------------------------------
void MCExportWnd::OnDownloadProgress(ZRStoryDownLoad*, const std::wstring&, const std::wstring&,
                                     int32_t done, int32_t total, const std::wstring& text) {
    ShowProgress(done, total, text);
}

void MCExportWnd::OnDownloadFinished(ZRStoryDownLoad*, const std::wstring&) {
    // The chapters are up to date: the export starts once this report's
    // handler has returned.
    ui_.Post([](MCExportWnd& window) { window.StartExportThread(); });
}

void MCExportWnd::OnSaveProgress(int32_t done, int32_t total) {
    const int percent = PercentOf(done, total);
    if (percent >= 0) ShowChapterListProgress(percent);
}

void MCExportWnd::OnExportProgress(ZRExportText*, int done, int total,
                                   const std::wstring& chapterName) {
    ShowProgress(done, total, chapterName);
}

void MCExportWnd::OnExportProgress(ZRExportEPUB*, int done, int total,
                                   const std::wstring& chapterName) {
    ShowProgress(done, total, chapterName);
}

}  // namespace Korvane
