#include "ui/controls/ZRButton.h"

#include "platform/gui/Window.h"

namespace Korvane {

ZRButton::ZRButton() {
    SetNotify(UINOTIFY_CLICK, true);
    SetFlag(UIFLAG_TABSTOP, true);
}

int ZRButton::GetClass() const {
    return UICLASS_BUTTON;
}

void* ZRButton::GetInterface(int id) {
    if (id == UICLASS_BUTTON) return this;
    return ZRLabel::GetInterface(id);
}

void ZRButton::OnSetCursor(ZREventMsg& e) {
    platform::SetCursor(platform::LoadStandardCursor(platform::IDC_HAND));
    PassUp(e, UIEVENT_SETCURSOR, &ZRControl::OnSetCursor);
}

void ZRButton::OnLButtonDblClk(ZREventMsg& e) {
    OnLButtonDown(e);
}

}  // namespace Korvane
