#include "app/shelf/MCShelfMainFeature.h"

#include <optional>

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "app/shelf/MCBookShelf.h"
#include "base/ShellWindows.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"

namespace Korvane {

namespace p = platform;

namespace {

// The pages of the main tabs.
constexpr int kStorePage = 300;
constexpr int kShelfPage = 301;

}  // namespace

MCShelfMainFeature::MCShelfMainFeature() : shelf_(std::make_unique<MCShelfFeature>(*this)) {}

MCShelfMainFeature::~MCShelfMainFeature() = default;

void MCShelfMainFeature::Attach(MCFeatureHost& host) {
    host_ = &host;
    tabs_ = std::make_unique<MCCategoryTabs>(host);
    host.OnStep(MCMainStep::LayoutReady, [this] {
        tabs_->Prepare();
        tabs_->Rebuild(shelfCategory_);
        shelf_->Start();
    });
    host.OnMessage(kMsgRebuildCategories, [this](p::WParam, p::LParam) {
        tabs_->Rebuild(shelfCategory_);
        return std::optional<p::LResult>(0);
    });
    host.OnStep(MCMainStep::ShelfReload, [this] { shelf_->ReloadBookShelf(); });
    host.OnStep(MCMainStep::HistoryReload, [this] { shelf_->ReloadRecentStrip(); });
    host.OnStep(MCMainStep::NewChaptersTip, [this] { shelf_->ShowNewChapters(); });
    host.OnStep(MCMainStep::HideTips, [this] { shelf_->HideTips(); });
    host.OnStep(MCMainStep::Closing, [this] { shelf_->Close(); });
    host.OnNotify([this](ZRNotifyMsg& msg) { shelf_->Notify(msg); });
    // The commands of "BookMenu" and "SortMenu".
    for (auto [first, last] : MCShelfFeature::kCommandRanges) {
        host.OnCommands(first, last, [this](int id) { shelf_->OnCommand(id); });
    }
}

void MCShelfMainFeature::ReportHistorySyncState(HistorySyncKind kind,
                                                const std::wstring& recordId) {
    if (host_) host_->PostHistorySyncState(kind, recordId);
}

HWindow MCShelfMainFeature::ShelfWindow() {
    return host_ ? host_->Handle() : nullptr;
}

ZRControl* MCShelfMainFeature::ShelfControl(int id) {
    return host_->FindControlById(id);
}

ZRControl* MCShelfMainFeature::ShelfControl(const std::wstring& name) {
    return host_->FindControlByName(name);
}

void MCShelfMainFeature::InvalidateShelf() {
    host_->Invalidate();
}

p::IFontSource& MCShelfMainFeature::ShelfFonts() {
    return host_->Fonts();
}

ZRControl* MCShelfMainFeature::ShelfFocus() {
    return host_->FocusedControl();
}

void MCShelfMainFeature::FocusShelfControl(ZRControl* control) {
    host_->FocusControl(control);
}

void MCShelfMainFeature::RebuildCategoryTabs() {
    if (MCBookShelf* shelf = shelf_->Shelf()) shelfCategory_ = shelf->GetSecondKey();
    tabs_->Rebuild(shelfCategory_);
}

std::vector<MCCategoryRecord> MCShelfMainFeature::CategoryTabs() {
    return tabs_->Categories();
}

void MCShelfMainFeature::SearchTitle(const std::wstring& title, bool exact) {
    host_->SearchTitle(title, exact);
}

void MCShelfMainFeature::SelectPage(int pageId) {
    auto* tabs = host_->FindControl<ZRTabCtrl>(kIdMainTabs);
    for (int i = 0; tabs && i < tabs->GetCount(); ++i) {
        auto* item = tabs->GetItemAs<ZRTabItem>(i);
        if (item && item->GetControlId() == pageId) item->Selected(true);
    }
}

void MCShelfMainFeature::ShowStorePage() {
    SelectPage(kStorePage);
}

void MCShelfMainFeature::ShowShelfPage() {
    if (!p::IsWindowVisible(ShelfWindow()) || p::IsIconic(ShelfWindow())) {
        p::ShowWindow(ShelfWindow(), p::SW_RESTORE);
    }
    BringWindowToFront(ShelfWindow());
    SelectPage(kShelfPage);
}

void MCShelfMainFeature::ReloadHistoryList() {
    host_->Run(MCMainStep::HistoryReload);
}

void MCShelfMainFeature::OnShelfLoaded(const std::vector<MCShelfBookRecord>& records) {
    if (shelfLoaded_) shelfLoaded_(records);
}

}  // namespace Korvane
