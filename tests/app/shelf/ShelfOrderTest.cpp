// The rules of the shelf grid without a window: the four orders, which books
// a category and a filter show, and the grid's columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/shelf/MCShelfOrder.h"

namespace Korvane {
namespace {

MCShelfBookRecord Book(const std::wstring& name, const std::wstring& author,
                       const std::wstring& readTime = L"", const std::wstring& added = L"",
                       const std::wstring& category = L"") {
    MCShelfBookRecord book;
    book.StoryName = name;
    book.StoryAuthor = author;
    book.ReadTime = readTime;
    book.AddShelfTime = added;
    book.StoryCategory = category;
    return book;
}

std::vector<std::wstring> SortedNames(std::vector<MCShelfBookRecord> books, int kind) {
    std::stable_sort(books.begin(), books.end(),
                     [kind](const auto& a, const auto& b) { return ShelfSortsBefore(kind, a, b); });
    std::vector<std::wstring> names;
    for (const auto& book : books) names.push_back(book.StoryName);
    return names;
}

TEST(ShelfOrderTest, EachSortIsStableAndDescending) {
    const std::vector<MCShelfBookRecord> books = {
        Book(L"Alpha", L"Zed", L"100", L"7"), Book(L"Beta", L"Amy", L"900", L"5"),
        Book(L"Gamma", L"Amy", L"100", L"9"), Book(L"Delta", L"Bob", L"x12", L"")};
    struct Case {
        int kind;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        // Equal read times keep their order; a text without leading digits is 0.
        {kSortByRead, {L"Beta", L"Alpha", L"Gamma", L"Delta"}},
        {kSortByAdded, {L"Gamma", L"Alpha", L"Beta", L"Delta"}},
        // Authors and names descend: B before A.
        {kSortByAuthor, {L"Alpha", L"Delta", L"Beta", L"Gamma"}},
        {kSortByName, {L"Gamma", L"Delta", L"Beta", L"Alpha"}},
        {7, {L"Alpha", L"Beta", L"Gamma", L"Delta"}},  // unknown kind: order kept
    };
    for (const Case& c : cases) EXPECT_EQ(SortedNames(books, c.kind), c.expected) << c.kind;
}

TEST(ShelfOrderTest, NamesOrderByUtf16Units) {
    // U+FF21 is one unit above every high surrogate; U+20000 starts with
    // 0xD840, so it sorts below U+FF21 although its code point is larger.
    EXPECT_LT(CompareUtf16Units(L"\U00020000", L"\uFF21"), 0);
    EXPECT_GT(CompareUtf16Units(L"\U00020001", L"\U00020000"), 0);
    EXPECT_LT(CompareUtf16Units(L"ab", L"abc"), 0);
    EXPECT_EQ(CompareUtf16Units(L"书", L"书"), 0);
    EXPECT_EQ(LeadingNumber(L"1700000000abc"), 1700000000LL);
    EXPECT_EQ(LeadingNumber(L"99999999999999999999999"), 0);
}

TEST(ShelfOrderTest, CategoryAndFilterDecideWhatShows) {
    const MCShelfBookRecord book = Book(L"Dou Luo 大陆", L"Tang Jia", L"", L"", L"玄幻");
    struct Case {
        std::wstring category, filter;
        bool shown;
    };
    const Case cases[] = {
        {L"", L"", true},         {L"全部", L"", true},      {L"玄幻", L"", true},
        {L"玄", L"", false},      {L"全部", L"LUO", true},   {L"全部", L"tang", true},
        {L"全部", L"大陆", true}, {L"全部", L"仙侠", false},
    };
    for (const Case& c : cases) {
        const bool shown =
            InShelfCategory(book, c.category) && PassesShelfFilter(book, TrimShelfText(c.filter));
        EXPECT_EQ(shown, c.shown) << c.category << L"/" << c.filter;
    }
    EXPECT_EQ(TrimShelfText(L" \t\r\n "), L"");
    EXPECT_EQ(TrimShelfText(L"\t斗罗 \n"), L"斗罗");
}

TEST(ShelfOrderTest, TheGridHasAColumnAtAnyWidth) {
    struct Case {
        int width, columns;
    };
    for (const Case c :
         {Case{-50, 1}, Case{0, 1}, Case{168, 1}, Case{296, 2}, Case{297, 2}, Case{1000, 7}}) {
        EXPECT_EQ(MCShelfGrid::Columns(c.width), c.columns) << c.width;
    }
    EXPECT_EQ(MCShelfGrid::Rows(0, 1000), 0);
    EXPECT_EQ(MCShelfGrid::Rows(8, 1000), 2);
    // The second row's second cell, scrolled by 20.
    EXPECT_EQ(MCShelfGrid::Cell(8, 7, 10, 100, 20),
              (platform::Rect{10 + 31 + 127, 100 - 20 + 159 + 169 - 145, 10 + 31 + 127 + 107,
                              100 - 20 + 159 + 169}));
}

}  // namespace
}  // namespace Korvane
