// The rules of the bookshelf grid that need no window: which books a
// category and a filter text show, the four orders, and the grid's cells.
#pragma once

#include <string>

#include "database/MCBookRecords.h"
#include "platform/gui/Geometry.h"

namespace Korvane {

// The four orders of the shelf, in the order of the sort options.
enum MCShelfSort : int {
    kSortByRead = 0,    // "最近阅读": most recently read first
    kSortByAdded = 1,   // "最新加入": most recently added first
    kSortByAuthor = 2,  // "按作者": author, descending by UTF-16 units
    kSortByName = 3,    // "按书名": name, descending by UTF-16 units
};

// The integer value of the leading decimal digits of a text; 0 when it has
// none (or they do not fit in 64 bits).
long long LeadingNumber(const std::wstring& text);

// Compares two texts by their UTF-16 units, as the stored texts order:
// negative, 0 or positive.
int CompareUtf16Units(const std::wstring& a, const std::wstring& b);

// True when book `a` goes before `b` in that order; never for an unknown
// kind (so a stable sort keeps the order).
bool ShelfSortsBefore(int kind, const MCShelfBookRecord& a, const MCShelfBookRecord& b);

// Whether a book belongs to the category: an empty category and "全部"
// hold every book, else the names are equal (case-sensitive).
bool InShelfCategory(const MCShelfBookRecord& book, const std::wstring& category);

// Whether a book passes the filter (already trimmed): an empty filter
// passes every book, else it occurs in the name or the author ignoring case.
bool PassesShelfFilter(const MCShelfBookRecord& book, const std::wstring& filter);
// The same test of a title and an author, for the reading history's rows.
bool TitleOrAuthorPasses(const std::wstring& title, const std::wstring& author,
                         const std::wstring& filter);

// The cover file of a book ("cover.jpg" in its folder), without creating
// the folder; empty when no download folder is known.
std::wstring CoverFileOf(const std::wstring& siteId, const std::wstring& storyId);

// " \r\t\n" trimmed from both ends.
std::wstring TrimShelfText(std::wstring text);

// The grid's geometry: cells of 127 x 169 pixels, the first column 31
// pixels in, the cover 107 x 145 at the cell's bottom.
struct MCShelfGrid {
    static constexpr int kCellWidth = 127;
    static constexpr int kCellHeight = 169;
    static constexpr int kFirstLeft = 31;
    static constexpr int kItemWidth = 107;
    static constexpr int kItemHeight = 145;
    static constexpr int kFirstBottom = 159;
    static constexpr int kSideRoom = 42;

    // Columns for a content width: at least one at any width.
    static int Columns(int contentWidth);
    // Rows for n items.
    static int Rows(int items, int contentWidth);
    // The rectangle of the item in cell `index` (row by row) of a content
    // area whose top-left is (left, top), scrolled by scrollY.
    static platform::Rect Cell(int index, int columns, int left, int top, int scrollY);
};

}  // namespace Korvane
