#include "database/RowReading.h"

#include <limits>

namespace Korvane::dbrow {

std::int64_t ParseInt64(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    constexpr std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
        if (value > limit + 1) value = limit + 1;
    }
    if (negative) {
        return value > limit ? std::numeric_limits<std::int64_t>::min()
                             : -static_cast<std::int64_t>(value);
    }
    return value > limit ? std::numeric_limits<std::int64_t>::max()
                         : static_cast<std::int64_t>(value);
}

std::int32_t ParseInt32(const std::wstring& text) {
    const std::int64_t value = ParseInt64(text);
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

void Text(const MCSqlite3Query& q, std::size_t row, const wchar_t* column, std::wstring& field) {
    q.FieldValueByName(column, row, field);
}

void Int32(const MCSqlite3Query& q, std::size_t row, const wchar_t* column, std::int32_t& field) {
    std::wstring value;
    if (q.FieldValueByName(column, row, value)) field = ParseInt32(value);
}

void Int64(const MCSqlite3Query& q, std::size_t row, const wchar_t* column, std::int64_t& field) {
    std::wstring value;
    if (q.FieldValueByName(column, row, value)) field = ParseInt64(value);
}

void Flag(const MCSqlite3Query& q, std::size_t row, const wchar_t* column, bool& field) {
    std::wstring value;
    if (q.FieldValueByName(column, row, value)) field = ParseInt64(value) != 0;
}

std::wstring StateText(const MCSqlite3Query& q, std::size_t row) {
    std::wstring value;
    q.FieldValueByName(L"StoryState", row, value);
    return ParseInt64(value) == 0 ? L"已完结" : L"连载中";
}

void BookRecord(const MCSqlite3Query& q, std::size_t row, MCBookRecord& book) {
    Text(q, row, L"ID", book.ID);
    Text(q, row, L"SiteID", book.SiteID);
    Text(q, row, L"SiteName", book.SiteName);
    Text(q, row, L"StoryID", book.StoryID);
    Text(q, row, L"StoryVolumnURLFromHome", book.StoryVolumnURLFromHome);
    Text(q, row, L"StoryName", book.StoryName);
    Text(q, row, L"StoryAuthor", book.StoryAuthor);
    Text(q, row, L"StoryIntro", book.StoryIntro);
    Text(q, row, L"StoryPic", book.StoryPic);
    Text(q, row, L"StoryLastInfo", book.StoryLastInfo);
    Text(q, row, L"StoryClass", book.StoryClass);
    Int32(q, row, L"StoryState", book.StoryState);
    Flag(q, row, L"HaveUpdate", book.HaveUpdate);
    Int32(q, row, L"DownState", book.DownState);
    Flag(q, row, L"InShelf", book.InShelf);
    Flag(q, row, L"InHistory", book.InHistory);
    Int64(q, row, L"UpdateTime", book.UpdateTime);
    Int64(q, row, L"ReadTime", book.ReadTime);
    Int64(q, row, L"AddShelfTime", book.AddShelfTime);
    Text(q, row, L"StoryCategory", book.StoryCategory);
    Text(q, row, L"ReadChapterID", book.ReadChapterID);
    Text(q, row, L"ReadChapterName", book.ReadChapterName);
    Int32(q, row, L"VScrollBarPos", book.VScrollBarPos);
}

}  // namespace Korvane::dbrow
