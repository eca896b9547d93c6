// The drop-down list. The closed combo is painted like any control; its
// items (ZRComboElement) are kept apart from its children and shown only in
// a pop-up window (ZRComboWnd) under the combo, with a paint manager of its
// own and a vertical layout that scrolls. Choosing an item sends
// notification 22 (new index, previous index); the combo does not copy the
// item's text, the window that hears 22 does.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls/ZROption.h"
#include "ui/core/ZRContainer.h"
#include "ui/core/ZRLayouts.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class ZRCombo;

// Option group the items belong to while the pop-up shows them.
inline constexpr int UICOMBO_OPTIONGROUP = 100;

class ZRComboElement : public ZROption {
public:
    ZRComboElement();

    int GetClass() const override;
    void* GetInterface(int id) override;
    // Chooses this item (by its index in the pop-up's layout).
    bool Activate(ZREventMsg& event) override;
    // The item under the mouse is highlighted.
    void OnMouseMove(ZREventMsg& event) override;

    ZRCombo* GetOwner() const { return owner_; }
    void SetOwner(ZRCombo* owner) { owner_ = owner; }

private:
    ZRCombo* owner_ = nullptr;
};

// The pop-up list of an open combo. It deletes itself when its window is
// gone.
class ZRComboWnd : public ZRWindowWnd {
public:
    ZRComboWnd();
    ~ZRComboWnd() override;

    // Creates and shows the pop-up under the owner. False when the window
    // cannot be created.
    bool Init(ZRCombo* owner);
    std::wstring GetWindowClassName() const override;
    std::uint32_t GetClassStyle() const override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    void OnFinalMessage(HWindow window) override;

    // Gives the items back to the combo (out of the layout, out of the
    // option group, bound to the combo's paint manager).
    void ReturnItems();
    // The owner is being destroyed: the items become this pop-up's to delete
    // and the pop-up goes (at once, or when the message it handles returns).
    void OwnerGone();
    // Items leaving their combo while the list may still use them: they lose
    // their owner and, with `destroy`, are deleted with this pop-up's paint
    // manager after the handler in progress has returned.
    void AbandonItems(const std::vector<ZRControl*>& items, bool destroy);

    ZRCombo* GetOwner() const { return owner_; }
    ZRVerticalLayout* GetLayout() const { return layout_; }
    int GetOldSel() const { return oldSel_; }

    // Pop-up rectangle in screen coordinates for a list of `content` size
    // opening at `anchor` (the combo's bottom-left corner): never taller
    // than the work area, and moved up when it would pass its bottom.
    static ZRRect PlaceInWorkArea(ZRPoint anchor, ZRSize content, const ZRRect& workArea);

private:
    void OnCreate();
    void MoveHighlight(int vk);
    void ScrollIntoView(ZRControl* item);

    ZRCombo* owner_ = nullptr;
    ZRVerticalLayout* layout_ = nullptr;
    ZRPaintManager paintManager_;
    int oldSel_ = -1;
};

class ZRCombo : public ZRContainer {
public:
    ZRCombo();
    ~ZRCombo() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    // Items (controls answering interface 17) go to the item list, other
    // controls become children.
    bool Add(ZRControl* control) override;
    bool AddAt(ZRControl* control, int index) override;
    void RemoveAll() override;
    void Init() override;
    bool Activate(ZREventMsg& event) override;
    void OnKeyDown(ZREventMsg& event) override;
    void OnSetCursor(ZREventMsg& event) override;
    void OnLButtonDown(ZREventMsg& event) override;
    void OnLButtonUp(ZREventMsg& event) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

    // Chooses an item; see the class comment. False for a negative index,
    // no items, or an invisible or disabled item.
    bool SelectItem(int index);
    int GetCurSel() const { return curSel_; }
    int GetItemCount() const { return static_cast<int>(comboItems_.size()); }
    ZRControl* GetComboItem(int index) const;
    ZRComboWnd* GetDropWnd() const { return dropWnd_; }
    const std::wstring& GetDropBoxAttributes() const { return dropBoxAttributes_; }
    ZRSize GetDropBoxSize() const { return dropBoxSize_; }
    ZRSize GetDropBoxRoundCorner() const { return dropBoxRoundCorner_; }
    bool IsDropBoxLayered() const { return dropBoxLayered_; }

private:
    friend class ZRComboWnd;

    // The combo's colours for its rows: "item" before a row's colour
    // attribute (itemnormaltextcolor, itemhotbkcolor...). Each row gets them
    // when it is added and again when the list opens, so a row added or
    // changed after the combo was coloured reads like the others; they win
    // over the row's own.
    static bool IsItemColour(const std::wstring& name);
    void SetItemColour(const std::wstring& name, const std::wstring& value);
    void GiveItemColours(ZRControl* item) const;
    std::vector<std::pair<std::wstring, std::wstring>> itemColours_;

    std::wstring dropBoxAttributes_;
    ZRComboWnd* dropWnd_ = nullptr;
    int curSel_ = -1;
    ZRSize dropBoxSize_;
    ZRSize dropBoxRoundCorner_;
    bool dropBoxLayered_ = false;
    std::vector<ZRControl*> comboItems_;
};

}  // namespace Korvane
