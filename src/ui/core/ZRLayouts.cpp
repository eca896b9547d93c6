#include "ui/core/ZRLayouts.h"

#include "ui/controls/ZRScrollBar.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

ZRVerticalLayout::ZRVerticalLayout() = default;
ZRVerticalLayout::~ZRVerticalLayout() = default;

void ZRVerticalLayout::SetPos(const ZRRect& pos) {
    const ZRRect inner = BeginLayout(pos);
    if (items_.empty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    LayoutVertical(inner);
}

ZRHorizontalLayout::ZRHorizontalLayout() = default;
ZRHorizontalLayout::~ZRHorizontalLayout() = default;

void ZRHorizontalLayout::SetPos(const ZRRect& pos) {
    const ZRRect inner = BeginLayout(pos);
    if (items_.empty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    LayoutHorizontal(inner);
}

ZRGridLayout::ZRGridLayout() = default;
ZRGridLayout::~ZRGridLayout() = default;

void ZRGridLayout::SetPos(const ZRRect& pos) {
    const ZRRect inner = BeginLayout(pos);
    if (items_.empty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    int cellWidth = cellWidth_;
    if (cellWidth == 0 && columns_ != 0) cellWidth = inner.Width() / columns_;
    int cellHeight = cellHeight_;
    if (cellHeight == 0 && rows_ != 0) cellHeight = inner.Height() / rows_;

    int rowStart = inner.left, y = inner.top;
    if (IsBarShown(horizontalScrollBar_)) rowStart -= horizontalScrollBar_->GetScrollPos();
    if (IsBarShown(verticalScrollBar_)) y -= verticalScrollBar_->GetScrollPos();
    int x = rowStart;
    int placed = 0, rowsUsed = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ZRControl* c = items_[i];
        if (!c->IsVisible()) continue;
        if (IsFloating(c)) {
            SetFloatPos(c, inner);
            continue;
        }
        if (placed == 0) {
            rowsUsed = 1;
        } else if (columns_ != 0 && placed % columns_ == 0) {
            x = rowStart;
            y += cellHeight;
            ++rowsUsed;
        }
        c->SetPos({x, y, x + cellWidth, y + cellHeight});
        x += cellWidth;
        ++placed;
    }
    const int requiredWidth = placed < columns_ ? cellWidth * placed : columns_ * cellWidth;
    ProcessScrollBar(inner, requiredWidth, rowsUsed * cellHeight);
}

void ZRGridLayout::SetAttribute(const std::wstring& name, const std::wstring& value) {
    const int n = static_cast<int>(ParseDecimalPrefix(value));
    if (name == L"gridwidth") {
        cellWidth_ = n;
    } else if (name == L"gridheight") {
        cellHeight_ = n;
    } else if (name == L"column") {
        columns_ = n;
    } else if (name == L"row") {
        rows_ = n;
    } else {
        ZRContainer::SetAttribute(name, value);
    }
}

}  // namespace Korvane
