#include "ui/controls/ZRCombo.h"

#include <algorithm>
#include <string_view>

#include "platform/gui/PopupWindow.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

using namespace platform;

namespace {

ZRComboElement* AsElement(ZRControl* c) {
    return c ? c->As<ZRComboElement>() : nullptr;
}

constexpr int VK_F4 = VK_F1 + 3;

// Before a row's attribute name, an attribute of the combo for all its rows.
constexpr std::wstring_view kItemPrefix = L"item";

ZROption* AsOption(ZRControl* c) {
    return c ? c->As<ZROption>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZRComboElement
// ---------------------------------------------------------------------------

ZRComboElement::ZRComboElement() {
    SetFlag(UIFLAG_TABSTOP, true);
}

int ZRComboElement::GetClass() const {
    return UICLASS_COMBOELEMENT;
}

void* ZRComboElement::GetInterface(int id) {
    if (id == UICLASS_COMBOELEMENT) return this;
    return ZROption::GetInterface(id);
}

bool ZRComboElement::Activate(ZREventMsg& event) {
    auto* layout = parent_ ? parent_->As<ZRContainer>() : nullptr;
    const int index = layout ? layout->GetItemIndex(this) : -1;
    if (owner_) owner_->SelectItem(index);
    OnMouseLeave(event);
    return true;
}

void ZRComboElement::OnMouseMove(ZREventMsg& event) {
    if (!IsSelected()) Selected(true);
    ZRControl::OnMouseMove(event);
}

// ---------------------------------------------------------------------------
// ZRComboWnd
// ---------------------------------------------------------------------------

ZRComboWnd::ZRComboWnd() = default;

ZRComboWnd::~ZRComboWnd() = default;

std::wstring ZRComboWnd::GetWindowClassName() const {
    return L"ZRComboWnd";
}
std::uint32_t ZRComboWnd::GetClassStyle() const {
    return 0;
}

ZRRect ZRComboWnd::PlaceInWorkArea(ZRPoint anchor, ZRSize content, const ZRRect& workArea) {
    const int height = std::min(content.cy, std::max(0, workArea.Height()));
    int top = anchor.y;
    if (top + height > workArea.bottom) top = std::max(workArea.top, workArea.bottom - height);
    return {anchor.x, top, anchor.x + content.cx, top + height};
}

bool ZRComboWnd::Init(ZRCombo* owner) {
    owner_ = owner;
    oldSel_ = owner->curSel_;
    ZRPaintManager* ownerManager = owner->GetManager();
    if (!ownerManager || !ownerManager->GetPaintWindow()) return false;
    layout_ = new ZRVerticalLayout;
    layout_->ApplyAttributeList(owner->dropBoxAttributes_);

    const ZRRect inset = layout_->GetInset();
    ZRSize size = owner->dropBoxSize_;
    if (size.cx == 0) {
        int width = owner->GetWidth() - inset.left - inset.right;
        for (ZRControl* item : owner->comboItems_) width = std::max(width, item->GetMinWidth());
        size.cx = width + inset.left + inset.right;
    }
    if (size.cy == 0) {
        int height = inset.top + inset.bottom;
        for (ZRControl* item : owner->comboItems_) height += item->GetFixedHeight();
        if (owner->comboItems_.size() > 1) {
            height +=
                (static_cast<int>(owner->comboItems_.size()) - 1) * layout_->GetChildPadding();
        }
        size.cy = height;
    }
    const HWindow ownerWindow = ownerManager->GetPaintWindow();
    Point anchor{owner->GetPos().left, owner->GetPos().bottom};
    ClientToScreen(ownerWindow, &anchor);
    // A long list (a book's chapters) never grows past the work area; its
    // layout scrolls instead.
    const ZRRect rc = PlaceInWorkArea(anchor, size, GetWorkArea(ownerWindow));
    if (!Create(ownerWindow, L"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, rc.left, rc.top,
                rc.Width(), rc.Height())) {
        delete layout_;
        layout_ = nullptr;
        return false;
    }
    const HWindow self = window_;
    ShowWindow();
    if (!IsWindow(self)) return true;
    if (HWindow top = GetAncestorTopLevel(ownerWindow)) {
        platform::SendMessage(top, WM_NCACTIVATE, 1, 0);
    }
    if (IsWindow(self)) GrabPopupInput(self);
    return true;
}

void ZRComboWnd::OnCreate() {
    paintManager_.Init(window_);
    ZRPaintManager* ownerManager = owner_ ? owner_->GetManager() : nullptr;
    if (owner_) {
        paintManager_.SetRoundCorner(owner_->dropBoxRoundCorner_.cx,
                                     owner_->dropBoxRoundCorner_.cy);
        paintManager_.SetLayered(owner_->dropBoxLayered_);
    }
    layout_->SetAutoDestroy(false);
    layout_->SetManager(&paintManager_);
    layout_->EnableScrollBar(true, false);
    if (ZRScrollbar* bar = layout_->GetVerticalScrollBar(); bar && ownerManager) {
        const std::wstring style = ownerManager->GetDefaultAttributeList(L"ComboScrollBar");
        if (!style.empty()) bar->ApplyAttributeList(style);
    }
    if (owner_) {
        for (ZRControl* item : owner_->comboItems_) {
            owner_->GiveItemColours(item);
            layout_->Add(item);
            if (ZROption* option = AsOption(item)) option->SetGroup(UICOMBO_OPTIONGROUP);
        }
    }
    paintManager_.AttachDialog(layout_);
    if (owner_ && !owner_->comboItems_.empty()) {
        bool anySelected = false;
        for (ZRControl* item : owner_->comboItems_) {
            if (ZROption* option = AsOption(item); option && option->IsSelected()) {
                anySelected = true;
            }
        }
        if (!anySelected) {
            const int count = static_cast<int>(owner_->comboItems_.size());
            const int at = oldSel_ >= 0 && oldSel_ < count ? oldSel_ : 0;
            if (ZROption* option = AsOption(owner_->comboItems_[static_cast<std::size_t>(at)])) {
                option->Selected(true);
            }
        }
    }
    if (paintManager_.IsLayered()) {
        paintManager_.PaintLayeredWindow(paintManager_.GetLayeredAlpha());
    } else {
        paintManager_.Invalidate();
    }
}

void ZRComboWnd::ReturnItems() {
    if (!layout_) return;
    std::vector<ZRControl*> shown;
    for (int i = 0; i < layout_->GetCount(); ++i) shown.push_back(layout_->GetItemAt(i));
    layout_->RemoveAll();  // auto-destroy is off: nothing is deleted
    for (ZRControl* item : shown) {
        paintManager_.ReapControl(item);
        if (ZROption* option = AsOption(item)) option->SetGroup(0);
        if (owner_) {
            item->SetManager(owner_->GetManager());
            item->SetParent(owner_);
        }
    }
}

void ZRComboWnd::OwnerGone() {
    ZRCombo* owner = owner_;
    ReturnItems();
    // The items may be in the middle of their own handler (a listener of
    // notification 22 deleted the combo): this pop-up deletes them with its
    // paint manager, after the handler has returned.
    if (owner) {
        AbandonItems(owner->comboItems_, owner->IsAutoDestroy());
        owner->comboItems_.clear();
    }
    owner_ = nullptr;
    DestroyWhenIdle();
}

void ZRComboWnd::AbandonItems(const std::vector<ZRControl*>& items, bool destroy) {
    for (ZRControl* item : items) {
        if (ZRComboElement* element = AsElement(item)) element->SetOwner(nullptr);
        if (!destroy) continue;
        item->SetManager(&paintManager_);
        item->SetParent(nullptr);
        paintManager_.AddDelayedCleanup(item);
    }
}

void ZRComboWnd::ScrollIntoView(ZRControl* item) {
    if (!layout_ || !item) return;
    const ZRRect lp = layout_->GetPos();
    const ZRRect inset = layout_->GetInset();
    const ZRRect ip = item->GetPos();
    ZRSize pos = layout_->GetScrollPos();
    const int top = lp.top + inset.top, bottom = lp.bottom - inset.bottom;
    if (ip.top < top) {
        pos.cy -= top - ip.top;
    } else if (ip.bottom > bottom) {
        pos.cy += ip.bottom - bottom;
    } else {
        return;
    }
    layout_->SetScrollPos(pos);
}

void ZRComboWnd::MoveHighlight(int vk) {
    if (!layout_ || layout_->GetCount() == 0) return;
    const int count = layout_->GetCount();
    int current = -1;
    for (int i = 0; i < count; ++i) {
        if (ZROption* option = AsOption(layout_->GetItemAt(i)); option && option->IsSelected()) {
            current = i;
            break;
        }
    }
    int next = current;
    switch (vk) {
        case VK_PRIOR:
        case VK_UP:
            next = current - 1;
            break;
        case VK_NEXT:
        case VK_DOWN:
            next = current + 1;
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = count - 1;
            break;
        case VK_F4:
            if (current >= 0) {
                ZREventMsg e;
                e.code = UIEVENT_ACTIVATE;
                e.timestamp = GetTickCount();
                layout_->GetItemAt(current)->Activate(e);
            }
            return;
        default:
            return;
    }
    if (next < 0 || next >= count || next == current) return;
    ZRControl* item = layout_->GetItemAt(next);
    if (ZROption* option = AsOption(item)) option->Selected(true);
    ScrollIntoView(item);
}

LResult ZRComboWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_KILLFOCUS:
            if (reinterpret_cast<HWindow>(wParam) != window_) Close();
            break;
        case WM_KEYDOWN: {
            const HWindow self = window_;
            MoveHighlight(static_cast<int>(wParam));
            if (!self || !IsWindow(self) || window_ != self) return 0;
            break;
        }
        case WM_DESTROY:
            ReleasePopupInput(window_);
            ReturnItems();
            break;
        default:
            break;
    }
    LResult result = 0;
    if (paintManager_.GetPaintWindow() &&
        paintManager_.MessageHandler(message, wParam, lParam, result)) {
        return result;
    }
    return ZRWindowWnd::HandleMessage(message, wParam, lParam);
}

void ZRComboWnd::OnFinalMessage(HWindow window) {
    ReleasePopupInput(window);
    if (owner_) {
        owner_->SetState(owner_->GetState() & ~UISTATE_PUSHED);
        owner_->Invalidate();
        if (owner_->dropWnd_ == this) owner_->dropWnd_ = nullptr;
    }
    owner_ = nullptr;
    DeleteWhenIdle();
}

// ---------------------------------------------------------------------------
// ZRCombo
// ---------------------------------------------------------------------------

ZRCombo::ZRCombo() = default;

ZRCombo::~ZRCombo() {
    if (dropWnd_) {
        ZRComboWnd* wnd = dropWnd_;
        dropWnd_ = nullptr;
        wnd->OwnerGone();  // takes the items over
    }
    std::vector<ZRControl*> items;
    items.swap(comboItems_);
    if (IsAutoDestroy()) {
        for (ZRControl* item : items) delete item;
    }
}

int ZRCombo::GetClass() const {
    return UICLASS_COMBO;
}

void* ZRCombo::GetInterface(int id) {
    if (id == UICLASS_COMBO) return this;
    return ZRContainer::GetInterface(id);
}

ZRControl* ZRCombo::GetComboItem(int index) const {
    if (index < 0 || index >= static_cast<int>(comboItems_.size())) return nullptr;
    return comboItems_[static_cast<std::size_t>(index)];
}

bool ZRCombo::Add(ZRControl* control) {
    if (ZRComboElement* element = AsElement(control)) {
        element->SetOwner(this);
        GiveItemColours(element);
        comboItems_.push_back(control);
        return true;
    }
    return ZRContainer::Add(control);
}

bool ZRCombo::AddAt(ZRControl* control, int index) {
    if (ZRComboElement* element = AsElement(control)) {
        element->SetOwner(this);
        GiveItemColours(element);
        const int at = std::clamp(index, 0, static_cast<int>(comboItems_.size()));
        comboItems_.insert(comboItems_.begin() + at, control);
        return true;
    }
    return ZRContainer::AddAt(control, index);
}

void ZRCombo::RemoveAll() {
    if (dropWnd_) {
        // The open list shows these items: it hands them back and closes,
        // and deletes the ones it may still be using when it goes.
        ZRComboWnd* wnd = dropWnd_;
        wnd->ReturnItems();
        std::vector<ZRControl*> items;
        items.swap(comboItems_);
        wnd->AbandonItems(items, IsAutoDestroy());
        wnd->Close();
    } else {
        std::vector<ZRControl*> items;
        items.swap(comboItems_);
        if (IsAutoDestroy()) {
            for (ZRControl* item : items) delete item;
        }
    }
    ZRContainer::RemoveAll();
}

void ZRCombo::Init() {
    SelectItem(0);
}

bool ZRCombo::SelectItem(int index) {
    if (dropWnd_) dropWnd_->Close();
    if (index < 0 || comboItems_.empty()) return false;
    const int count = static_cast<int>(comboItems_.size());
    if (index >= count) index = count - 1;
    if (index == curSel_) return true;
    ZRControl* item = comboItems_[static_cast<std::size_t>(index)];
    if (!item || !item->IsVisible() || !item->IsEnabled()) return false;
    const int previous = curSel_;
    curSel_ = index;
    if (dropWnd_) item->SetFocus();
    Invalidate();
    if (manager_) {
        manager_->SendNotifyEvent(this, UINOTIFY_ITEMSELECT, static_cast<WParam>(index), previous);
    }
    return true;
}

bool ZRCombo::Activate(ZREventMsg& event) {
    if (!ZRContainer::Activate(event)) return false;
    if (dropWnd_) return true;
    auto* wnd = new ZRComboWnd;
    dropWnd_ = wnd;
    if (!wnd->Init(this)) {
        if (dropWnd_ == wnd) dropWnd_ = nullptr;
        delete wnd;
        return false;
    }
    if (manager_) manager_->SendNotifyEvent(this, UINOTIFY_COMBOSTATE, 0, 0);
    Invalidate();
    return true;
}

void ZRCombo::OnKeyDown(ZREventMsg& event) {
    switch (event.character) {
        case VK_PRIOR:
        case VK_UP:
            SelectItem(curSel_ - 1);
            return;
        case VK_NEXT:
        case VK_DOWN:
            SelectItem(curSel_ + 1);
            return;
        case VK_END:
            SelectItem(static_cast<int>(comboItems_.size()) - 1);
            return;
        case VK_HOME:
            SelectItem(0);
            return;
        case VK_F4:
            Activate(event);
            return;
        default:
            break;
    }
    ZRContainer::OnKeyDown(event);
}

void ZRCombo::OnSetCursor(ZREventMsg&) {
    platform::SetCursor(LoadStandardCursor(IDC_HAND));
}

void ZRCombo::OnLButtonDown(ZREventMsg& event) {
    if (pos_.Contains({event.x, event.y}) && IsEnabled()) {
        state_ |= UISTATE_PUSHED;
        Invalidate();
        Activate(event);
    }
    SendNotifyIf(UINOTIFY_LBUTTONDOWN, event);
    PassUp(event, UIEVENT_BUTTONDOWN, &ZRControl::OnLButtonDown);
}

void ZRCombo::OnLButtonUp(ZREventMsg& event) {
    SendNotifyIf(UINOTIFY_LBUTTONUP, event);
    PassUp(event, UIEVENT_BUTTONUP, &ZRControl::OnLButtonUp);
}

void ZRCombo::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"dropbox") {
        dropBoxAttributes_ = value;
    } else if (name == L"dropboxsize") {
        int v[2] = {};
        ParseNumberList(value, v, 2);
        dropBoxSize_ = {v[0], v[1]};
    } else if (name == L"dropboxroundcorner") {
        int v[2] = {};
        ParseNumberList(value, v, 2);
        dropBoxRoundCorner_ = {v[0], v[1]};
    } else if (name == L"dropboxlayeredwindow") {
        dropBoxLayered_ = value == L"true";
    } else if (IsItemColour(name)) {
        SetItemColour(name.substr(kItemPrefix.size()), value);
    } else {
        ZRContainer::SetAttribute(name, value);
    }
}

bool ZRCombo::IsItemColour(const std::wstring& name) {
    constexpr std::wstring_view kColour = L"color";
    return name.size() > kItemPrefix.size() + kColour.size() && name.starts_with(kItemPrefix) &&
           name.ends_with(kColour);
}

void ZRCombo::SetItemColour(const std::wstring& name, const std::wstring& value) {
    auto same = std::find_if(itemColours_.begin(), itemColours_.end(),
                             [&](const auto& colour) { return colour.first == name; });
    if (same == itemColours_.end()) {
        itemColours_.emplace_back(name, value);
    } else {
        same->second = value;
    }
    for (ZRControl* item : comboItems_) {
        item->SetAttribute(name, value);
        item->Invalidate();
    }
}

void ZRCombo::GiveItemColours(ZRControl* item) const {
    for (const auto& [name, value] : itemColours_) item->SetAttribute(name, value);
}

}  // namespace Korvane
