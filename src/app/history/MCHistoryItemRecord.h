// The data of one row of the reading-history list, handed by value.
#pragma once

#include <cstdint>
#include <string>

#include "database/MCBookRecords.h"

namespace Korvane {

struct MCHistoryItemRecord {
    std::wstring ID;  // the book's record identifier
    std::wstring SiteID;
    std::wstring StoryID;
    std::wstring SiteName;
    std::wstring StoryName;
    std::wstring StoryAuthor;
    std::wstring StateText;  // "已完结" or "连载中"
    std::wstring ReadChapterName;
    std::int32_t Reserved1 = 0;
    std::wstring ReadTime;  // seconds since 1970, decimal
    std::int32_t Reserved2 = 0;
};

MCHistoryItemRecord MakeHistoryItemRecord(const MCHistoryBookRecord& book);

// The time cell of a row: the local date, a line break, then a blank and the
// time ("2026-12-13\r\n 08:30:00"). Empty for an empty text; a text with a
// blank is shown as it stands, split at the blank; a count that no local time
// holds shows as the count itself.
std::wstring FormatHistoryReadTime(const std::wstring& readTime);

}  // namespace Korvane
