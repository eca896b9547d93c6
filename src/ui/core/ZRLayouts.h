// The three layout containers: children top to bottom, left to right, or in
// fixed cells of a grid.
#pragma once

#include "ui/core/ZRContainer.h"

namespace Korvane {

// Children in a column; zero heights share the height that is left.
class ZRVerticalLayout : public ZRContainer {
public:
    ZRVerticalLayout();
    ~ZRVerticalLayout() override;
    void SetPos(const ZRRect& pos) override;
};

// Children in a row; zero widths share the width that is left.
class ZRHorizontalLayout : public ZRContainer {
public:
    ZRHorizontalLayout();
    ~ZRHorizontalLayout() override;
    void SetPos(const ZRRect& pos) override;
};

// Children in cells of a fixed size ("gridwidth", "gridheight"), or of the
// inner size divided by "column" and "row"; a new row after every "column"
// children.
class ZRGridLayout : public ZRContainer {
public:
    ZRGridLayout();
    ~ZRGridLayout() override;
    void SetPos(const ZRRect& pos) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

    int GetCellWidth() const { return cellWidth_; }
    void SetCellWidth(int width) { cellWidth_ = width; }
    int GetCellHeight() const { return cellHeight_; }
    void SetCellHeight(int height) { cellHeight_ = height; }
    int GetRows() const { return rows_; }
    void SetRows(int rows) { rows_ = rows; }
    int GetColumns() const { return columns_; }
    void SetColumns(int columns) { columns_ = columns; }

protected:
    int cellHeight_ = 0;
    int cellWidth_ = 0;
    int rows_ = 0;
    int columns_ = 0;
};

}  // namespace Korvane
