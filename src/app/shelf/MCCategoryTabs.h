// The category tab strip above the bookshelf of the main window: "全部"
// first, then every category of the database, one option of a group each.
#pragma once

#include <string>
#include <vector>

#include "database/MCBookRecords.h"

namespace Korvane {

class MCFeatureHost;

// Option group of the category tabs.
inline constexpr int kCategoryTabGroup = 113;
// Name of the leading category tab that shows every book.
inline constexpr const wchar_t* kAllCategories = L"全部";

class MCCategoryTabs {
public:
    explicit MCCategoryTabs(MCFeatureHost& host) : host_(host) {}

    // The strip takes the layout's list scroll bar (once the layout is ready).
    void Prepare();
    // Empties the strip and fills it again from the database: "全部" first,
    // then every category; the tab of that category stays selected, else
    // "全部". Nothing happens without a bookshelf.
    void Rebuild(const std::wstring& current);
    // The first category after "全部" with exactly that name; an empty record
    // when none has it.
    MCCategoryRecord FindCategory(const std::wstring& name) const;
    // The tabs' categories as last built, "全部" first.
    const std::vector<MCCategoryRecord>& Categories() const { return categories_; }

private:
    MCFeatureHost& host_;
    std::vector<MCCategoryRecord> categories_;
};

}  // namespace Korvane
