#include "ui/controls/ZRTabItem.h"

#include <vector>

#include "ui/controls/ZRTabCtrl.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

ZRTabItem::~ZRTabItem() {
    if (tabCtrl_) tabCtrl_->Forget(this);
}

int ZRTabItem::GetClass() const {
    return UICLASS_TABITEM;
}

void* ZRTabItem::GetInterface(int id) {
    if (id == UICLASS_TABITEM) return this;
    return ZROption::GetInterface(id);
}

ZRControl* ZRTabItem::MakePart(bool visible) {
    auto* part = new ZRControl;
    ZRContainer::Add(part);
    part->SetVisible(visible);
    // Pointer and key events of a part reach the item.
    for (int bit : {UIEVENT_MOUSEENTER, UIEVENT_MOUSELEAVE, UIEVENT_ACTIVATE, UIEVENT_SCROLLWHEEL,
                    UIEVENT_KEYUP}) {
        part->SetDispatch(bit, true);
    }
    return part;
}

void ZRTabItem::Init() {
    // The parts are made once, however often the tree is initialised.
    if (!textCtrl_) {
        iconCtrl_ = MakePart(showIcon_);
        textCtrl_ = MakePart(true);
        expandCtrl_ = MakePart(showExpand_);
        textCtrl_->SetText(text_);
        textCtrl_->SetAttribute(L"tooltipdelaytime", L"400");
        if (!iconAttr_.empty()) iconCtrl_->ApplyAttributeList(iconAttr_);
        if (!textAttr_.empty()) textCtrl_->ApplyAttributeList(textAttr_);
        if (!expandAttr_.empty()) expandCtrl_->ApplyAttributeList(expandAttr_);
        textCtrl_->SetState(state_);
        if (enterShowExpand_) expandCtrl_->SetVisible(selected_);
        // The item passes these on to the tab control.
        for (int bit : {UIEVENT_MOUSEENTER, UIEVENT_SCROLLWHEEL, UIEVENT_KEYUP}) {
            SetDispatch(bit, true);
        }
    }
    ZROption::Init();
}

void ZRTabItem::SetPos(const ZRRect& pos) {
    const ZRRect inner = BeginLayout(pos);
    if (items_.empty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    LayoutHorizontal(inner);
}

void ZRTabItem::SetText(const std::wstring& text) {
    ZROption::SetText(text);
    if (textCtrl_) textCtrl_->SetText(text);
}

void ZRTabItem::PaintText(platform::DeviceContext&) {}

void ZRTabItem::SetTopmost(bool topmost) {
    if (topmost) {
        floatFormat_ |= UIFLOAT_TOPMOST;
    } else {
        floatFormat_ &= ~UIFLOAT_TOPMOST;
    }
}

void ZRTabItem::SetAttribute(const std::wstring& name, const std::wstring& value) {
    const bool isTrue = value == L"true";
    if (name == L"controlid") {
        controlId_ = static_cast<int>(ParseDecimalPrefix(value));
    } else if (name == L"showicon") {
        showIcon_ = isTrue;
        if (iconCtrl_) iconCtrl_->SetVisible(showIcon_);
    } else if (name == L"showexpand") {
        showExpand_ = isTrue;
        if (expandCtrl_) expandCtrl_->SetVisible(showExpand_);
    } else if (name == L"entershowexpand") {
        enterShowExpand_ = isTrue;
        if (enterShowExpand_ && expandCtrl_) expandCtrl_->SetVisible(false);
    } else if (name == L"iconattr") {
        iconAttr_ = value;
        if (iconCtrl_) iconCtrl_->ApplyAttributeList(value);
    } else if (name == L"textattr") {
        textAttr_ = value;
        if (textCtrl_) textCtrl_->ApplyAttributeList(value);
    } else if (name == L"expandattr") {
        expandAttr_ = value;
        if (expandCtrl_) expandCtrl_->ApplyAttributeList(value);
    } else {
        ZROption::SetAttribute(name, value);
    }
}

bool ZRTabItem::Activate(ZREventMsg& e) {
    if (e.child && e.child == expandCtrl_) {
        if (manager_) manager_->SendNotifyEvent(this, UINOTIFY_TABEXPAND, 0, 0);
        return false;
    }
    // A click on the icon or the text is a click on the item.
    if (e.child && (e.child == iconCtrl_ || e.child == textCtrl_)) e.child = nullptr;
    return ZROption::Activate(e);
}

void ZRTabItem::Selected(bool selected) {
    if (group_ == 0 || selected == selected_) return;
    selected_ = selected;
    if (enterShowExpand_ && expandCtrl_) expandCtrl_->SetVisible(selected_);
    if (selected_) {
        state_ |= UISTATE_SELECTED;
    } else {
        state_ &= ~UISTATE_SELECTED;
    }
    if (textCtrl_) textCtrl_->SetState(state_);
    if (manager_ && selected_) {
        if (const std::vector<ZRControl*>* members = manager_->GetOptionGroup(group_)) {
            const std::vector<ZRControl*> others = *members;
            for (ZRControl* c : others) {
                if (c == this) continue;
                if (auto* option = c->As<ZROption>()) {
                    option->Selected(false);
                }
            }
        }
        if (tabCtrl_) tabCtrl_->SetCurItem(this);
    }
    Invalidate();
}

void ZRTabItem::OnMouseEnter(ZREventMsg& e) {
    if (expandCtrl_ && enterShowExpand_ && !selected_) expandCtrl_->SetVisible(true);
    ZROption::OnMouseEnter(e);
}

void ZRTabItem::OnMouseLeave(ZREventMsg& e) {
    if (expandCtrl_ && enterShowExpand_ && !selected_) expandCtrl_->SetVisible(false);
    ZROption::OnMouseLeave(e);
}

}  // namespace Korvane
