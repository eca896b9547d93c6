#include "ui/controls/ZRTabCtrl.h"

#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

namespace {

ZRTabItem* AsItem(ZRControl* control) {
    return control ? control->As<ZRTabItem>() : nullptr;
}

}  // namespace

ZRTabCtrl::~ZRTabCtrl() {
    // The items die with the container below; they must not reach back into
    // this half-destroyed bar.
    for (ZRControl* c : items_) {
        if (ZRTabItem* item = AsItem(c)) item->SetTabCtrl(nullptr);
    }
    curItem_ = lastItem_ = nullptr;
}

int ZRTabCtrl::GetClass() const {
    return UICLASS_TABCTRL;
}

void* ZRTabCtrl::GetInterface(int id) {
    if (id == UICLASS_TABCTRL) return this;
    return ZRContainer::GetInterface(id);
}

bool ZRTabCtrl::Add(ZRControl* control) {
    return AddAt(control, GetCount());
}

bool ZRTabCtrl::AddAt(ZRControl* control, int index) {
    ZRTabItem* item = AsItem(control);
    if (!item) return false;
    item->SetTabCtrl(this);
    if (!ZRContainer::AddAt(control, index)) {
        item->SetTabCtrl(nullptr);
        return false;
    }
    item->SetGroup(group_);
    if (!itemAttr_.empty()) item->ApplyAttributeList(itemAttr_);
    NeedParentUpdate();
    if (manager_) manager_->SetUpdateNeeded();
    InvalidateCurPage();
    return true;
}

void ZRTabCtrl::Forget(ZRControl* item) {
    if (curItem_ == item) curItem_ = nullptr;
    if (lastItem_ == item) lastItem_ = nullptr;
}

bool ZRTabCtrl::Remove(ZRControl* control) {
    if (!control || GetItemIndex(control) < 0) return false;
    Forget(control);
    if (ZRTabItem* item = AsItem(control)) item->SetTabCtrl(nullptr);
    return ZRContainer::Remove(control);
}

bool ZRTabCtrl::RemoveAt(int index) {
    return Remove(GetItemAt(index));
}

void ZRTabCtrl::RemoveAll() {
    curItem_ = lastItem_ = nullptr;
    for (ZRControl* c : items_) {
        if (ZRTabItem* item = AsItem(c)) item->SetTabCtrl(nullptr);
    }
    ZRContainer::RemoveAll();
}

bool ZRTabCtrl::IsVisible() const {
    return GetCount() > 0 && ZRContainer::IsVisible();
}

void ZRTabCtrl::SetPos(const ZRRect& pos) {
    const ZRRect inner = BeginLayout(pos);
    if (items_.empty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    if (vertical_) {
        LayoutVertical(inner);
    } else {
        LayoutHorizontal(inner);
    }
}

void ZRTabCtrl::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"group") {
        SetGroup(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"item") {
        SetItemAttr(value);
    } else if (name == L"vertical") {
        vertical_ = value == L"true";
    } else {
        ZRContainer::SetAttribute(name, value);
    }
}

void ZRTabCtrl::SetGroup(int group) {
    group_ = group;
    for (ZRControl* c : items_) {
        if (ZRTabItem* item = AsItem(c)) item->SetGroup(group_);
    }
}

void ZRTabCtrl::SetItemAttr(const std::wstring& list) {
    itemAttr_ = list;
    for (ZRControl* c : items_) c->ApplyAttributeList(itemAttr_);
}

void ZRTabCtrl::InvalidateCurPage() {
    if (curItem_ && manager_) {
        if (ZRControl* page = manager_->FindControlById(curItem_->GetControlId())) {
            page->Invalidate();
        }
    }
    Invalidate();
}

void ZRTabCtrl::SetCurItem(ZRTabItem* item) {
    lastItem_ = curItem_;
    curItem_ = item;
    if (lastItem_) lastItem_->SetTopmost(false);
    if (curItem_) curItem_->SetTopmost(true);
    if (manager_) manager_->SendNotifyEvent(this, UINOTIFY_SELECTCHANGED, 0, 0);
}

}  // namespace Korvane
