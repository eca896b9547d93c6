#include "app/shelf/MCBookSlug.h"

#include <algorithm>
#include <utility>

#include "app/shelf/MCShelfOrder.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

namespace {

bool SameKeyNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareNoCaseN(a.c_str(), b.c_str(), std::max(a.size(), b.size())) == 0;
}

}  // namespace

MCBookSlugItem::MCBookSlugItem(std::wstring siteId, std::wstring storyName, std::wstring storyId,
                               std::wstring readTime)
    : SiteID(std::move(siteId)),
      StoryName(std::move(storyName)),
      StoryID(std::move(storyId)),
      ReadTime(std::move(readTime)) {}

int MCBookSlugItem::GetClass() const {
    return kClassId;
}

void* MCBookSlugItem::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRButton::GetInterface(id);
}

void MCBookSlugItem::Init() {
    SetAttribute(L"dispatch", L"mousewheel");
    SetAttribute(L"flags", L"setcursor");
    SetAttribute(L"height", L"26");
    SetAttribute(L"normaltextcolor", L"#FF1C4C76");
    std::wstring icon, hot;
    FormatString(icon, L"res='%d' restype='PNG' source='0,0,17,16' dest='22,6,39,22'",
                 kImgBookIcon);
    FormatString(hot, L"res='%d' restype='PNG' corner='10,0,10,0'", kImgRowHot);
    SetAttribute(L"normalimage", icon);
    SetAttribute(L"bkhotimage", hot);
    SetAttribute(L"align", L"singleline");
    SetAttribute(L"endellipsis", L"true");
    SetText(StoryName);
    SetToolTip(StoryName);
    SetAttribute(L"normaltextpadding", L"46,8,5,0");
}

bool MCBookSlugItem::Activate(ZREventMsg&) {
    if (!IsVisible() || !IsEnabled()) return false;
    if (manager_) manager_->SendNotifyEvent(this, kNotifySlugItemOpen, 0, 0);
    return true;
}

int MCBookSlug::GetClass() const {
    return kClassId;
}

void* MCBookSlug::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRVerticalLayout::GetInterface(id);
}

MCBookSlugItem* MCBookSlug::GetRow(int index) const {
    return GetItemAs<MCBookSlugItem>(index);
}

void MCBookSlug::SetBooks(std::vector<MCHistoryBookRecord>& books) {
    // Opening a book from a row reloads the strip while that row's click is
    // still being handled: the old rows are deleted after the message.
    while (manager_ && GetCount() > 0) {
        ZRControl* row = GetItemAt(GetCount() - 1);
        SetAutoDestroy(false);
        Remove(row);
        SetAutoDestroy(true);
        manager_->AddDelayedCleanup(row);
    }
    RemoveAll();
    std::stable_sort(books.begin(), books.end(),
                     [](const MCHistoryBookRecord& a, const MCHistoryBookRecord& b) {
                         return CompareUtf16Units(a.ReadTime, b.ReadTime) > 0;
                     });
    for (std::size_t i = 0; i < books.size() && i < kMaxRows; ++i) {
        const MCHistoryBookRecord& book = books[i];
        auto* row = new MCBookSlugItem(book.SiteID, book.StoryName, book.StoryID, book.ReadTime);
        row->SetManager(manager_);
        Add(row);
        row->Init();
    }
    NeedUpdate();
    Invalidate();
}

void MCBookSlug::RefreshBook(const std::wstring& siteId, const std::wstring& storyId) {
    for (int i = 0; i < GetCount(); ++i) {
        MCBookSlugItem* row = GetRow(i);
        if (row && SameKeyNoCase(row->GetSiteID(), siteId) &&
            SameKeyNoCase(row->GetStoryID(), storyId)) {
            row->SetReadTime(MCBookDataBase::Instance().GetReadTime(siteId, storyId));
            break;
        }
    }
    std::stable_sort(items_.begin(), items_.end(), [](ZRControl* a, ZRControl* b) {
        auto* first = a->As<MCBookSlugItem>();
        auto* second = b->As<MCBookSlugItem>();
        if (!first || !second) return first && !second;  // any other control goes last
        return CompareUtf16Units(first->GetReadTime(), second->GetReadTime()) > 0;
    });
    NeedUpdate();
    Invalidate();
}

void MCBookSlug::RemoveBook(const std::wstring& siteId, const std::wstring& storyId) {
    for (int i = GetCount(); i-- > 0;) {
        MCBookSlugItem* row = GetRow(i);
        if (!row || !SameKeyNoCase(row->GetSiteID(), siteId) ||
            !SameKeyNoCase(row->GetStoryID(), storyId)) {
            continue;
        }
        SetAutoDestroy(false);
        Remove(row);
        SetAutoDestroy(true);
        if (manager_) {
            manager_->AddDelayedCleanup(row);
        } else {
            delete row;
        }
        return;
    }
}

}  // namespace Korvane
