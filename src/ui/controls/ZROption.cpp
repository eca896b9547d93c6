#include "ui/controls/ZROption.h"

#include <vector>

#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

ZROption::~ZROption() {
    if (group_ != 0 && manager_) manager_->RemoveOptionGroup(group_, this);
}

int ZROption::GetClass() const {
    return UICLASS_OPTION;
}

void* ZROption::GetInterface(int id) {
    if (id == UICLASS_OPTION) return this;
    return ZRButton::GetInterface(id);
}

void ZROption::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"group") {
        SetGroup(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"selected") {
        Selected(value == L"true");
    } else {
        ZRButton::SetAttribute(name, value);
    }
}

void ZROption::SetManager(ZRPaintManager* manager) {
    // Membership moves with the option, so that no manager keeps a member
    // that now belongs to another window.
    if (manager != manager_ && group_ != 0) {
        if (manager_) manager_->RemoveOptionGroup(group_, this);
        if (manager) manager->AddOptionGroup(group_, this);
    }
    ZRButton::SetManager(manager);
}

void ZROption::SetGroup(int group) {
    if (group == group_) return;
    if (group_ != 0 && manager_) manager_->RemoveOptionGroup(group_, this);
    group_ = group;
    if (group_ != 0 && manager_) manager_->AddOptionGroup(group_, this);
}

void ZROption::Selected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    if (selected_) {
        state_ |= UISTATE_SELECTED;
    } else {
        state_ &= ~UISTATE_SELECTED;
    }
    if (!manager_) {
        Invalidate();
        return;
    }
    if (selected_ && group_ != 0) {
        const std::vector<ZRControl*>* members = manager_->GetOptionGroup(group_);
        if (!members) return;
        // A copy: listeners of the notifications below may change the group.
        const std::vector<ZRControl*> others = *members;
        for (ZRControl* c : others) {
            if (c == this) continue;
            if (auto* option = c->As<ZROption>()) {
                option->Selected(false);
            }
        }
    }
    manager_->SendNotifyEvent(this, UINOTIFY_SELECTCHANGED, selected_ ? 1 : 0, 0);
    Invalidate();
}

bool ZROption::Activate(ZREventMsg& e) {
    if (!ZRButton::Activate(e)) return false;
    if (group_ != 0) {
        Selected(true);
    } else {
        Selected(!selected_);
    }
    return true;
}

void ZROption::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled_) state_ = selected_ ? UISTATE_SELECTED : 0;
    Invalidate();
}

void ZROption::PaintBkImage(platform::DeviceContext& dc) {
    state_ &= ~UISTATE_PUSHED;
    if (selected_) {
        std::wstring& image = bkImages_[3];
        if (!image.empty()) {
            if (DrawImage(dc, image)) return;
            image.clear();
        }
    }
    ZRControl::PaintBkImage(dc);
}

}  // namespace Korvane
