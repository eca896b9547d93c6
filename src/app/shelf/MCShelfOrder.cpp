#include "app/shelf/MCShelfOrder.h"

#include <limits>

#include "app/shelf/MCShelfIds.h"
#include "base/Strings.h"
#include "database/BookPaths.h"

namespace Korvane {

namespace {

// The first UTF-16 unit of a character (its high surrogate above U+FFFF).
unsigned FirstUnit(wchar_t c) {
    const auto cp = static_cast<unsigned>(c);
    return cp > 0xFFFF ? 0xD800 + ((cp - 0x10000) >> 10) : cp;
}

}  // namespace

int CompareUtf16Units(const std::wstring& a, const std::wstring& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const unsigned ua = FirstUnit(a[i]), ub = FirstUnit(b[i]);
        if (ua != ub) return ua < ub ? -1 : 1;
        // Both above U+FFFF with the same high surrogate: the low ones
        // order as the code points do.
        return static_cast<unsigned>(a[i]) < static_cast<unsigned>(b[i]) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

long long LeadingNumber(const std::wstring& text) {
    long long value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        const int digit = c - L'0';
        if (value > (std::numeric_limits<long long>::max() - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

bool ShelfSortsBefore(int kind, const MCShelfBookRecord& a, const MCShelfBookRecord& b) {
    switch (kind) {
        case kSortByRead:
            return LeadingNumber(a.ReadTime) > LeadingNumber(b.ReadTime);
        case kSortByAdded:
            return LeadingNumber(a.AddShelfTime) > LeadingNumber(b.AddShelfTime);
        // wchar_t holds whole code points here; the order is that of UTF-16
        // units, which differs above U+FFFF from the code-point order.
        case kSortByAuthor:
            return CompareUtf16Units(a.StoryAuthor, b.StoryAuthor) > 0;
        case kSortByName:
            return CompareUtf16Units(a.StoryName, b.StoryName) > 0;
        default:
            return false;
    }
}

bool InShelfCategory(const MCShelfBookRecord& book, const std::wstring& category) {
    return category.empty() || category == kShelfAllCategory || book.StoryCategory == category;
}

bool PassesShelfFilter(const MCShelfBookRecord& book, const std::wstring& filter) {
    return TitleOrAuthorPasses(book.StoryName, book.StoryAuthor, filter);
}

bool TitleOrAuthorPasses(const std::wstring& title, const std::wstring& author,
                         const std::wstring& filter) {
    if (filter.empty()) return true;
    return FindNoCase(title, filter) != kNotFound || FindNoCase(author, filter) != kNotFound;
}

std::wstring CoverFileOf(const std::wstring& siteId, const std::wstring& storyId) {
    const std::wstring folder = BookFolderPath(siteId, storyId);
    return folder.empty() ? folder : folder + L"cover.jpg";
}

std::wstring TrimShelfText(std::wstring text) {
    TrimLeft(text, L" \r\t\n");
    TrimRight(text, L" \r\t\n");
    return text;
}

int MCShelfGrid::Columns(int contentWidth) {
    const int columns = (contentWidth - kSideRoom) / kCellWidth;
    return columns < 1 ? 1 : columns;
}

int MCShelfGrid::Rows(int items, int contentWidth) {
    const int columns = Columns(contentWidth);
    return (items + columns - 1) / columns;
}

platform::Rect MCShelfGrid::Cell(int index, int columns, int left, int top, int scrollY) {
    const int row = index / columns;
    const int column = index % columns;
    const int x = left + kFirstLeft + column * kCellWidth;
    const int bottom = top - scrollY + kFirstBottom + row * kCellHeight;
    return {x, bottom - kItemHeight, x + kItemWidth, bottom};
}

}  // namespace Korvane
