// A tab bar: a row (or, vertical, a column) of tab items sharing one option
// group. The selected item paints over its neighbours; each change of the
// current item is reported with notification 13 from the tab control. Each
// item names with "controlid" the page control it stands for.
#pragma once

#include <string>

#include "platform/gui/Messages.h"
#include "ui/controls/ZRTabItem.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {

class ZRTabCtrl : public ZRContainer {
public:
    ZRTabCtrl() = default;
    ~ZRTabCtrl() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    // Only tab items are accepted.
    bool Add(ZRControl* control) override;
    bool AddAt(ZRControl* control, int index) override;
    bool Remove(ZRControl* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    // Visible only with at least one item.
    bool IsVisible() const override;
    void SetPos(const ZRRect& pos) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

    // Invalidates the current item's page (by control id), then the bar.
    virtual void InvalidateCurPage();
    virtual void SetCurItem(ZRTabItem* item);

    ZRTabItem* GetCurItem() const { return curItem_; }
    ZRTabItem* GetLastItem() const { return lastItem_; }
    int GetGroup() const { return group_; }
    // Moves every item into the group.
    void SetGroup(int group);
    const std::wstring& GetItemAttr() const { return itemAttr_; }
    // Applied to every item now and to items added later.
    void SetItemAttr(const std::wstring& list);
    bool IsVertical() const { return vertical_; }

private:
    friend class ZRTabItem;
    // Clears the references to an item that leaves the bar.
    void Forget(ZRControl* item);

    bool vertical_ = false;
    std::wstring itemAttr_;
    ZRTabItem* curItem_ = nullptr;
    ZRTabItem* lastItem_ = nullptr;
    int group_ = 0;
};

}  // namespace Korvane
