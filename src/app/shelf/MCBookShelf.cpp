#include "app/shelf/MCBookShelf.h"

#include <algorithm>

#include "app/shelf/MCShelfOrder.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

namespace p = platform;

namespace {

// One order for every shelf of the process, kept across reloads.
int g_sortKind = kSortByRead;

}  // namespace

MCBookShelf::MCBookShelf() = default;

MCBookShelf::~MCBookShelf() = default;

int MCBookShelf::GetClass() const {
    return kClassId;
}

void* MCBookShelf::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRContainer::GetInterface(id);
}

int MCBookShelf::GetSortKind() {
    return g_sortKind;
}

void MCBookShelf::Init() {
    std::wstring board;
    FormatString(board, L"res='%d' restype='PNG'", kImgShelfBoard);
    SetAttribute(L"normalimage", board);
    // The board and the grid scroll: a shelf always has its vertical bar,
    // styled by the layout's "VScrollBar" list, else its "ListScrollBar".
    if (!verticalScrollBar_) {
        vScrollBarStyle_ = L"VScrollBar";
        if (manager_ && manager_->GetDefaultAttributeList(vScrollBarStyle_).empty()) {
            vScrollBarStyle_ = L"ListScrollBar";
        }
        EnableScrollBar(true, horizontalScrollBar_ != nullptr);
    }
    ZRContainer::Init();
}

MCBookShelfItem* MCBookShelf::GetBookAt(int index) const {
    return GetItemAs<MCBookShelfItem>(index);
}

MCBookShelfItem* MCBookShelf::FindBook(const std::wstring& siteId,
                                       const std::wstring& storyId) const {
    for (int i = 0; i < GetCount(); ++i) {
        MCBookShelfItem* item = GetBookAt(i);
        if (item && item->Record().SiteID == siteId && item->Record().StoryID == storyId) {
            return item;
        }
    }
    return nullptr;
}

int MCBookShelf::GetVisibleCount() const {
    int shown = 0;
    for (const ZRControl* control : items_) shown += control->IsVisible() ? 1 : 0;
    return shown;
}

void MCBookShelf::MarkForLayout() {
    NeedUpdate();
    if (manager_) manager_->SetUpdateNeeded();
    Invalidate();
}

void MCBookShelf::SetBooks(const std::vector<MCShelfBookRecord>& books) {
    ZRAutoLock lock(lock_);
    RemoveAll();
    items_.reserve(books.size());
    for (const MCShelfBookRecord& book : books) {
        auto* item = new MCBookShelfItem(book);
        item->SetManager(manager_);
        Add(item);
        item->Init();
    }
    SortBooks(g_sortKind);
    SetCategory(category_);
}

void MCBookShelf::ApplyVisibility() {
    for (ZRControl* control : items_) {
        auto* item = control->As<MCBookShelfItem>();
        if (!item) continue;
        const MCShelfBookRecord& book = item->Record();
        const bool shown = InShelfCategory(book, category_) && PassesShelfFilter(book, filter_);
        if (item->IsVisible() != shown) item->SetVisible(shown);
    }
}

void MCBookShelf::ApplyFilter(const std::wstring& filter) {
    filter_ = TrimShelfText(filter);
    ApplyVisibility();
    MarkForLayout();
}

void MCBookShelf::SetCategory(const std::wstring& category) {
    category_ = category;
    ApplyFilter(filter_);
}

void MCBookShelf::SortBooks(int kind) {
    g_sortKind = kind;
    std::stable_sort(items_.begin(), items_.end(), [kind](ZRControl* a, ZRControl* b) {
        auto* first = a->As<MCBookShelfItem>();
        auto* second = b->As<MCBookShelfItem>();
        if (!first || !second) return first && !second;  // any other control goes last
        return ShelfSortsBefore(kind, first->Record(), second->Record());
    });
    MarkForLayout();
}

void MCBookShelf::RefreshBook(const std::wstring& siteId, const std::wstring& storyId) {
    ZRAutoLock lock(lock_);
    if (MCBookShelfItem* item = FindBook(siteId, storyId)) {
        MCBookDataBase& db = MCBookDataBase::Instance();
        item->Record().ReadTime = db.GetReadTime(siteId, storyId);
        item->Record().HaveUpdate = db.GetHaveUpdate(siteId, storyId);
        item->Invalidate();
    }
    SortBooks(g_sortKind);
    SetCategory(category_);
}

void MCBookShelf::ReloadCover(const std::wstring& siteId, const std::wstring& storyId) {
    ZRAutoLock lock(lock_);
    if (MCBookShelfItem* item = FindBook(siteId, storyId)) item->ReloadCover();
}

void MCBookShelf::MarkBookUpdated(const std::wstring& siteId, const std::wstring& storyId) {
    ZRAutoLock lock(lock_);
    if (MCBookShelfItem* item = FindBook(siteId, storyId)) {
        item->Record().HaveUpdate = true;
        item->Invalidate();
    }
}

void MCBookShelf::OnDownloadStarted(const std::wstring& siteId, const std::wstring& storyId) {
    ZRAutoLock lock(lock_);
    if (MCBookShelfItem* item = FindBook(siteId, storyId)) {
        if (manager_) manager_->SetTimer(item, MCBookShelfItem::kProgressTimer, 100);
        item->SetDownState(kDownRunning);
        item->Invalidate();
    }
}

void MCBookShelf::OnDownloadQueued(const std::wstring& siteId, const std::wstring& storyId) {
    ZRAutoLock lock(lock_);
    if (MCBookShelfItem* item = FindBook(siteId, storyId)) {
        item->SetDownState(kDownWaiting);
        item->Invalidate();
    }
}

void MCBookShelf::OnDownloadFailed(const std::wstring& siteId, const std::wstring& storyId) {
    ZRAutoLock lock(lock_);
    if (MCBookShelfItem* item = FindBook(siteId, storyId)) {
        if (manager_) manager_->KillTimer(item, MCBookShelfItem::kProgressTimer);
        item->SetDownState(kDownFailed);
        item->Invalidate();
    }
}

void MCBookShelf::OnDownloadFinished(const std::wstring& siteId, const std::wstring& storyId) {
    ZRAutoLock lock(lock_);
    if (MCBookShelfItem* item = FindBook(siteId, storyId)) {
        if (manager_) manager_->KillTimer(item, MCBookShelfItem::kProgressTimer);
        item->SetDownState(kDownDone);
        item->Invalidate();
    }
}

void MCBookShelf::OnDownloadProgress(const std::wstring& siteId, const std::wstring& storyId,
                                     float percent) {
    ZRAutoLock lock(lock_);
    if (MCBookShelfItem* item = FindBook(siteId, storyId)) item->SetProgress(percent);
}

void MCBookShelf::SetPos(const ZRRect& pos) {
    ZRRect rect = pos;
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
    const ZRRect inner = BeginLayout(rect);
    if (items_.empty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    int shown = 0;
    for (const ZRControl* control : items_) {
        if (control->IsVisible() && !IsFloating(control)) ++shown;
    }
    const int width = inner.Width();
    columns_ = MCShelfGrid::Columns(width);
    const int rows = MCShelfGrid::Rows(shown, width);
    const int scrollY = IsBarShown(verticalScrollBar_) ? verticalScrollBar_->GetScrollPos() : 0;
    int cell = 0;
    for (ZRControl* control : items_) {
        if (!control->IsVisible()) continue;
        if (IsFloating(control)) {
            SetFloatPos(control, inner);
            continue;
        }
        control->SetPos(MCShelfGrid::Cell(cell++, columns_, inner.left, inner.top, scrollY));
    }
    ProcessScrollBar(inner, width, rows * MCShelfGrid::kCellHeight);
}

void MCBookShelf::PaintStatusImage(p::DeviceContext& dc) {
    const std::wstring& board = GetStatusImage(0);
    if (board.empty()) return;
    const bool bar = IsBarShown(verticalScrollBar_);
    const int scroll = bar ? verticalScrollBar_->GetScrollPos() : 0;
    const int barWidth = verticalScrollBar_ ? verticalScrollBar_->GetFixedWidth() : 0;
    const int height = pos_.Height();
    const int width = pos_.Width() - (bar ? barWidth : 0);
    for (int k = 0; k <= (height + scroll) / MCShelfGrid::kCellHeight; ++k) {
        const int y = MCShelfGrid::kCellHeight * k - scroll;
        if (y + MCShelfGrid::kCellHeight < 0) continue;
        std::wstring dest;
        FormatString(dest, L"dest='0,%d,%d,%d'", y, width, y + MCShelfGrid::kCellHeight);
        DrawImage(dc, board, dest);
    }
}

}  // namespace Korvane
