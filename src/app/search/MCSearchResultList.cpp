#include "app/search/MCSearchResultList.h"

#include <cwctype>
#include <utility>

#include "app/search/MCSearchHighlight.h"
#include "ui/controls/ZRLabel.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

namespace {

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

constexpr const wchar_t* kHoverDispatch = L"mousewheel,mouseleave,mouseenter";
constexpr const wchar_t* kClickDispatch = L"mousewheel,mouseleave,mouseenter,activate,setcursor";

ZRLabel* MakeLabel(const std::wstring& attributes) {
    auto* label = new ZRLabel();
    label->ApplyAttributeList(attributes);
    return label;
}

}  // namespace

// ---------------------------------------------------------------------------
MCSearchResultItem::MCSearchResultItem(std::wstring siteId, std::wstring storyId,
                                       std::wstring siteName, std::wstring lastInfo)
    : SiteID(std::move(siteId)),
      StoryID(std::move(storyId)),
      SiteName(std::move(siteName)),
      StoryLastInfo(std::move(lastInfo)) {}

void* MCSearchResultItem::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRHorizontalLayout::GetInterface(id);
}

MCSearchHit MCSearchResultItem::GetHit() const {
    MCSearchHit hit{SiteID, StoryID, SiteName, {}, {}, StoryLastInfo};
    if (ZRControl* parent = GetParent()) {
        if (auto* group = parent->As<MCSearchResultGroup>()) {
            hit.storyName = group->GetFirstKey();
            hit.author = group->GetAuthor();
        }
    }
    return hit;
}

bool MCSearchResultItem::Activate(ZREventMsg& event) {
    if (!IsVisible() || !IsEnabled()) return false;
    if (ZRPaintManager* manager = GetManager()) {
        manager->SendNotifyEvent(this, kNotifyOpenSearchResult, 0, 0);
    }
    (void)event;
    return true;
}

void MCSearchResultItem::Init() {
    if (!built_) {
        built_ = true;
        ApplyAttributeList(std::wstring(L"dispatch=\"") + kHoverDispatch +
                           L"\" flags=\"setcursor\" height=\"26\" padding=\"17,0,17,0\" "
                           L"hotbkcolor=\"#FFCEDBE1\"");
        const std::wstring click =
            std::wstring(L"dispatch=\"") + kClickDispatch + L"\" flags=\"setcursor\" ";
        ZRLabel* chapter = MakeLabel(click + L"padding=\"9,7,0,0\" normaltextcolor=\"#FF777777\"");
        chapter->SetText(L"·" + StoryLastInfo);
        ZRLabel* site =
            MakeLabel(click + L"padding=\"5,7,0,0\" width=\"258\" normaltextcolor=\"#FF777777\"");
        site->SetText(L"来源站点:" + SiteName);
        ZRLabel* read = MakeLabel(click +
                                  L"padding=\"0,2,10,0\" width=\"80\" height=\"22\" "
                                  L"normalimage=\"res='173' restype='PNG' source='0,0,80,22'\" "
                                  L"hotimage=\"res='173' restype='PNG' source='80,0,160,22'\"");
        Add(chapter);
        Add(site);
        Add(read);
    }
    ZRHorizontalLayout::Init();
}

// ---------------------------------------------------------------------------
MCSearchResultGroup::MCSearchResultGroup(std::wstring storyName, std::wstring author,
                                         std::wstring keyword)
    : StoryName(std::move(storyName)),
      StoryAuthor(std::move(author)),
      Keyword(std::move(keyword)) {}

void* MCSearchResultGroup::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRVerticalLayout::GetInterface(id);
}

std::wstring MCSearchResultGroup::GetTitleMarkup() const {
    return HighlightKeyword(StoryName, Keyword);
}

void MCSearchResultGroup::Init() {
    if (!built_) {
        built_ = true;
        ApplyAttributeList(L"dispatch=\"mousewheel\" hotbkcolor=\"#FFEAF5F9\" height=\"37\"");
        const std::wstring hover = std::wstring(L"dispatch=\"") + kHoverDispatch + L"\" ";
        auto* header = new ZRHorizontalLayout();
        header->ApplyAttributeList(hover + L"padding=\"17,6,17,0\" height=\"24\"");
        header->Add(MakeLabel(hover + L"width=\"31\" height=\"18\" padding=\"0,0,9,0\" "
                                      L"normalimage=\"res='279' restype='PNG'\""));
        // Wide enough for the title in bold 12 (CJK glyphs are square).
        const int titleWidth = static_cast<int>(StoryName.size()) * 16 + 8;
        ZRLabel* title = MakeLabel(hover +
                                   L"normaltextcolor=\"#FF555555\" padding=\"0,3,0,0\" "
                                   L"normalfont=\"bold12\" htmltext=\"true\" align=\"singleline\" "
                                   L"width=\"" +
                                   std::to_wstring(titleWidth) + L"\"");
        title->SetUserData(StoryName);
        title->SetText(GetTitleMarkup());
        header->Add(title);
        ZRLabel* caption =
            MakeLabel(hover + L"normaltextcolor=\"#FF585453\" padding=\"0,3,0,0\" width=\"36\"");
        caption->SetText(L"作者：");
        header->Add(caption);
        ZRLabel* author = MakeLabel(hover + L"normaltextcolor=\"#FF1C4D76\" padding=\"0,3,0,0\"");
        author->SetText(StoryAuthor);
        header->Add(author);
        Add(header);
        auto* line = new ZRControl();
        line->ApplyAttributeList(hover +
                                 L"height=\"1\" normalbkcolor=\"#FFE5E5E5\" padding=\"0,6,0,0\"");
        Add(line);
    }
    ZRVerticalLayout::Init();
}

void MCSearchResultGroup::AddItem(const MCSearchHit& hit) {
    for (int i = 1; i + 1 < GetCount(); ++i) {
        auto* row = GetItemAs<MCSearchResultItem>(i);
        if (row && SameNoCase(row->GetSecondKey(), hit.storyId) &&
            SameNoCase(row->GetFirstKey(), hit.siteId)) {
            return;
        }
    }
    auto* row = new MCSearchResultItem(hit.siteId, hit.storyId, hit.siteName, hit.lastChapter);
    row->SetManager(GetManager());
    AddAt(row, GetCount() - 1);
    row->Init();
    ApplyAttributeList(L"height=\"" + std::to_wstring(kHeaderHeight + kRowHeight * SiteCount()) +
                       L"\"");
    if (ZRControl* parent = GetParent()) {
        parent->NeedUpdate();
    } else {
        NeedUpdate();
    }
}

// ---------------------------------------------------------------------------
void* MCSearchResultList::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRVerticalLayout::GetInterface(id);
}

MCSearchResultGroup* MCSearchResultList::GroupAt(int index) const {
    return GetItemAs<MCSearchResultGroup>(index);
}

void MCSearchResultList::AddResult(const MCSearchHit& hit, const std::wstring& keyword) {
    for (int i = 0; i < GetCount(); ++i) {
        MCSearchResultGroup* group = GroupAt(i);
        if (group && SameNoCase(group->GetFirstKey(), hit.storyName)) {
            group->AddItem(hit);
            return;
        }
    }
    auto* group = new MCSearchResultGroup(hit.storyName, hit.author, keyword);
    group->SetManager(GetManager());
    Add(group);
    group->Init();
    if (GetCount() % 2 == 0) group->SetAttribute(L"normalbkcolor", L"#FFF5F5F5");
    group->AddItem(hit);
}

}  // namespace Korvane
