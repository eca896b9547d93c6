#include "app/shelf/MCCategoryTabs.h"

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "database/MCBookDataBase.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {

void MCCategoryTabs::Prepare() {
    auto* strip = host_.FindControl<ZRContainer>(kIdCategoryTabs);
    if (!strip) return;
    const std::wstring bar = host_.DefaultAttributes(L"ListScrollBar");
    if (bar.empty()) return;
    strip->EnableScrollBar(true, false);
    if (ZRScrollbar* scroll = strip->GetVerticalScrollBar()) scroll->ApplyAttributeList(bar);
}

void MCCategoryTabs::Rebuild(const std::wstring& current) {
    if (!host_.FindControlById(kIdBookShelf)) return;
    auto* strip = host_.FindControl<ZRContainer>(kIdCategoryTabs);
    if (!strip) return;
    strip->RemoveAll();

    categories_.clear();
    MCBookDataBase::Instance().GetCategories(categories_);
    MCCategoryRecord all;
    all.CategoryName = kAllCategories;
    categories_.insert(categories_.begin(), all);

    const std::wstring normal = L"res='329' restype='PNG' source='0,0,14,12' dest='17,8,31,20'";
    const std::wstring selected = L"res='329' restype='PNG' source='14,0,30,12' dest='17,8,33,20'";
    const std::wstring hot = L"res='307' restype='PNG' corner='10,0,10,0'";
    const std::wstring chosen = L"res='159' restype='PNG' corner='10,0,10,0'";
    ZROption* selectedTab = nullptr;
    ZROption* first = nullptr;
    for (const MCCategoryRecord& category : categories_) {
        auto* tab = new ZROption();
        tab->SetText(category.CategoryName);
        tab->SetFixedHeight(28);
        tab->SetAttribute(L"normaltextcolor", L"#FF1C4C76");
        tab->SetAttribute(L"normaltextpadding", L"37,8,7,0");
        tab->SetAttribute(L"align", L"singleline");
        tab->SetAttribute(L"endellipsis", L"true");
        tab->SetAttribute(L"normalimage", normal);
        tab->SetAttribute(L"selectedimage", selected);
        tab->SetAttribute(L"bkhotimage", hot);
        tab->SetAttribute(L"bkselectedimage", chosen);
        if (!strip->Add(tab)) {
            delete tab;
            continue;
        }
        tab->SetGroup(kCategoryTabGroup);
        if (!first) first = tab;
        if (!selectedTab && category.CategoryName == current && &category != &categories_.front()) {
            selectedTab = tab;
        }
    }
    if (!selectedTab) selectedTab = first;
    if (selectedTab) selectedTab->Selected(true);
    host_.Invalidate();
}

MCCategoryRecord MCCategoryTabs::FindCategory(const std::wstring& name) const {
    for (std::size_t i = 1; i < categories_.size(); ++i) {
        if (categories_[i].CategoryName == name) return categories_[i];
    }
    return MCCategoryRecord{};
}

}  // namespace Korvane
