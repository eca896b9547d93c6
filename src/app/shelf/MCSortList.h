// The category list of the category manager (layout tag "SortList"): one
// selectable row per category with its number of shelf books, highest
// CategoryIndex first. The rows are options of one group, so at most one is
// selected; the dialog reads the selected row.
#pragma once

#include <cstdint>
#include <string>

#include "app/shelf/MCShelfIds.h"
#include "database/MCBookRecords.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRLayouts.h"

namespace Korvane {

class MCSortListItem : public ZROption {
public:
    static constexpr int kClassId = UICLASS_SORTLISTITEM;
    // The option group of the rows.
    static constexpr int kGroup = 109;

    MCSortListItem(const MCCategoryRecord& category, std::int32_t bookCount);

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override;
    void Selected(bool selected) override;
    void PaintText(platform::DeviceContext& dc) override;

    const MCCategoryRecord& Category() const { return category_; }
    std::int32_t GetBookCount() const { return bookCount_; }
    // The colour of the name and the count: white on the selection image.
    std::uint32_t GetLabelColor() const { return labelColor_; }

private:
    MCCategoryRecord category_;
    std::int32_t bookCount_ = 0;
    std::uint32_t labelColor_ = 0xFF555555;
};

class MCSortList : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_SORTLIST;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override;

    // Every row anew from the database; afterwards no row is selected.
    void Reload();
    void AddRow(const MCCategoryRecord& category, std::int32_t bookCount);

    MCSortListItem* GetRow(int index) const;
    // The selected row and its position from the top; null and -1 when none.
    MCSortListItem* GetSelectedRow(int* index = nullptr) const;
    void SelectRow(int index);
};

}  // namespace Korvane
