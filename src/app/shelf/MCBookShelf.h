// The bookshelf grid (layout tag "BookShelf"): every book of the shelf as a
// cover on a painted shelf board, filtered by a category and a search text,
// sorted four ways, with download states and update badges. The grid lays
// its items out itself, row by row, with at least one column at any width.
//
// Filtering and category changes only show and hide items; the items are
// rebuilt only by SetBooks. Every operation runs on the UI thread.
#pragma once

#include <string>
#include <vector>

#include "app/shelf/MCBookShelfItem.h"
#include "app/shelf/MCShelfIds.h"
#include "base/ZRLock.h"
#include "database/MCBookRecords.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {

class MCBookShelf : public ZRContainer {
public:
    static constexpr int kClassId = UICLASS_BOOKSHELF;

    MCBookShelf();
    ~MCBookShelf() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void PaintStatusImage(platform::DeviceContext& dc) override;
    void SetPos(const ZRRect& pos) override;
    void Init() override;

    // Replaces every item by one per record, in the given order, then sorts
    // with the current kind and applies the current category and filter.
    void SetBooks(const std::vector<MCShelfBookRecord>& books);
    // Stores the filter (trimmed) and shows the items of the current
    // category that pass it.
    void ApplyFilter(const std::wstring& filter);
    // Stores the category and applies the stored filter.
    void SetCategory(const std::wstring& category);
    // Stable sort by that kind (0-3; any other keeps the order); the kind
    // is kept for every later sort of every shelf.
    void SortBooks(int kind);
    // Reloads the book's read time and update mark from the database, then
    // sorts and filters again (also when the book is not on the shelf).
    void RefreshBook(const std::wstring& siteId, const std::wstring& storyId);
    // The book's cover file changed (it arrived): its item reads it again.
    void ReloadCover(const std::wstring& siteId, const std::wstring& storyId);
    void MarkBookUpdated(const std::wstring& siteId, const std::wstring& storyId);
    // Download events of the download manager.
    void OnDownloadStarted(const std::wstring& siteId, const std::wstring& storyId);
    void OnDownloadQueued(const std::wstring& siteId, const std::wstring& storyId);
    void OnDownloadFailed(const std::wstring& siteId, const std::wstring& storyId);
    void OnDownloadFinished(const std::wstring& siteId, const std::wstring& storyId);
    // Stores the progress without repainting: the item's timer shows it.
    void OnDownloadProgress(const std::wstring& siteId, const std::wstring& storyId, float percent);

    // The current category (the window reselects its tab by it).
    std::wstring GetSecondKey() const { return category_; }
    const std::wstring& GetFilter() const { return filter_; }
    static int GetSortKind();

    // The first item of that book (case-sensitive keys), null when none.
    MCBookShelfItem* FindBook(const std::wstring& siteId, const std::wstring& storyId) const;
    MCBookShelfItem* GetBookAt(int index) const;
    int GetBookCount() const { return GetCount(); }
    // Items shown by the category and the filter.
    int GetVisibleCount() const;
    // Columns of the last layout.
    int GetColumns() const { return columns_; }

private:
    void ApplyVisibility();
    void MarkForLayout();

    std::wstring filter_;
    std::wstring category_;
    ZRLock lock_;
    int columns_ = 1;
};

}  // namespace Korvane
