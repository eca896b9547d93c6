// A button with a selected state: a check box on its own, a radio button in
// an option group. Group membership is kept by the paint manager; selecting
// one member of a group deselects the others.
#pragma once

#include "ui/controls/ZRButton.h"

namespace Korvane {

class ZROption : public ZRButton {
public:
    ZROption() = default;
    ~ZROption() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetManager(ZRPaintManager* manager) override;
    bool Activate(ZREventMsg& event) override;
    void SetEnabled(bool enabled) override;
    void PaintBkImage(platform::DeviceContext& dc) override;

    // Changes the selected state; in a window, notifies 13 (wParam = the new
    // state) after deselecting the other members of the group.
    virtual void Selected(bool selected);
    bool IsSelected() const { return selected_; }
    // Leaves the old group and joins the new one (0: none) at the paint
    // manager; without a manager only the number is kept.
    void SetGroup(int group);
    int GetGroup() const { return group_; }

protected:
    bool selected_ = false;
    int group_ = 0;
};

}  // namespace Korvane
