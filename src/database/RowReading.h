// Reading query rows into records: every value is looked up by its column
// name; a column the result lacks leaves the field as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/MCBookRecords.h"
#include "database/MCSqlite.h"

namespace Korvane::dbrow {

// Decimal parse of a leading integer (blanks, sign, digits), 0 for empty or
// non-numeric text; values beyond the type's range are clamped.
std::int64_t ParseInt64(const std::wstring& text);
std::int32_t ParseInt32(const std::wstring& text);

void Text(const MCSqlite3Query& q, std::size_t row, const wchar_t* column, std::wstring& field);
void Int32(const MCSqlite3Query& q, std::size_t row, const wchar_t* column, std::int32_t& field);
void Int64(const MCSqlite3Query& q, std::size_t row, const wchar_t* column, std::int64_t& field);
void Flag(const MCSqlite3Query& q, std::size_t row, const wchar_t* column, bool& field);

// "已完结" when StoryState parses to 0, otherwise "连载中".
std::wstring StateText(const MCSqlite3Query& q, std::size_t row);

// Every column of a Book row (or of a SyncBook snapshot, except its ID).
void BookRecord(const MCSqlite3Query& q, std::size_t row, MCBookRecord& book);

// The columns a shelf or history list shows of every book: ids, site and
// story names, author, last chapter and the state text.
template <typename Listed>
void ListedBook(const MCSqlite3Query& q, std::size_t row, Listed& book) {
    Text(q, row, L"ID", book.ID);
    Text(q, row, L"SiteID", book.SiteID);
    Text(q, row, L"StoryID", book.StoryID);
    Text(q, row, L"SiteName", book.SiteName);
    Text(q, row, L"StoryName", book.StoryName);
    Text(q, row, L"StoryAuthor", book.StoryAuthor);
    Text(q, row, L"StoryLastInfo", book.StoryLastInfo);
    book.StateText = StateText(q, row);
}

// Appends one record per row of the query, each read by readRow(query, row,
// record) into a default-constructed record.
template <typename Record, typename ReadRow>
void AppendRows(const MCSqlite3Query& q, std::vector<Record>& out, ReadRow readRow) {
    out.reserve(out.size() + q.RowCount());
    for (std::size_t row = 0; row < q.RowCount(); ++row) {
        Record record;
        readRow(q, row, record);
        out.push_back(std::move(record));
    }
}

}  // namespace Korvane::dbrow
