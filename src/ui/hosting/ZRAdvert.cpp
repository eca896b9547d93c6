#include "ui/hosting/ZRAdvert.h"

#include "platform/gui/Window.h"
#include "ui/controls/ZRButton.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/hosting/ZRActiveX.h"
#include "ui/images/ZRPicture.h"

namespace Korvane {

ZRAdvert::ZRAdvert() : picture_(new ZRPicture), flash_(new ZRActiveX), closeButton_(new ZRButton) {}

ZRAdvert::~ZRAdvert() {
    // Once joined, the parts are children and go with the container.
    if (!joined_) {
        delete closeButton_;
        delete picture_;
        delete flash_;
    }
}

int ZRAdvert::GetClass() const {
    return UICLASS_ADVERT;
}

void* ZRAdvert::GetInterface(int id) {
    if (id == UICLASS_ADVERT || id == UICLASS_CONTROL) return this;
    return nullptr;
}

void ZRAdvert::Init() {
    if (!manager_) return;
    if (!joined_) {
        joined_ = true;
        flash_->SetManager(manager_);
        flash_->SetAttribute(L"clsid", kFlashPlayerClsid);
        flash_->SetVisible(false);
        picture_->SetManager(manager_);
        picture_->SetAttribute(L"flags", L"setcursor");
        picture_->SetVisible(false);
        Add(flash_);
        Add(picture_);
        auto* spacer = new ZRControl;
        spacer->SetDispatch(UIEVENT_ACTIVATE, true);
        spacer->SetFixedHeight(1);
        picture_->Add(spacer);
        closeButton_->SetManager(manager_);
        closeButton_->SetDispatch(UIEVENT_ACTIVATE, true);
        closeButton_->SetVisible(false);
        closeButton_->SetToolTip(L"关闭");
        closeButton_->SetAttribute(L"tooltipdelaytime", L"200");
        picture_->Add(closeButton_);
        // Clicks inside the picture reach the advert.
        picture_->SetDispatch(UIEVENT_ACTIVATE, true);
    }
    ZRContainer::Init();
}

bool ZRAdvert::Activate(ZREventMsg& event) {
    if (closeButton_->IsVisible() && closeButton_->GetPos().Contains({event.x, event.y})) {
        SetVisible(false);
    } else if (manager_ && manager_->GetPaintWindow()) {
        platform::PostMessage(manager_->GetPaintWindow(), WM_UI_ADVERTCLICK, 0, 0);
    }
    return true;
}

void ZRAdvert::SetVisible(bool visible) {
    flash_->SetVisible(visible);
    ZRControl::SetVisible(visible);
}

}  // namespace Korvane
