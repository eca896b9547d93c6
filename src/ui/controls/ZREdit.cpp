#include "ui/controls/ZREdit.h"

#include <algorithm>

#include "platform/gui/NativeEdit.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRReflectedMessages.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

using namespace platform;

namespace {

// Messages reflected to the box by the paint manager of its parent.
constexpr std::uint32_t OCM_COMMAND = ReflectedMessage(WM_COMMAND);
constexpr std::uint32_t OCM_CTLCOLOREDIT = ReflectedMessage(WM_CTLCOLOREDIT);
constexpr std::uint32_t OCM_CTLCOLORSTATIC = ReflectedMessage(WM_CTLCOLORSTATIC);

// The text of a box through its messages (the box keeps its own text).
void SetBoxText(HWindow box, const std::wstring& text) {
    platform::SendMessage(box, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
}

std::wstring GetBoxText(HWindow box) {
    const auto length = platform::SendMessage(box, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = platform::SendMessage(box, WM_GETTEXT, buffer.size(),
                                              reinterpret_cast<LParam>(buffer.data()));
    buffer.resize(
        static_cast<std::size_t>(std::max<LResult>(0, std::min<LResult>(copied, length))));
    return buffer;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZREditWnd
// ---------------------------------------------------------------------------

ZREditWnd::ZREditWnd() = default;
ZREditWnd::~ZREditWnd() = default;

std::wstring ZREditWnd::GetWindowClassName() const {
    return L"ZREditWnd";
}
std::wstring ZREditWnd::GetSuperClassName() const {
    return kEditClassName;
}

bool ZREditWnd::Init(ZREdit* owner) {
    owner_ = owner;
    ZRPaintManager* manager = owner->GetManager();
    if (!manager || !manager->GetPaintWindow() || !RegisterEditClass()) return false;
    const ZRRect rc = owner->GetTextRect();
    std::uint32_t style = WS_CHILD | ES_AUTOHSCROLL;
    if (owner->multiline_) style |= ES_MULTILINE;
    if (owner->password_) style |= ES_PASSWORD;
    if (owner->numberOnly_) style |= ES_NUMBER;
    if (!Create(manager->GetPaintWindow(), L"", style, 0, rc.left, rc.top, rc.Width(),
                rc.Height())) {
        return false;
    }
    const HWindow self = window_;
    ZRFontInfo* font = manager->GetDefaultFont();
    SendMessage(WM_SETFONT, reinterpret_cast<WParam>(font ? font->font.get() : nullptr), 1);
    SendMessage(EM_LIMITTEXT, static_cast<WParam>(owner->maxChar_ > 0 ? owner->maxChar_ : 0), 0);
    if (owner->password_) {
        SendMessage(EM_SETPASSWORDCHAR, static_cast<WParam>(owner->passwordChar_), 0);
    }
    SetBoxText(self, owner->GetText());
    if (!IsWindow(self) || owner_ != owner) return true;
    SendMessage(EM_SETMODIFY, 0, 0);
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MakeLParam(0, 0));
    EnableWindow(self, owner->IsEnabled());
    SendMessage(EM_SETREADONLY, owner->readOnly_ ? 1 : 0, 0);
    platform::ShowWindow(self, SW_SHOWNOACTIVATE);
    // The box is the control's window while it is open: the keyboard in it
    // keeps the control the window's focus, where Tab goes on from.
    owner->SetNativeWindow(self);
    platform::SetFocus(self);
    return true;
}

void ZREditWnd::OwnerGone() {
    owner_ = nullptr;
    DestroyWhenIdle();
}

LResult ZREditWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    ZRPaintManager* manager = owner_ ? owner_->GetManager() : nullptr;
    switch (message) {
        case WM_KILLFOCUS: {
            if (manager) manager->SendNotifyEvent(owner_, UINOTIFY_KILLFOCUS, wParam, 0);
            const HWindow self = window_;
            const LResult r = self ? ZRWindowWnd::HandleMessage(message, wParam, lParam) : 0;
            // The keyboard gone with the whole window (to a modal dialog,
            // another program) comes back to the open box with its caret
            // when the window is active again: the box stays.
            const bool windowLeft =
                self && IsWindow(self) && GetActiveWindow() != GetAncestorTopLevel(self);
            if (self && IsWindow(self) && !windowLeft) platform::PostMessage(self, WM_CLOSE, 0, 0);
            return r;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                if (manager) manager->SendNotifyEvent(owner_, UINOTIFY_RETURN, 0, 0);
                return 0;
            }
            if (wParam == VK_UP || wParam == VK_DOWN) {
                if (manager) {
                    manager->SendNotifyEvent(owner_, wParam == VK_UP ? UINOTIFY_UP : UINOTIFY_DOWN,
                                             0, 0);
                }
                if (!window_) return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == 1) {  // Ctrl+A
                SendMessage(EM_SETSEL, 0, -1);
                return 0;
            }
            break;
        case OCM_COMMAND: {
            const std::uint16_t code = HiWord(wParam);
            if (code == EN_CHANGE) {
                if (owner_ && window_) {
                    owner_->text_ = GetBoxText(window_);
                    if (manager) manager->SendNotifyEvent(owner_, UINOTIFY_TEXTCHANGED, 0, 0);
                }
            } else if (code == EN_UPDATE) {
                if (window_) InvalidateRect(window_, nullptr, false);
            }
            return 0;
        }
        case OCM_CTLCOLOREDIT:
        case OCM_CTLCOLORSTATIC: {
            auto* colors = reinterpret_cast<EditColors*>(wParam);
            if (!colors || !owner_) return 0;
            colors->transparentText = true;
            // Colours of the box are opaque, whatever alpha the layout gave.
            colors->textColor = owner_->GetTextColor() | 0xFF000000u;
            if (!hasBrush_ || brushColor_ != owner_->nativeBkColor_) {
                hasBrush_ = true;
                brushColor_ = owner_->nativeBkColor_;
            }
            colors->backColor = brushColor_ | 0xFF000000u;
            return 1;
        }
        default:
            break;
    }
    return ZRWindowWnd::HandleMessage(message, wParam, lParam);
}

void ZREditWnd::OnFinalMessage(HWindow) {
    hasBrush_ = false;
    if (owner_ && owner_->editWnd_ == this) {
        owner_->editWnd_ = nullptr;
        owner_->SetNativeWindow(nullptr);
        owner_->Invalidate();
    }
    owner_ = nullptr;
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    bigIcon_ = smallIcon_ = nullptr;
    DeleteWhenIdle();
}

// ---------------------------------------------------------------------------
// ZREdit
// ---------------------------------------------------------------------------

ZREdit::ZREdit() {
    SetFlag(UIFLAG_SETCURSOR, true);
    SetFlag(UIFLAG_TABSTOP, true);
}

ZREdit::~ZREdit() {
    if (editWnd_) {
        ZREditWnd* wnd = editWnd_;
        editWnd_ = nullptr;
        wnd->OwnerGone();
    }
}

int ZREdit::GetClass() const {
    return UICLASS_EDIT;
}

void* ZREdit::GetInterface(int id) {
    if (id == UICLASS_EDIT) return this;
    return ZRContainer::GetInterface(id);
}

void ZREdit::SetAttribute(const std::wstring& name, const std::wstring& value) {
    const bool isTrue = value == L"true";
    const HWindow box = editWnd_ ? editWnd_->GetHWND() : nullptr;
    if (name == L"readonly") {
        if (readOnly_ == isTrue) return;
        readOnly_ = isTrue;
        if (box) platform::SendMessage(box, EM_SETREADONLY, readOnly_ ? 1 : 0, 0);
        Invalidate();
    } else if (name == L"numberonly") {
        if (numberOnly_ == isTrue) return;
        numberOnly_ = isTrue;
        Invalidate();
    } else if (name == L"multiline") {
        multiline_ = isTrue;
    } else if (name == L"password") {
        if (password_ == isTrue) return;
        password_ = isTrue;
        Invalidate();
    } else if (name == L"maxchar") {
        maxChar_ = static_cast<int>(ParseDecimalPrefix(value));
        if (box) {
            platform::SendMessage(box, EM_LIMITTEXT,
                                  static_cast<WParam>(maxChar_ > 0 ? maxChar_ : 0), 0);
        }
    } else if (name == L"passwordchar") {
        const std::int32_t c = value.empty() ? 0 : static_cast<std::int32_t>(value[0]);
        if (passwordChar_ == c) return;
        passwordChar_ = c;
        if (box) {
            platform::SendMessage(box, EM_SETPASSWORDCHAR, static_cast<WParam>(passwordChar_), 0);
        }
        Invalidate();
    } else if (name == L"nativebkcolor") {
        nativeBkColor_ = ParseHexColor(value);
    } else {
        ZRContainer::SetAttribute(name, value);
    }
}

void ZREdit::SetText(const std::wstring& text) {
    text_ = text;
    if (editWnd_ && editWnd_->GetHWND()) SetBoxText(editWnd_->GetHWND(), text_);
    Invalidate();
}

void ZREdit::SetPos(const ZRRect& pos) {
    ZRControl::SetPos(pos);
    if (editWnd_ && editWnd_->GetHWND()) {
        const ZRRect rc = GetTextRect();
        SetWindowPos(editWnd_->GetHWND(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

ZRRect ZREdit::GetTextRect() const {
    const ZRRect p = GetTextPadding(0);
    ZRRect rc{pos_.left + p.left, pos_.top + p.top, pos_.right - p.right, pos_.bottom - p.bottom};
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

void ZREdit::OnSetCursor(ZREventMsg& event) {
    if (IsEnabled()) {
        platform::SetCursor(LoadStandardCursor(IDC_IBEAM));
        return;
    }
    ZRContainer::OnSetCursor(event);
}

bool ZREdit::OpenBox() {
    if (editWnd_) return editWnd_->GetHWND() != nullptr;
    auto* wnd = new ZREditWnd();
    editWnd_ = wnd;
    if (wnd->Init(this)) return editWnd_ == wnd && wnd->GetHWND();
    editWnd_ = nullptr;
    if (wnd->GetHWND()) {
        DestroyWindow(wnd->GetHWND());  // its final message deletes it
    } else {
        delete wnd;
    }
    return false;
}

bool ZREdit::StartEditing() {
    if (!manager_ || !IsEnabled() || !IsVisible() ||
        !platform::IsWindowVisible(manager_->GetPaintWindow())) {
        return false;
    }
    // An open box has the keyboard (it closes when it loses it); focusing
    // the control again would take the keyboard from it.
    if (!editWnd_ || !editWnd_->GetHWND()) {
        SetFocus();
        if (!IsFocused() || !OpenBox()) return false;
    }
    platform::SendMessage(editWnd_->GetHWND(), EM_SETSEL, 0, -1);
    return true;
}

void ZREdit::OnLButtonDown(ZREventMsg& event) {
    if (!IsEnabled()) return;
    if (IsFocused() && !OpenBox()) return;
    if (!editWnd_ || !editWnd_->GetHWND()) return;
    const HWindow box = editWnd_->GetHWND();
    platform::SendMessage(box, EM_SETSEL, 0, -1);
    if (event.code == UIEVENT_RBUTTONDOWN && manager_ && IsWindow(box)) {
        Point pt{event.x, event.y};
        ClientToScreen(manager_->GetPaintWindow(), &pt);
        platform::SendMessage(box, WM_CONTEXTMENU, event.wParam, LParamFromPoint(pt));
    }
}

void ZREdit::OnRButtonDown(ZREventMsg& event) {
    OnLButtonDown(event);
}
void ZREdit::OnLButtonDblClk(ZREventMsg& event) {
    OnLButtonDown(event);
}

void ZREdit::PaintText(platform::DeviceContext& dc) {
    if (!password_ || text_.empty()) {
        ZRContainer::PaintText(dc);
        return;
    }
    // Paint one mask character per character of the password, never the
    // password itself.
    const wchar_t mask = passwordChar_ ? static_cast<wchar_t>(passwordChar_) : L'*';
    std::wstring saved = std::move(text_);
    text_.assign(saved.size(), mask);
    ZRContainer::PaintText(dc);
    text_ = std::move(saved);
}

}  // namespace Korvane
