// Reading query rows into records: every value is looked up by its column
// name; a column the result lacks leaves the field as it was.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace Korvane::dbrow
