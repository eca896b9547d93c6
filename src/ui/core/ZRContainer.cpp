#include "ui/core/ZRContainer.h"

#include <algorithm>

#include "platform/gui/Render.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

namespace {

// A change of a bar's visibility or position lays the container out again;
// the extra passes stop here even if the bars kept flipping.
constexpr int kMaxScrollRelayouts = 2;

void ClampWidth(const ZRControl* c, int& w) {
    if (w < c->GetMinWidth()) w = c->GetMinWidth();
    if (c->GetMaxWidth() > 0 && w > c->GetMaxWidth()) w = c->GetMaxWidth();
}

void ClampHeight(const ZRControl* c, int& h) {
    if (h < c->GetMinHeight()) h = c->GetMinHeight();
    if (c->GetMaxHeight() > 0 && h > c->GetMaxHeight()) h = c->GetMaxHeight();
}

// Sizes, paddings and clamps along a row (main axis x) or a column (main
// axis y), and across it.
struct LineAxis {
    bool vertical;

    int& Main(ZRSize& s) const { return vertical ? s.cy : s.cx; }
    int& Cross(ZRSize& s) const { return vertical ? s.cx : s.cy; }
    int MainPadding(const ZRRect& p) const {
        return vertical ? p.top + p.bottom : p.left + p.right;
    }
    int CrossPadding(const ZRRect& p) const {
        return vertical ? p.left + p.right : p.top + p.bottom;
    }
    void ClampMain(const ZRControl* c, int& size) const {
        vertical ? ClampHeight(c, size) : ClampWidth(c, size);
    }
    void ClampCross(const ZRControl* c, int& size) const {
        vertical ? ClampWidth(c, size) : ClampHeight(c, size);
    }
};

}  // namespace

ZRContainer::ZRContainer() = default;

ZRContainer::~ZRContainer() {
    RemoveAll();
    delete verticalScrollBar_;
    verticalScrollBar_ = nullptr;
    delete horizontalScrollBar_;
    horizontalScrollBar_ = nullptr;
}

int ZRContainer::GetClass() const {
    return UICLASS_CONTAINER;
}

void* ZRContainer::GetInterface(int id) {
    if (id == UICLASS_CONTAINER || id == UICLASS_CONTROL) return this;
    return nullptr;
}

// --- child list ---------------------------------------------------------------

ZRControl* ZRContainer::GetItemAt(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

int ZRContainer::GetItemIndex(ZRControl* control) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == control) return static_cast<int>(i);
    }
    return -1;
}

bool ZRContainer::SetItemIndex(ZRControl* control, int newIndex) {
    const int at = GetItemIndex(control);
    if (at < 0) return false;
    items_.erase(items_.begin() + at);
    const int count = static_cast<int>(items_.size());
    const int to = std::clamp(newIndex, 0, count);
    items_.insert(items_.begin() + to, control);
    return true;
}

bool ZRContainer::SetItemAt(int index, ZRControl* control) {
    if (index < 0 || index >= static_cast<int>(items_.size()) || !control) return false;
    ZRControl*& slot = items_[static_cast<std::size_t>(index)];
    if (slot == control) return true;
    if (autoDestroy_) delete slot;
    slot = control;
    control->SetParent(this);
    if (manager_) manager_->InitControls(control, this);
    return true;
}

int ZRContainer::GetCount() const {
    return static_cast<int>(items_.size());
}

bool ZRContainer::Add(ZRControl* control) {
    return AddAt(control, static_cast<int>(items_.size()));
}

bool ZRContainer::AddAt(ZRControl* control, int index) {
    if (!control) return false;
    control->SetParent(this);
    if (manager_) manager_->InitControls(control, this);
    const int to = std::clamp(index, 0, static_cast<int>(items_.size()));
    items_.insert(items_.begin() + to, control);
    NeedUpdate();
    return true;
}

bool ZRContainer::Remove(ZRControl* control) {
    const int at = control ? GetItemIndex(control) : -1;
    if (at < 0) return false;
    // Out of the list first: the child's destructor may reach back here.
    items_.erase(items_.begin() + at);
    if (autoDestroy_) delete control;
    NeedUpdate();
    return true;
}

bool ZRContainer::RemoveAt(int index) {
    ZRControl* c = GetItemAt(index);
    return c ? Remove(c) : false;
}

void ZRContainer::RemoveAll() {
    std::vector<ZRControl*> old;
    old.swap(items_);
    if (autoDestroy_) {
        for (ZRControl* c : old) delete c;
    }
}

bool ZRContainer::IsAutoDestroy() const {
    return autoDestroy_;
}
void ZRContainer::SetAutoDestroy(bool autoDestroy) {
    autoDestroy_ = autoDestroy;
}

ZRRect ZRContainer::GetInset() const {
    return inset_;
}
void ZRContainer::SetInset(const ZRRect& inset) {
    inset_ = inset;
}
int ZRContainer::GetChildPadding() const {
    return childPadding_;
}
void ZRContainer::SetChildPadding(int padding) {
    childPadding_ = padding;
}
void ZRContainer::SetLayoutType(int type) {
    layoutType_ = type;
}
int ZRContainer::GetLayoutType() const {
    return layoutType_;
}

// --- scroll bars -------------------------------------------------------------

void ZRContainer::EnableScrollBar(bool vertical, bool horizontal) {
    auto make = [this](bool horizontalBar, const std::wstring& style) {
        auto* bar = new ZRScrollbar;
        if (horizontalBar) bar->SetHorizontal(true);
        bar->SetOwner(this);
        bar->SetManager(manager_);
        bar->SetParent(this);
        if (manager_) {
            const std::wstring list = manager_->GetDefaultAttributeList(style);
            if (!list.empty()) bar->ApplyAttributeList(list);
        }
        return bar;
    };
    if (!vertical && verticalScrollBar_) {
        delete verticalScrollBar_;
        verticalScrollBar_ = nullptr;
    } else if (vertical && !verticalScrollBar_) {
        verticalScrollBar_ = make(false, vScrollBarStyle_);
    }
    if (!horizontal && horizontalScrollBar_) {
        delete horizontalScrollBar_;
        horizontalScrollBar_ = nullptr;
    } else if (horizontal && !horizontalScrollBar_) {
        horizontalScrollBar_ = make(true, hScrollBarStyle_);
    }
}

ZRScrollbar* ZRContainer::GetVerticalScrollBar() const {
    return verticalScrollBar_;
}
ZRScrollbar* ZRContainer::GetHorizontalScrollBar() const {
    return horizontalScrollBar_;
}

bool ZRContainer::IsBarShown(const ZRScrollbar* bar) const {
    return bar && bar->IsVisible();
}

ZRSize ZRContainer::GetScrollPos() const {
    ZRSize s;
    if (IsBarShown(horizontalScrollBar_)) s.cx = horizontalScrollBar_->GetScrollPos();
    if (IsBarShown(verticalScrollBar_)) s.cy = verticalScrollBar_->GetScrollPos();
    return s;
}

ZRSize ZRContainer::GetScrollRange() const {
    ZRSize s;
    if (IsBarShown(horizontalScrollBar_)) s.cx = horizontalScrollBar_->GetScrollRange();
    if (IsBarShown(verticalScrollBar_)) s.cy = verticalScrollBar_->GetScrollRange();
    return s;
}

void ZRContainer::SetScrollPos(ZRSize pos) {
    int dx = 0, dy = 0;
    if (IsBarShown(verticalScrollBar_)) {
        const int old = verticalScrollBar_->GetScrollPos();
        verticalScrollBar_->SetScrollPos(pos.cy);
        dy = verticalScrollBar_->GetScrollPos() - old;
    }
    if (IsBarShown(horizontalScrollBar_)) {
        const int old = horizontalScrollBar_->GetScrollPos();
        horizontalScrollBar_->SetScrollPos(pos.cx);
        dx = horizontalScrollBar_->GetScrollPos() - old;
    }
    if (dx == 0 && dy == 0) return;
    // Moved by the offset and nothing else: the sizes the layout gave stay.
    for (ZRControl* c : items_) {
        if (!c->IsVisible() || IsFloating(c)) continue;
        ZRRect r = c->GetPos();
        r.Offset(-dx, -dy);
        c->SetPos(r);
    }
    Invalidate();
}

namespace {
// Changes the scroll position with `change` when the container has `bar`.
template <class Change>
void ScrollWith(ZRContainer& container, const ZRScrollbar* bar, Change change) {
    if (!bar) return;
    ZRSize s = container.GetScrollPos();
    change(s);
    container.SetScrollPos(s);
}

int VerticalPage(const ZRRect& pos, const ZRRect& inset, const ZRScrollbar* hbar) {
    int page = pos.Height() - inset.top - inset.bottom;
    if (hbar && hbar->IsVisible()) page -= hbar->GetFixedHeight();
    return page;
}
int HorizontalPage(const ZRRect& pos, const ZRRect& inset, const ZRScrollbar* vbar) {
    int page = pos.Width() - inset.left - inset.right;
    if (vbar && vbar->IsVisible()) page -= vbar->GetFixedWidth();
    return page;
}
}  // namespace

void ZRContainer::LineUp() {
    ScrollWith(*this, verticalScrollBar_,
               [&](ZRSize& s) { s.cy -= verticalScrollBar_->GetLineSize(); });
}
void ZRContainer::LineDown() {
    ScrollWith(*this, verticalScrollBar_,
               [&](ZRSize& s) { s.cy += verticalScrollBar_->GetLineSize(); });
}
void ZRContainer::PageUp() {
    ScrollWith(*this, verticalScrollBar_,
               [&](ZRSize& s) { s.cy -= VerticalPage(pos_, inset_, horizontalScrollBar_); });
}
void ZRContainer::PageDown() {
    ScrollWith(*this, verticalScrollBar_,
               [&](ZRSize& s) { s.cy += VerticalPage(pos_, inset_, horizontalScrollBar_); });
}
void ZRContainer::HomeUp() {
    ScrollWith(*this, verticalScrollBar_, [](ZRSize& s) { s.cy = 0; });
}
void ZRContainer::EndDown() {
    ScrollWith(*this, verticalScrollBar_, [&](ZRSize& s) { s.cy = GetScrollRange().cy; });
}
void ZRContainer::LineLeft() {
    ScrollWith(*this, horizontalScrollBar_, [](ZRSize& s) { s.cx -= UISCROLL_HLINE; });
}
void ZRContainer::LineRight() {
    ScrollWith(*this, horizontalScrollBar_, [](ZRSize& s) { s.cx += UISCROLL_HLINE; });
}
void ZRContainer::PageLeft() {
    ScrollWith(*this, horizontalScrollBar_,
               [&](ZRSize& s) { s.cx -= HorizontalPage(pos_, inset_, verticalScrollBar_); });
}
void ZRContainer::PageRight() {
    ScrollWith(*this, horizontalScrollBar_,
               [&](ZRSize& s) { s.cx += HorizontalPage(pos_, inset_, verticalScrollBar_); });
}
void ZRContainer::HomeLeft() {
    ScrollWith(*this, horizontalScrollBar_, [](ZRSize& s) { s.cx = 0; });
}
void ZRContainer::EndRight() {
    ScrollWith(*this, horizontalScrollBar_, [&](ZRSize& s) { s.cx = GetScrollRange().cx; });
}

// --- keys and wheel -------------------------------------------------------------

void ZRContainer::OnKeyDown(ZREventMsg& e) {
    auto usable = [](const ZRScrollbar* b) { return b && b->IsVisible() && b->IsEnabled(); };
    if (usable(verticalScrollBar_)) {
        switch (static_cast<int>(e.character)) {
            case platform::VK_PRIOR:
                PageUp();
                return;
            case platform::VK_NEXT:
                PageDown();
                return;
            case platform::VK_END:
                EndDown();
                return;
            case platform::VK_HOME:
                HomeUp();
                return;
            case platform::VK_UP:
                LineUp();
                return;
            case platform::VK_DOWN:
                LineDown();
                return;
            default:
                break;
        }
    } else if (usable(horizontalScrollBar_)) {
        switch (static_cast<int>(e.character)) {
            case platform::VK_PRIOR:
                PageLeft();
                return;
            case platform::VK_NEXT:
                PageRight();
                return;
            case platform::VK_END:
                EndRight();
                return;
            case platform::VK_HOME:
                HomeLeft();
                return;
            case platform::VK_UP:
                LineLeft();
                return;
            case platform::VK_DOWN:
                LineRight();
                return;
            default:
                break;
        }
    }
    ZRControl::OnKeyDown(e);
}

void ZRContainer::OnMouseWheel(ZREventMsg& e) {
    auto usable = [](const ZRScrollbar* b) { return b && b->IsVisible() && b->IsEnabled(); };
    if (e.wParam == 0 || e.wParam == 1) {
        const bool down = e.wParam == 1;
        if (usable(verticalScrollBar_)) {
            if (down) {
                LineDown();
            } else {
                LineUp();
            }
            return;
        }
        if (usable(horizontalScrollBar_)) {
            if (down) {
                LineRight();
            } else {
                LineLeft();
            }
            return;
        }
    }
    ZRControl::OnMouseWheel(e);
}

// --- tree bookkeeping -----------------------------------------------------------

void ZRContainer::SetManager(ZRPaintManager* manager) {
    for (ZRControl* c : items_) c->SetManager(manager);
    if (verticalScrollBar_) verticalScrollBar_->SetManager(manager);
    if (horizontalScrollBar_) horizontalScrollBar_->SetManager(manager);
    ZRControl::SetManager(manager);
}

void ZRContainer::SetParent(ZRControl* parent) {
    for (ZRControl* c : items_) c->SetParent(this);
    if (verticalScrollBar_) verticalScrollBar_->SetParent(this);
    if (horizontalScrollBar_) horizontalScrollBar_->SetParent(this);
    ZRControl::SetParent(parent);
}

void ZRContainer::Init() {
    // By index: a child's Init may add or remove siblings.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ZRControl* c = items_[i];
        c->Init();
    }
}

void ZRContainer::SetVisible(bool visible) {
    ZRControl::SetVisible(visible);
    // Passes the new effective visibility down; the container's own
    // internal flag stays what its parent made it.
    SetInternVisible(IsInternVisible());
}

void ZRContainer::SetInternVisible(bool visible) {
    ZRControl::SetInternVisible(visible);
    const bool effective = visible_ && internVisible_;
    for (ZRControl* c : items_) c->SetInternVisible(effective);
}

// --- attributes -----------------------------------------------------------------

void ZRContainer::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"inset") {
        int n[4];
        ParseNumberList(value, n, 4);
        SetInset({n[0], n[1], n[2], n[3]});
    } else if (name == L"layouttype") {
        if (value.find(L"horizontal") != std::wstring::npos) {
            SetLayoutType(UILAYOUT_HORIZONTAL);
        } else if (value.find(L"vertical") != std::wstring::npos) {
            SetLayoutType(UILAYOUT_VERTICAL);
        }
    } else if (name == L"vscrollbar") {
        vScrollBarStyle_ = value;
        const std::wstring list =
            manager_ ? manager_->GetDefaultAttributeList(value) : std::wstring();
        EnableScrollBar(!list.empty(), horizontalScrollBar_ != nullptr);
    } else if (name == L"hscrollbar") {
        hScrollBarStyle_ = value;
        const std::wstring list =
            manager_ ? manager_->GetDefaultAttributeList(value) : std::wstring();
        EnableScrollBar(verticalScrollBar_ != nullptr, !list.empty());
    } else if (name == L"vscrollbarstyle") {
        EnableScrollBar(true, horizontalScrollBar_ != nullptr);
        verticalScrollBar_->ApplyAttributeList(value);
    } else if (name == L"hscrollbarstyle") {
        EnableScrollBar(verticalScrollBar_ != nullptr, true);
        horizontalScrollBar_->ApplyAttributeList(value);
    } else if (name == L"autodestroy") {
        SetAutoDestroy(value == L"true");
    } else if (name == L"childpadding") {
        SetChildPadding(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"alwayshowvscroll") {
        alwaysShowVScroll_ = value == L"true";
    } else {
        ZRControl::SetAttribute(name, value);
    }
}

// --- layout -------------------------------------------------------------------

bool ZRContainer::IsFloating(const ZRControl* child) {
    return child->IsFloat() || child->IsRelFloat() || child->IsAbsFloat();
}

ZRRect ZRContainer::InnerRect() const {
    ZRRect inner{pos_.left + inset_.left, pos_.top + inset_.top, pos_.right - inset_.right,
                 pos_.bottom - inset_.bottom};
    if (IsBarShown(verticalScrollBar_)) inner.right -= verticalScrollBar_->GetFixedWidth();
    if (IsBarShown(horizontalScrollBar_)) inner.bottom -= horizontalScrollBar_->GetFixedHeight();
    return inner;
}

ZRRect ZRContainer::BeginLayout(const ZRRect& pos) {
    ZRControl::SetPos(pos);
    return InnerRect();
}

void ZRContainer::SetPos(const ZRRect& pos) {
    const ZRRect inner = BeginLayout(pos);
    if (items_.empty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    switch (layoutType_) {
        case UILAYOUT_HORIZONTAL:
            LayoutHorizontal(inner);
            break;
        case UILAYOUT_VERTICAL:
            LayoutVertical(inner);
            break;
        default:
            LayoutOverlay(inner);
            break;
    }
}

void ZRContainer::LayoutOverlay(const ZRRect& inner) {
    const ZRSize available{inner.Width(), inner.Height()};
    ZRSize area = available;
    int originX = inner.left, originY = inner.top;
    if (IsBarShown(horizontalScrollBar_)) {
        area.cx += horizontalScrollBar_->GetScrollRange();
        originX -= horizontalScrollBar_->GetScrollPos();
    }
    if (IsBarShown(verticalScrollBar_)) {
        area.cy += verticalScrollBar_->GetScrollRange();
        originY -= verticalScrollBar_->GetScrollPos();
    }
    int widest = 0, tallest = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ZRControl* c = items_[i];
        if (!c->IsVisible()) continue;
        if (IsFloating(c)) {
            SetFloatPos(c, inner);
            continue;
        }
        const ZRRect p = c->GetPadding();
        ZRSize sz = c->EstimateSize(available);
        if (sz.cx == 0) sz.cx = area.cx - p.left - p.right;
        if (sz.cy == 0) sz.cy = area.cy - p.top - p.bottom;
        int x = originX, y = originY;
        if (c->GetFloatFormat() & UIFLOAT_CENTER) x += (available.cx - sz.cx) / 2;
        if (c->GetFloatFormat() & UIFLOAT_VCENTER) y += (available.cy - sz.cy) / 2;
        c->SetPos({x + p.left, y + p.top, x + p.left + sz.cx, y + p.top + sz.cy});
        widest = std::max(widest, sz.cx);
        tallest = std::max(tallest, sz.cy);
    }
    ProcessScrollBar(inner, widest, tallest);
}

void ZRContainer::LayoutHorizontal(const ZRRect& inner) {
    LayoutLine(inner, {.vertical = false,
                       .floatReference = inner,
                       .verticalBarMovesOrigin = false,
                       .offerSpaceLessPadding = false});
}

void ZRContainer::LayoutVertical(const ZRRect& inner) {
    LayoutLine(inner, {.vertical = true,
                       .floatReference = pos_,
                       .verticalBarMovesOrigin = true,
                       .offerSpaceLessPadding = true});
}

void ZRContainer::LayoutLine(const ZRRect& inner, const LineSettings& line) {
    const LineAxis axis{line.vertical};
    // Both lines widen the space by the horizontal bar's range; neither
    // lengthens it by the vertical bar's.
    ZRSize available{inner.Width(), inner.Height()};
    if (IsBarShown(horizontalScrollBar_)) available.cx += horizontalScrollBar_->GetScrollRange();

    int adjustable = 0, fixed = 0, estimated = 0, neededCross = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ZRControl* c = items_[i];
        if (!c->IsVisible() || IsFloating(c)) continue;
        ZRSize sz = c->EstimateSize(available);
        if (axis.Main(sz) == 0) {
            ++adjustable;
        } else {
            axis.ClampMain(c, axis.Main(sz));
        }
        neededCross = std::max(neededCross, axis.Cross(sz));
        fixed += axis.Main(sz) + axis.MainPadding(c->GetPadding());
        ++estimated;
    }
    const int gaps = std::max(estimated - 1, 0) * childPadding_;
    fixed += gaps;
    const int expand =
        adjustable > 0 ? std::max(0, (axis.Main(available) - fixed) / adjustable) : 0;

    int remaining = axis.Main(available);
    int fixedRemaining = fixed;
    int x = inner.left, y = inner.top;
    if (IsBarShown(horizontalScrollBar_)) x -= horizontalScrollBar_->GetScrollPos();
    if (line.verticalBarMovesOrigin && IsBarShown(verticalScrollBar_)) {
        y -= verticalScrollBar_->GetScrollPos();
    }
    int& along = line.vertical ? y : x;
    int neededMain = 0, adjusted = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ZRControl* c = items_[i];
        if (!c->IsVisible()) continue;
        if (IsFloating(c)) {
            SetFloatPos(c, line.floatReference);
            continue;
        }
        const ZRRect p = c->GetPadding();
        const int mainPadding = axis.MainPadding(p);
        ZRSize offered = available;
        axis.Main(offered) = line.offerSpaceLessPadding ? remaining - mainPadding : remaining;
        ZRSize sz = c->EstimateSize(offered);
        remaining -= mainPadding;
        int& main = axis.Main(sz);
        if (main == 0) {
            fixedRemaining -= mainPadding;
            ++adjusted;
            main = adjusted == adjustable ? std::max(0, remaining - fixedRemaining) : expand;
            axis.ClampMain(c, main);
        } else {
            // The fixed sum holds the clamped size; take off the same.
            axis.ClampMain(c, main);
            fixedRemaining -= main + mainPadding;
        }
        int& cross = axis.Cross(sz);
        if (cross == 0) cross = axis.Cross(available) - axis.CrossPadding(p);
        if (cross < 0) cross = 0;
        axis.ClampCross(c, cross);
        c->SetPos({x + p.left, y + p.top, x + p.left + sz.cx, y + p.top + sz.cy});
        along += main + mainPadding + childPadding_;
        neededMain += main + mainPadding;
        remaining -= main + childPadding_;
        fixedRemaining -= childPadding_;
    }
    ZRSize required;
    axis.Main(required) = neededMain + gaps;
    axis.Cross(required) = neededCross;
    ProcessScrollBar(inner, required.cx, required.cy);
}

void ZRContainer::SetFloatPos(ZRControl* child, const ZRRect& reference) {
    if (!child || !child->IsVisible()) return;
    const ZRRect p = child->GetPadding();
    const ZRSize xy = child->GetFixedXY();
    const int w = child->GetFixedWidth();
    const int h = child->GetFixedHeight();
    ZRRect r;
    if (child->IsFloat()) {
        r.left = reference.left + xy.cx;
        r.top = reference.top + xy.cy;
        r.right = w ? r.left + w : reference.right + xy.cx;
        r.bottom = h ? r.top + h : reference.bottom + xy.cy;
    } else if (child->IsRelFloat()) {
        r.left = reference.left + xy.cx;
        r.top = reference.top + xy.cy;
        r.right = w ? r.left + w : reference.right;
        r.bottom = h ? r.top + h : reference.bottom;
    } else if (child->IsAbsFloat()) {
        r.left = xy.cx;
        r.top = xy.cy;
        r.right = w ? xy.cx + w : reference.right;
        r.bottom = h ? xy.cy + h : reference.bottom;
    } else {
        return;
    }
    child->SetPos({r.left + p.left, r.top + p.top, r.right - p.right, r.bottom - p.bottom});
}

void ZRContainer::ProcessScrollBar(const ZRRect& inner, int requiredWidth, int requiredHeight) {
    // The bars' own visibility changes mark this container; the pass below
    // lays it out anyway.
    const bool wasMarked = needsUpdate_;
    bool changed = false;
    if (ZRScrollbar* bar = verticalScrollBar_) {
        if (requiredHeight > inner.Height()) {
            const int range = requiredHeight - inner.Height();
            if (bar->IsVisible()) {
                const int old = bar->GetScrollPos();
                bar->SetScrollRange(range);
                if (bar->GetScrollPos() != old) changed = true;
            } else {
                bar->SetVisible(true);
                bar->SetEnabled(true);
                bar->SetScrollRange(range);
                bar->SetScrollPos(0);
                changed = true;
            }
        } else if (bar->GetScrollRange() != 0) {
            if (!alwaysShowVScroll_) {
                bar->SetVisible(false);
                bar->SetEnabled(false);
            }
            bar->SetScrollPos(0);
            bar->SetScrollRange(0);
            changed = true;
        }
        bar->SetPos({inner.right, inner.top, inner.right + bar->GetFixedWidth(), inner.bottom});
    }
    if (ZRScrollbar* bar = horizontalScrollBar_) {
        if (requiredWidth > inner.Width()) {
            const int range = requiredWidth - inner.Width();
            if (bar->IsVisible()) {
                const int old = bar->GetScrollPos();
                bar->SetScrollRange(range);
                if (bar->GetScrollPos() != old) changed = true;
            } else {
                bar->SetVisible(true);
                bar->SetScrollRange(range);
                bar->SetScrollPos(0);
                changed = true;
            }
            bar->SetPos(
                {inner.left, inner.bottom, inner.right, inner.bottom + bar->GetFixedHeight()});
        } else if (bar->IsVisible()) {
            bar->SetVisible(false);
            bar->SetScrollPos(0);
            bar->SetScrollRange(0);
            changed = true;
        }
    }
    if (!wasMarked) needsUpdate_ = false;
    if (changed && scrollRelayoutDepth_ < kMaxScrollRelayouts) {
        ++scrollRelayoutDepth_;
        SetPos(pos_);
        --scrollRelayoutDepth_;
    }
}

// --- painting -------------------------------------------------------------------

void ZRContainer::DoPaint(platform::DeviceContext& dc, const ZRRect& update) {
    if (!IsVisible()) return;
    const ZRRect visiblePart = platform::IntersectRects(update, pos_);
    if (visiblePart.IsEmpty()) return;
    platform::ZRRenderClip outerClip;
    platform::GenerateClip(dc, visiblePart, outerClip);
    ZRControl::DoPaint(dc, update);

    if (!items_.empty()) {
        const ZRRect inner = InnerRect();
        const ZRRect paintArea = platform::IntersectRects(update, inner);
        // By index: a child may remove itself or siblings while it paints;
        // the few topmost ones are checked before they paint.
        std::vector<ZRControl*> topmost;
        if (!paintArea.IsEmpty()) {
            platform::ZRRenderClip innerClip;
            platform::GenerateClip(dc, paintArea, innerClip);
            auto paint = [&](ZRControl* c) {
                if (platform::IntersectRects(update, c->GetPos()).IsEmpty()) return;
                if (IsFloating(c)) {
                    if (platform::IntersectRects(pos_, c->GetPos()).IsEmpty()) return;
                    platform::RestoreClip(innerClip);
                    c->DoPaint(dc, update);
                    platform::GenerateClip(dc, paintArea, innerClip);
                } else {
                    if (platform::IntersectRects(paintArea, c->GetPos()).IsEmpty()) return;
                    c->DoPaint(dc, update);
                }
            };
            for (std::size_t i = 0; i < items_.size(); ++i) {
                ZRControl* c = items_[i];
                if (!c->IsVisible()) continue;
                if (c->GetFloatFormat() & UIFLOAT_TOPMOST) {
                    topmost.push_back(c);
                    continue;
                }
                paint(c);
            }
            for (ZRControl* c : topmost) {
                if (GetItemIndex(c) >= 0 && c->IsVisible()) paint(c);
            }
            platform::RestoreClip(innerClip);
        } else {
            auto paint = [&](ZRControl* c) {
                if (platform::IntersectRects(update, c->GetPos()).IsEmpty()) return;
                if (platform::IntersectRects(pos_, c->GetPos()).IsEmpty()) return;
                c->DoPaint(dc, update);
            };
            for (std::size_t i = 0; i < items_.size(); ++i) {
                ZRControl* c = items_[i];
                if (!c->IsVisible() || !IsFloating(c)) continue;
                if (c->GetFloatFormat() & UIFLOAT_TOPMOST) {
                    topmost.push_back(c);
                    continue;
                }
                paint(c);
            }
            for (ZRControl* c : topmost) {
                if (GetItemIndex(c) >= 0 && c->IsVisible()) paint(c);
            }
        }
    }

    // The bars lie outside the inner rectangle: they paint under the
    // container's own clip, over the children.
    for (ZRScrollbar* bar : {verticalScrollBar_, horizontalScrollBar_}) {
        if (bar && bar->IsVisible() && !platform::IntersectRects(update, bar->GetPos()).IsEmpty()) {
            bar->DoPaint(dc, update);
        }
    }
    platform::RestoreClip(outerClip);
}

// --- searching ------------------------------------------------------------------

ZRControl* ZRContainer::FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    const ZRPoint* pt = (flags & UIFIND_HITTEST) ? static_cast<const ZRPoint*>(data) : nullptr;
    if ((flags & UIFIND_HITTEST) && (!pt || !pos_.Contains(*pt))) return nullptr;

    for (ZRScrollbar* bar : {verticalScrollBar_, horizontalScrollBar_}) {
        if (!bar) continue;
        if (ZRControl* r = bar->FindControl(proc, data, flags)) return r;
    }
    if (flags & UIFIND_ME_FIRST) {
        if (ZRControl* r = ZRControl::FindControl(proc, data, flags)) return r;
    }
    const ZRRect insetRect{pos_.left + inset_.left, pos_.top + inset_.top,
                           pos_.right - inset_.right, pos_.bottom - inset_.bottom};
    if (!pt || insetRect.Contains(*pt)) {
        if (flags & UIFIND_TOP_FIRST) {
            for (std::size_t i = items_.size(); i-- > 0;) {
                if (i >= items_.size()) continue;
                if (ZRControl* r = items_[i]->FindControl(proc, data, flags)) return r;
            }
        } else {
            for (std::size_t i = 0; i < items_.size(); ++i) {
                if (ZRControl* r = items_[i]->FindControl(proc, data, flags)) return r;
            }
        }
    }
    // With the self-first flag the container's own test has run already.
    if (flags & UIFIND_ME_FIRST) return nullptr;
    return ZRControl::FindControl(proc, data, flags);
}

}  // namespace Korvane
