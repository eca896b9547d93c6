// Pop-up menus. A menu window (ZRMenuWnd) shows a ZRMenu, a column of
// ZRMenuElement items built from a layout. An item with items of its own
// opens them as a sub-menu in another menu window beside it; an item without
// closes every open menu and posts WM_COMMAND (wParam = its id) to the window
// that owns the menu. One process-wide list holds the open menu windows, so
// that they can be closed together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/ZROption.h"
#include "ui/core/ZRLayouts.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class ZRMenu;
class ZRMenuWnd;

class ZRMenuElement : public ZROption {
public:
    ZRMenuElement();
    ~ZRMenuElement() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    // Paints itself as a control, then its children that are not menu items
    // (those belong to the sub-menu).
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override;
    ZRControl* FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) override;
    void OnMouseEnter(ZREventMsg& event) override;
    void OnLButtonUp(ZREventMsg& event) override;
    void Init() override;

    // Opens the sub-menu of this item when none is open.
    virtual void ShowSubMenu();

    bool HasSubItems() const;
    ZRMenuWnd* GetSubMenuWnd() const { return subMenuWnd_; }
    ZRMenu* GetMenu() const { return menu_; }
    void SetMenu(ZRMenu* menu) { menu_ = menu; }
    HWindow GetCommandWnd() const { return commandWnd_; }
    void SetCommandWnd(HWindow window) { commandWnd_ = window; }

private:
    friend class ZRMenuWnd;

    ZRMenuWnd* subMenuWnd_ = nullptr;
    ZRMenu* menu_ = nullptr;
    HWindow commandWnd_ = nullptr;
};

// The menu body: accepts menu items only.
class ZRMenu : public ZRVerticalLayout {
public:
    ZRMenu();
    ~ZRMenu() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    bool Add(ZRControl* control) override;
    bool AddAt(ZRControl* control, int index) override;
    bool SetItemIndex(ZRControl* control, int index) override;
    int GetItemIndex(ZRControl* control) const override;
    bool Remove(ZRControl* control) override;
    void Init() override;
    ZRSize EstimateSize(ZRSize available) override;

    virtual bool AddAt(ZRMenuElement* element, int index);
    virtual bool SetItemIndex(ZRMenuElement* element, int index);
};

// Where a menu opens: right and down from `at`, to the left of x when it
// would pass the work area's right edge, upwards from y when it would pass
// its bottom.
ZRRect PlaceMenu(ZRPoint at, ZRSize size, const ZRRect& workArea);
// Where a sub-menu opens: its top at the item's top, overlapping the parent
// menu window by 6 pixels on its right (or, when that passes the work area,
// on its left); moved up to end at the item's bottom when it would pass the
// work area's bottom. Rectangles in screen coordinates.
ZRRect PlaceSubMenu(const ZRRect& item, const ZRRect& parentWindow, ZRSize size,
                    const ZRRect& workArea);

class ZRMenuWnd : public ZRWindowImplBase {
public:
    explicit ZRMenuWnd(HWindow ownerWindow);
    ~ZRMenuWnd() override;

    // Builds and creates the menu window. A top-level menu (no owner
    // element) is placed at (x, y) but not shown: the caller shows it with
    // ShowWindow(true, true). A sub-menu shows itself. sourceKind as for the
    // layout builder (1 text, 2 file, 3 resource name or decimal id).
    void Init(const std::wstring& resourceType, ZRMenuElement* ownerElement,
              const std::wstring& xmlSource, const std::string& windowName, int sourceKind,
              const std::wstring& menuStyle, int x, int y);

    // Mode 1 closes every open menu window; mode 2 those whose chain of
    // parent windows contains `window`.
    static void CloseMenus(HWindow window, int mode);
    static void AddOpenMenu(ZRMenuWnd* menu);
    static void RemoveOpenMenu(ZRMenuWnd* menu);
    static const std::vector<ZRMenuWnd*>& GetOpenMenus();

    std::wstring GetWindowClassName() const override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    void OnFinalMessage(HWindow window) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnClose(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnKillFocus(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnKeyDown(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // A flag the window clears when it is destroyed (null: none). Init resets it.
    void SetClosedFlag(bool* flag) { closedFlag_ = flag; }
    ZRControl* GetRoot() const { return root_; }
    ZRMenuElement* GetOwnerElement() const { return ownerElement_; }

    // The owner element is being destroyed: its items go back to it and the
    // window goes (at once, or when the message it handles returns).
    void OwnerElementGone();

private:
    void CreateTopLevel();
    void CreateSubMenu();
    // Gives the owner element's items back to it.
    void ReturnSubItems();

    ZRControl* root_ = nullptr;
    HWindow ownerWindow_ = nullptr;
    int x_ = 0;
    int y_ = 0;
    std::wstring xmlSource_;
    std::string windowName_;
    int sourceKind_ = 0;
    std::wstring resourceType_;
    std::wstring menuStyle_;
    ZRMenuElement* ownerElement_ = nullptr;
    bool* closedFlag_ = nullptr;
    bool inDestructor_ = false;
};

}  // namespace Korvane
