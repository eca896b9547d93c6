// The bookshelf as a feature of the main window: it takes the window's shelf
// and history reloads, its start and close, the shelf's notifications and
// the commands of the shelf's menus, and answers the shelf page's questions
// about the window (IShelfHost). It keeps the category tabs above the shelf:
// built once the layout is ready and again on 2046 and after every change
// of the categories.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MCMainFeature.h"
#include "app/shelf/MCCategoryTabs.h"
#include "app/shelf/MCShelfFeature.h"

namespace Korvane {

class MCShelfMainFeature : public MCMainFeature, public IShelfHost {
public:
    MCShelfMainFeature();
    ~MCShelfMainFeature() override;

    void Attach(MCFeatureHost& host) override;

    MCShelfFeature& Shelf() { return *shelf_; }
    // Null before Attach.
    MCCategoryTabs* Tabs() const { return tabs_.get(); }

    // Called after every load of the shelf's books (the download manager
    // follows them).
    using ShelfLoadedHandler = std::function<void(const std::vector<MCShelfBookRecord>&)>;
    void SetShelfLoadedHandler(ShelfLoadedHandler handler) { shelfLoaded_ = std::move(handler); }

    // IShelfHost
    HWindow ShelfWindow() override;
    ZRControl* ShelfControl(int id) override;
    ZRControl* ShelfControl(const std::wstring& name) override;
    void InvalidateShelf() override;
    platform::IFontSource& ShelfFonts() override;
    ZRControl* ShelfFocus() override;
    void FocusShelfControl(ZRControl* control) override;
    void RebuildCategoryTabs() override;
    std::vector<MCCategoryRecord> CategoryTabs() override;
    void SearchTitle(const std::wstring& title, bool exact) override;
    void ShowStorePage() override;
    void ShowShelfPage() override;
    void ReloadHistoryList() override;
    void OnShelfLoaded(const std::vector<MCShelfBookRecord>& records) override;
    void ReportHistorySyncState(HistorySyncKind kind, const std::wstring& recordId) override;

private:
    void SelectPage(int pageId);

    MCFeatureHost* host_ = nullptr;
    std::unique_ptr<MCCategoryTabs> tabs_;
    // The category the bookshelf shows (empty: every book), as last read
    // from the shelf: its tab stays selected when the tabs are built again.
    std::wstring shelfCategory_;
    std::unique_ptr<MCShelfFeature> shelf_;
    ShelfLoadedHandler shelfLoaded_;
};

}  // namespace Korvane
