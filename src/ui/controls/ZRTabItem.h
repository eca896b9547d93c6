// One header of a tab control: an option laid out as a row of three parts
// (icon, text and an "expand" part that reports clicks with notification
// 24). Its tab control keeps every item in one option group.
#pragma once

#include <string>

#include "ui/controls/ZROption.h"

namespace Korvane {

class ZRTabCtrl;

class ZRTabItem : public ZROption {
public:
    ZRTabItem() = default;
    ~ZRTabItem() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override;
    void SetPos(const ZRRect& pos) override;
    void SetText(const std::wstring& text) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    bool Activate(ZREventMsg& event) override;
    void Selected(bool selected) override;
    void OnMouseEnter(ZREventMsg& event) override;
    void OnMouseLeave(ZREventMsg& event) override;
    // The text part paints the text.
    void PaintText(platform::DeviceContext& dc) override;

    ZRControl* GetIconControl() const { return iconCtrl_; }
    ZRControl* GetTextControl() const { return textCtrl_; }
    ZRControl* GetExpandControl() const { return expandCtrl_; }
    int GetControlId() const { return controlId_; }
    ZRTabCtrl* GetTabCtrl() const { return tabCtrl_; }
    void SetTabCtrl(ZRTabCtrl* tab) { tabCtrl_ = tab; }
    // The "topmost" format flag: the selected header paints over its
    // neighbours.
    void SetTopmost(bool topmost);

private:
    ZRControl* MakePart(bool visible);

    ZRControl* iconCtrl_ = nullptr;
    ZRControl* textCtrl_ = nullptr;
    ZRControl* expandCtrl_ = nullptr;
    bool showIcon_ = false;
    bool showExpand_ = false;
    bool enterShowExpand_ = false;
    std::wstring iconAttr_, textAttr_, expandAttr_;
    ZRTabCtrl* tabCtrl_ = nullptr;
    int controlId_ = 0;
};

}  // namespace Korvane
