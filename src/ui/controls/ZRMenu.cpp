#include "ui/controls/ZRMenu.h"

#include <algorithm>
#include <cwctype>

#include "platform/gui/PopupWindow.h"
#include "ui/builder/ZRDialogBuilder.h"

namespace Korvane {

using namespace platform;

namespace {

// The sub-menu overlaps its parent menu window by this many pixels.
constexpr int kSubMenuOverlap = 6;

ZRMenuElement* AsElement(ZRControl* c) {
    return c ? c->As<ZRMenuElement>() : nullptr;
}

std::vector<ZRMenuWnd*>& OpenMenus() {
    static std::vector<ZRMenuWnd*> menus;
    return menus;
}

bool IsOpenMenuWindow(HWindow window) {
    if (!window) return false;
    for (ZRMenuWnd* m : OpenMenus()) {
        if (m->GetHWND() == window) return true;
    }
    return false;
}

std::vector<ZRMenuElement*> SubItemsOf(ZRMenuElement* element) {
    std::vector<ZRMenuElement*> out;
    for (int i = 0; i < element->GetCount(); ++i) {
        if (ZRMenuElement* sub = AsElement(element->GetItemAt(i))) out.push_back(sub);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

ZRRect PlaceMenu(ZRPoint at, ZRSize size, const ZRRect& workArea) {
    ZRRect r{at.x, at.y, at.x + size.cx, at.y + size.cy};
    if (r.right > workArea.right) {
        r.right = at.x;
        r.left = at.x - size.cx;
    }
    if (r.bottom > workArea.bottom) {
        r.bottom = at.y;
        r.top = at.y - size.cy;
    }
    return r;
}

ZRRect PlaceSubMenu(const ZRRect& item, const ZRRect& parentWindow, ZRSize size,
                    const ZRRect& workArea) {
    ZRRect r;
    r.top = item.top;
    r.bottom = r.top + size.cy;
    r.left = parentWindow.right - kSubMenuOverlap;
    r.right = r.left + size.cx;
    if (r.right > workArea.right) {
        r.right = parentWindow.left + kSubMenuOverlap;
        r.left = r.right - size.cx;
    }
    if (r.bottom > workArea.bottom) {
        r.bottom = item.bottom;
        r.top = r.bottom - size.cy;
    }
    return r;
}

// ---------------------------------------------------------------------------
// ZRMenuElement
// ---------------------------------------------------------------------------

ZRMenuElement::ZRMenuElement() = default;

ZRMenuElement::~ZRMenuElement() {
    if (subMenuWnd_) {
        ZRMenuWnd* wnd = subMenuWnd_;
        subMenuWnd_ = nullptr;
        wnd->OwnerElementGone();
    }
}

int ZRMenuElement::GetClass() const {
    return UICLASS_MENUELEMENT;
}

void* ZRMenuElement::GetInterface(int id) {
    if (id == UICLASS_MENUELEMENT) return this;
    return ZROption::GetInterface(id);
}

bool ZRMenuElement::HasSubItems() const {
    for (ZRControl* c : items_) {
        if (AsElement(c)) return true;
    }
    return false;
}

void ZRMenuElement::DoPaint(DeviceContext& dc, const ZRRect& update) {
    ZRControl::DoPaint(dc, update);
    if (!IsVisible()) return;
    for (ZRControl* c : items_) {
        if (!AsElement(c)) c->DoPaint(dc, update);
    }
}

ZRControl* ZRMenuElement::FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    if ((flags & UIFIND_HITTEST) && !(data && pos_.Contains(*static_cast<const ZRPoint*>(data)))) {
        return nullptr;
    }
    if (flags & UIFIND_ME_FIRST) {
        if (ZRControl* r = ZRControl::FindControl(proc, data, flags)) return r;
    }
    auto visit = [&](ZRControl* c) -> ZRControl* {
        return AsElement(c) ? nullptr : c->FindControl(proc, data, flags);
    };
    if (flags & UIFIND_TOP_FIRST) {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            if (ZRControl* r = visit(*it)) return r;
        }
    } else {
        for (ZRControl* c : items_) {
            if (ZRControl* r = visit(c)) return r;
        }
    }
    return ZRControl::FindControl(proc, data, flags);
}

void ZRMenuElement::OnMouseEnter(ZREventMsg& event) {
    ZRControl::OnMouseEnter(event);
    if (subMenuWnd_) return;
    if (IsEnabled() && HasSubItems()) {
        ShowSubMenu();
        return;
    }
    if (manager_) ZRMenuWnd::CloseMenus(manager_->GetPaintWindow(), 2);
}

void ZRMenuElement::OnLButtonUp(ZREventMsg& event) {
    state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
    if (!IsEnabled() || subMenuWnd_ || !pos_.Contains({event.x, event.y})) return;
    if (HasSubItems()) {
        ShowSubMenu();
    } else {
        ZRMenuWnd::CloseMenus(nullptr, 1);
    }
    if (commandWnd_) {
        platform::PostMessage(commandWnd_, WM_COMMAND, static_cast<WParam>(GetId()), 0);
    }
}

void ZRMenuElement::ShowSubMenu() {
    if (subMenuWnd_ || !manager_) return;
    const HWindow window = manager_->GetPaintWindow();
    auto* wnd = new ZRMenuWnd(window);
    subMenuWnd_ = wnd;
    ZRMenuWnd::CloseMenus(window, 2);
    wnd->Init(L"", this, L"", "", 0, L"", 0, 0);
}

void ZRMenuElement::Init() {}

// ---------------------------------------------------------------------------
// ZRMenu
// ---------------------------------------------------------------------------

ZRMenu::ZRMenu() = default;
ZRMenu::~ZRMenu() = default;

int ZRMenu::GetClass() const {
    return UICLASS_MENU;
}

void* ZRMenu::GetInterface(int id) {
    if (id == UICLASS_MENU) return this;
    return ZRVerticalLayout::GetInterface(id);
}

bool ZRMenu::Add(ZRControl* control) {
    if (!AsElement(control)) return false;
    return ZRVerticalLayout::Add(control);
}

bool ZRMenu::AddAt(ZRControl* control, int index) {
    if (!AsElement(control)) return false;
    return ZRVerticalLayout::AddAt(control, index);
}

bool ZRMenu::AddAt(ZRMenuElement* element, int index) {
    return AddAt(static_cast<ZRControl*>(element), index);
}

bool ZRMenu::SetItemIndex(ZRControl* control, int index) {
    if (!AsElement(control)) return false;
    return ZRVerticalLayout::SetItemIndex(control, index);
}

bool ZRMenu::SetItemIndex(ZRMenuElement* element, int index) {
    return SetItemIndex(static_cast<ZRControl*>(element), index);
}

int ZRMenu::GetItemIndex(ZRControl* control) const {
    if (!control || !control->GetInterface(UICLASS_MENUELEMENT)) return -1;
    return ZRVerticalLayout::GetItemIndex(control);
}

bool ZRMenu::Remove(ZRControl* control) {
    if (!AsElement(control)) return false;
    return ZRVerticalLayout::Remove(control);
}

void ZRMenu::Init() {}

ZRSize ZRMenu::EstimateSize(ZRSize available) {
    int width = GetFixedWidth();
    int height = 0;
    int visible = 0;
    for (ZRControl* c : items_) {
        if (!c->IsVisible()) continue;
        const ZRSize s = c->EstimateSize(available);
        const ZRRect p = c->GetPadding();
        width = std::max(width, s.cx);
        height += s.cy + p.top + p.bottom;
        ++visible;
    }
    if (visible > 1) height += (visible - 1) * childPadding_;
    return {inset_.left + inset_.right + width, inset_.top + inset_.bottom + height};
}

// ---------------------------------------------------------------------------
// ZRMenuWnd
// ---------------------------------------------------------------------------

ZRMenuWnd::ZRMenuWnd(HWindow ownerWindow) : ownerWindow_(ownerWindow) {}

ZRMenuWnd::~ZRMenuWnd() {
    RemoveOpenMenu(this);
    // Deleted while its window is still there: the window (and the
    // sub-menus it owns) goes now, without deleting this object again.
    if (window_ && IsWindowSystemRunning() && IsWindow(window_)) {
        inDestructor_ = true;
        DestroyWindow(window_);
    }
}

std::wstring ZRMenuWnd::GetWindowClassName() const {
    return L"ZRMenuWnd";
}

const std::vector<ZRMenuWnd*>& ZRMenuWnd::GetOpenMenus() {
    return OpenMenus();
}

void ZRMenuWnd::AddOpenMenu(ZRMenuWnd* menu) {
    auto& menus = OpenMenus();
    if (std::find(menus.begin(), menus.end(), menu) == menus.end()) menus.push_back(menu);
}

void ZRMenuWnd::RemoveOpenMenu(ZRMenuWnd* menu) {
    auto& menus = OpenMenus();
    menus.erase(std::remove(menus.begin(), menus.end(), menu), menus.end());
}

void ZRMenuWnd::CloseMenus(HWindow window, int mode) {
    // A copy: closing only posts, but be safe against changes meanwhile.
    const std::vector<ZRMenuWnd*> menus = OpenMenus();
    for (ZRMenuWnd* m : menus) {
        const auto& live = OpenMenus();
        if (std::find(live.begin(), live.end(), m) == live.end()) continue;
        if (mode == 1) {
            m->Close();
        } else if (mode == 2) {
            for (HWindow p = m->GetHWND() ? GetParent(m->GetHWND()) : nullptr; p;
                 p = GetParent(p)) {
                if (p == window) {
                    m->Close();
                    break;
                }
            }
        }
    }
}

void ZRMenuWnd::Init(const std::wstring& resourceType, ZRMenuElement* ownerElement,
                     const std::wstring& xmlSource, const std::string& windowName, int sourceKind,
                     const std::wstring& menuStyle, int x, int y) {
    closedFlag_ = nullptr;
    AddOpenMenu(this);
    resourceType_ = resourceType;
    ownerElement_ = ownerElement;
    xmlSource_ = xmlSource;
    windowName_ = windowName;
    sourceKind_ = sourceKind;
    menuStyle_ = menuStyle;
    x_ = x;
    y_ = y;
    HWindow parent = ownerWindow_;
    if (ownerElement && ownerElement->GetManager()) {
        parent = ownerElement->GetManager()->GetPaintWindow();
    }
    // A tool window: a pop-up of its own that no task bar lists.
    Create(parent, L"", WS_POPUP, WS_EX_TOOLWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
           CW_USEDEFAULT);
    if (!GetHWND() && !DeletionPending()) {
        // Creation failed: no final message will come.
        RemoveOpenMenu(this);
        if (ownerElement_ && ownerElement_->subMenuWnd_ == this) {
            ownerElement_->subMenuWnd_ = nullptr;
        }
        ownerElement_ = nullptr;
    }
}

LResult ZRMenuWnd::OnCreate(std::uint32_t, WParam, LParam, bool&) {
    if (ownerElement_) {
        CreateSubMenu();
    } else {
        CreateTopLevel();
    }
    return 0;
}

void ZRMenuWnd::CreateTopLevel() {
    PaintManager().Init(window_);
    ZRLayoutBuilder builder;
    ZRControl* root = nullptr;
    const bool numericId = sourceKind_ == UIBUILD_RESOURCE && !xmlSource_.empty() &&
                           std::all_of(xmlSource_.begin(), xmlSource_.end(),
                                       [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    const char* name = windowName_.empty() ? nullptr : windowName_.c_str();
    if (numericId) {
        root = builder.Create(nullptr, static_cast<unsigned>(std::stoul(xmlSource_)), name,
                              sourceKind_, resourceType_, &PaintManager());
    } else {
        root =
            builder.Create(nullptr, xmlSource_, name, sourceKind_, resourceType_, &PaintManager());
    }
    root_ = root;
    PaintManager().AttachDialog(root);
    if (root) PaintManager().AddNotifier(this);
    if (!menuStyle_.empty()) PaintManager().AddDefaultAttributeList(L"Menu", menuStyle_);
    const std::wstring style = PaintManager().GetDefaultAttributeList(L"Menu");
    if (root && !style.empty()) root->ApplyAttributeList(style);
    if (auto* body = root ? root->As<ZRContainer>() : nullptr) {
        for (int i = 0; i < body->GetCount(); ++i) {
            if (ZRMenuElement* e = AsElement(body->GetItemAt(i))) e->SetCommandWnd(ownerWindow_);
        }
    }
    const ZRRect work = GetWorkArea(window_);
    const ZRSize size = root ? root->EstimateSize({work.Width(), work.Height()}) : ZRSize{};
    const ZRRect r = PlaceMenu({x_, y_}, size, work);
    SetWindowPos(window_, nullptr, r.left, r.top, r.Width(), r.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ZRMenuWnd::CreateSubMenu() {
    PaintManager().Init(window_);
    ZRPaintManager* ownerManager = ownerElement_->GetManager();
    if (ownerManager) {
        const ZRSize corner = ownerManager->GetRoundCorner();
        PaintManager().SetRoundCorner(corner.cx, corner.cy);
        PaintManager().SetLayered(ownerManager->IsLayered());
    }
    auto* menu = new ZRMenu;
    menu->SetAutoDestroy(false);
    menu->SetManager(&PaintManager());
    const std::wstring style =
        ownerManager ? ownerManager->GetDefaultAttributeList(L"Menu") : std::wstring();
    if (!style.empty()) {
        PaintManager().AddDefaultAttributeList(L"Menu", style);
        menu->ApplyAttributeList(style);
    }
    const std::vector<ZRMenuElement*> subItems = SubItemsOf(ownerElement_);
    for (ZRMenuElement* sub : subItems) {
        sub->SetMenu(menu);
        sub->SetCommandWnd(ownerElement_->GetCommandWnd());
        menu->Add(sub);
    }
    menu->SetManager(&PaintManager());
    root_ = menu;
    PaintManager().AttachDialog(menu);

    const ZRRect work = GetWorkArea(window_);
    const ZRSize available{work.Width(), work.Height()};
    int width = 0, height = 0;
    for (ZRMenuElement* sub : subItems) {
        const ZRSize s = sub->EstimateSize(available);
        const ZRRect p = sub->GetPadding();
        width = std::max(width, s.cx + p.left + p.right);
        height += s.cy;
    }
    if (width == 0) width = ownerElement_->GetWidth();
    const ZRRect inset = menu->GetInset();
    height += inset.top + inset.bottom;
    if (menu->GetCount() > 1) height += (menu->GetCount() - 1) * menu->GetChildPadding();

    const HWindow ownerWindow = ownerManager ? ownerManager->GetPaintWindow() : nullptr;
    ZRRect item = ownerElement_->GetPos();
    Point topLeft{item.left, item.top};
    ClientToScreen(ownerWindow, &topLeft);
    item.Offset(topLeft.x - item.left, topLeft.y - item.top);
    Rect parentRect;
    GetWindowRect(ownerWindow, &parentRect);
    const ZRRect r = PlaceSubMenu(item, parentRect, {width, height}, work);
    SetWindowPos(window_, nullptr, r.left, r.top, r.Width(), r.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(true, true);
}

LResult ZRMenuWnd::OnCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool&) {
    const HWindow parent = window_ ? GetParent(window_) : nullptr;
    if (!parent) return 0;
    if (ownerElement_) {
        platform::SendMessage(parent, msg, wParam, lParam);
    } else {
        platform::PostMessage(parent, msg, wParam, lParam);
    }
    return 0;
}

LResult ZRMenuWnd::OnClose(std::uint32_t, WParam, LParam, bool& handled) {
    if (ownerElement_) {
        ZRMenuElement* e = ownerElement_;
        e->SetManager(e->GetManager());
        e->SetParent(e->GetParent());
        e->SetPos(e->GetPos());
        e->SetFocus();
    }
    handled = false;
    return 0;
}

LResult ZRMenuWnd::OnKillFocus(std::uint32_t, WParam wParam, LParam, bool& handled) {
    handled = false;
    if (!IsOpenMenuWindow(reinterpret_cast<HWindow>(wParam))) CloseMenus(nullptr, 1);
    return 0;
}

LResult ZRMenuWnd::OnKeyDown(std::uint32_t, WParam wParam, LParam, bool& handled) {
    if (wParam == VK_ESCAPE) Close();
    handled = false;
    return 0;
}

LResult ZRMenuWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    // The menu that has the keyboard sees outside clicks.
    if (message == WM_SETFOCUS && window_ && GetPopupGrab() != window_ &&
        IsWindowVisible(window_)) {
        GrabPopupInput(window_);
    }
    if (message == WM_DESTROY && window_) ReleasePopupInput(window_);
    return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
}

void ZRMenuWnd::ReturnSubItems() {
    ZRMenuElement* e = ownerElement_;
    if (!e) return;
    if (auto* body = root_ ? root_->As<ZRContainer>() : nullptr) {
        body->RemoveAll();  // auto-destroy is off: the items stay the element's
    }
    auto* displayMenu = e->GetParent() ? e->GetParent()->As<ZRMenu>() : nullptr;
    for (ZRMenuElement* sub : SubItemsOf(e)) {
        PaintManager().ReapControl(sub);
        sub->SetMenu(displayMenu);
        sub->SetManager(e->GetManager());
        sub->SetParent(e);
    }
}

void ZRMenuWnd::OwnerElementGone() {
    ReturnSubItems();
    ownerElement_ = nullptr;
    DestroyWhenIdle();
}

void ZRMenuWnd::OnFinalMessage(HWindow window) {
    ReleasePopupInput(window);
    if (closedFlag_) *closedFlag_ = false;
    RemoveOpenMenu(this);
    if (ownerElement_) {
        ReturnSubItems();
        if (ownerElement_->subMenuWnd_ == this) ownerElement_->subMenuWnd_ = nullptr;
        ownerElement_ = nullptr;
    }
    root_ = nullptr;
    if (inDestructor_) return;
    DeleteWhenIdle();
}

}  // namespace Korvane
