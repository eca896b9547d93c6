// A control that owns child controls: an ordered child list, an inset, a gap
// between children, optional vertical and horizontal scroll bars and a layout
// step that runs every time its position is set. A plain container lays its
// children out on top of each other (overlay), or in a row or a column when
// its layout type says so; floating children are placed by their fixed
// position. Scrolling moves the children by offset without a new layout.
#pragma once

#include <string>
#include <vector>

#include "ui/core/ZRControl.h"

namespace Korvane {

class ZRScrollbar;

// Layout types of a plain container (attribute "layouttype").
inline constexpr int UILAYOUT_OVERLAY = 0;
inline constexpr int UILAYOUT_HORIZONTAL = 1;
inline constexpr int UILAYOUT_VERTICAL = 2;

// Step of LineLeft and LineRight, whatever the horizontal bar's line size.
inline constexpr int UISCROLL_HLINE = 8;

class ZRContainer : public ZRControl {
public:
    ZRContainer();
    ~ZRContainer() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    ZRControl* FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) override;
    void OnMouseWheel(ZREventMsg& event) override;
    void OnKeyDown(ZREventMsg& event) override;
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override;
    void SetPos(const ZRRect& pos) override;
    void SetVisible(bool visible) override;
    void SetInternVisible(bool visible) override;
    void SetParent(ZRControl* parent) override;
    void SetManager(ZRPaintManager* manager) override;
    void Init() override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

    // Child list. Indexes out of range give null, -1 or false; null children
    // are refused.
    virtual ZRControl* GetItemAt(int index) const;
    // The child at index as a T (ZRControl::As): null when the index is out
    // of range or the child is not a T.
    template <class T>
    T* GetItemAs(int index) const {
        ZRControl* item = GetItemAt(index);
        return item ? item->template As<T>() : nullptr;
    }
    virtual int GetItemIndex(ZRControl* control) const;
    virtual bool SetItemIndex(ZRControl* control, int newIndex);
    virtual bool SetItemAt(int index, ZRControl* control);
    virtual int GetCount() const;
    virtual bool Add(ZRControl* control);
    virtual bool AddAt(ZRControl* control, int index);
    virtual bool Remove(ZRControl* control);
    virtual bool RemoveAt(int index);
    virtual void RemoveAll();
    virtual bool IsAutoDestroy() const;
    virtual void SetAutoDestroy(bool autoDestroy);

    virtual ZRRect GetInset() const;
    virtual void SetInset(const ZRRect& inset);
    virtual int GetChildPadding() const;
    virtual void EnableScrollBar(bool vertical, bool horizontal);
    virtual void SetChildPadding(int padding);
    virtual ZRScrollbar* GetVerticalScrollBar() const;
    virtual ZRScrollbar* GetHorizontalScrollBar() const;
    // cx horizontal, cy vertical; 0 for an absent or hidden bar.
    virtual ZRSize GetScrollPos() const;
    virtual ZRSize GetScrollRange() const;
    virtual void SetScrollPos(ZRSize pos);
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void HomeUp();
    virtual void EndDown();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void PageLeft();
    virtual void PageRight();
    virtual void HomeLeft();
    virtual void EndRight();
    virtual void SetLayoutType(int type);
    virtual int GetLayoutType() const;
    // Places a floating child against `reference` by its float kind.
    virtual void SetFloatPos(ZRControl* child, const ZRRect& reference);
    // Shows, hides and sizes the scroll bars for the space the children
    // need, and lays out once more when a bar changed.
    virtual void ProcessScrollBar(const ZRRect& inner, int requiredWidth, int requiredHeight);

    bool IsAlwaysShowVScroll() const { return alwaysShowVScroll_; }
    void SetAlwaysShowVScroll(bool show) { alwaysShowVScroll_ = show; }

protected:
    // Sets the position (edges raised to left and top), clears the
    // needs-layout mark and returns the inner rectangle: the position less
    // the inset and less each visible bar's thickness.
    ZRRect BeginLayout(const ZRRect& pos);
    // The position less the inset and the scroll bars shown: where children go.
    ZRRect InnerRect() const;
    void LayoutOverlay(const ZRRect& inner);
    void LayoutHorizontal(const ZRRect& inner);
    void LayoutVertical(const ZRRect& inner);
    // True for a visible child that has a float, relfloat or absfloat flag.
    static bool IsFloating(const ZRControl* child);
    bool IsBarShown(const ZRScrollbar* bar) const;

    std::vector<ZRControl*> items_;
    bool autoDestroy_ = true;
    ZRRect inset_;
    int layoutType_ = UILAYOUT_OVERLAY;
    int childPadding_ = 0;
    ZRScrollbar* verticalScrollBar_ = nullptr;
    bool alwaysShowVScroll_ = false;
    ZRScrollbar* horizontalScrollBar_ = nullptr;
    std::wstring vScrollBarStyle_;
    std::wstring hScrollBarStyle_;

private:
    // What sets a row apart from a column besides the axis.
    struct LineSettings {
        bool vertical;  // children top to bottom, else left to right
        // What floating children are placed against.
        ZRRect floatReference;
        // The vertical bar's position moves the children up; the horizontal
        // bar's always moves them left.
        bool verticalBarMovesOrigin;
        // A child is offered the space left less its own padding along the
        // line, else the space left as it is.
        bool offerSpaceLessPadding;
    };
    // Children in a line along one axis; zero sizes along it share what is
    // left, the last of them taking the rest.
    void LayoutLine(const ZRRect& inner, const LineSettings& line);

    // Depth of ProcessScrollBar's own re-layout; keeps it to one extra pass.
    int scrollRelayoutDepth_ = 0;
};

}  // namespace Korvane
