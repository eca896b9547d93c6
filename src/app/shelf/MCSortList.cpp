#include "app/shelf/MCSortList.h"

#include <vector>

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Render.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageDraw.h"

namespace Korvane {

namespace {

constexpr std::uint32_t kTextColor = 0xFF555555;
constexpr std::uint32_t kSelectedColor = 0xFFFFFFFF;
// The name column; the count follows it.
constexpr int kNameWidth = 370;

}  // namespace

MCSortListItem::MCSortListItem(const MCCategoryRecord& category, std::int32_t bookCount)
    : category_(category), bookCount_(bookCount) {}

int MCSortListItem::GetClass() const {
    return kClassId;
}

void* MCSortListItem::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZROption::GetInterface(id);
}

void MCSortListItem::Init() {
    SetAttribute(L"dispatch", L"mousewheel");
    SetAttribute(L"height", L"23");
    SetAttribute(L"hotbkcolor", L"#FFE9F3FD");
    std::wstring selected;
    FormatString(selected, L"res='%d' restype='PNG' corner='1,0,1,0'", kImgSortRowSelected);
    SetAttribute(L"selectedimage", selected);
    // The folder icon before the name.
    std::wstring icon;
    FormatString(icon, L"res='%d' restype='PNG' source='0,0,14,12' dest='14,6,28,18'",
                 kImgCategoryIcon);
    SetAttribute(L"normalimage", icon);
    SetGroup(kGroup);
    Selected(IsSelected());
    ZROption::Init();
}

void MCSortListItem::Selected(bool selected) {
    ZROption::Selected(selected);
    labelColor_ = IsSelected() ? kSelectedColor : kTextColor;
    Invalidate();
}

void MCSortListItem::PaintText(platform::DeviceContext& dc) {
    namespace p = platform;
    const std::uint32_t format = p::DT_VCENTER | p::DT_SINGLELINE | p::DT_END_ELLIPSIS;
    const ZRRect name{pos_.left + 34, pos_.top, pos_.left + kNameWidth, pos_.bottom - 1};
    const ZRRect count{pos_.left + kNameWidth + 12, pos_.top, pos_.right, pos_.bottom - 1};
    p::IFontSource& fonts = FontsOf(manager_);
    p::DrawUIText(dc, fonts, name, category_.CategoryName, labelColor_, L"", format, 0, false);
    p::DrawUIText(dc, fonts, count, std::to_wstring(bookCount_), labelColor_, L"", format, 0,
                  false);
    // The separator under the row.
    DrawColor(dc, {pos_.left, pos_.bottom - 1, pos_.right, pos_.bottom}, 0xFFE8ECF5, false);
}

int MCSortList::GetClass() const {
    return kClassId;
}

void* MCSortList::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRVerticalLayout::GetInterface(id);
}

void MCSortList::Init() {
    ZRVerticalLayout::Init();
    Reload();
}

MCSortListItem* MCSortList::GetRow(int index) const {
    ZRControl* control = GetItemAt(index);
    return control ? control->As<MCSortListItem>() : nullptr;
}

MCSortListItem* MCSortList::GetSelectedRow(int* index) const {
    for (int i = 0; i < GetCount(); ++i) {
        MCSortListItem* row = GetRow(i);
        if (row && row->IsSelected()) {
            if (index) *index = i;
            return row;
        }
    }
    if (index) *index = -1;
    return nullptr;
}

void MCSortList::SelectRow(int index) {
    if (MCSortListItem* row = GetRow(index)) row->Selected(true);
}

void MCSortList::Reload() {
    RemoveAll();
    std::vector<MCCategoryRecord> categories;
    std::vector<MCShelfBookRecord> books;
    MCBookDataBase& db = MCBookDataBase::Instance();
    db.GetCategories(categories);
    db.GetShelfBooks(books);
    for (const MCCategoryRecord& category : categories) {
        std::int32_t count = 0;
        // A book is counted once, for the first category of its name.
        for (auto it = books.begin(); it != books.end();) {
            if (it->StoryCategory == category.CategoryName) {
                ++count;
                it = books.erase(it);
            } else {
                ++it;
            }
        }
        AddRow(category, count);
    }
    NeedUpdate();
    Invalidate();
}

void MCSortList::AddRow(const MCCategoryRecord& category, std::int32_t bookCount) {
    auto* row = new MCSortListItem(category, bookCount);
    row->SetManager(manager_);
    Add(row);
    row->Init();
}

}  // namespace Korvane
