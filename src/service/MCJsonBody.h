// The JSON request bodies of the service ("data" and "pc_setting"), written
// by our own compact writer exactly as the service reads them:
//  - members in the byte order of their names (upper-case names first),
//    no blanks, one line feed at the end;
//  - every text value is first turned into "\u" escapes of each UTF-16 unit
//    (ASCII included, characters outside the BMP as two escapes); the writer
//    then copies backslashes as they are, so those escapes reach the reader
//    as escapes, and escapes only the double quote and control characters;
//  - decimal texts are JSON strings of the digits, flags JSON booleans,
//    integers JSON numbers.
// For example {"Guid":"\u0061","Index":0,"Name":"\u4e66"} and a line feed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "database/MCBookRecords.h"

namespace Korvane {

class MCJsonBody {
public:
    void SetText(const std::string& name, const std::wstring& value);
    void SetDecimalText(const std::string& name, std::int64_t value);
    void SetFlag(const std::string& name, bool value);
    void SetInteger(const std::string& name, std::int64_t value);

    // The JSON text, ending with a line feed.
    std::string Write() const;
    // The JSON text URL-encoded for a query or form value (the line feed
    // becomes "+").
    std::wstring Encode() const;

private:
    std::map<std::string, std::string> members_;  // name -> written value
};

// The reader's display settings, the texts of table HTMLParam.
struct MCReadingSettings {
    std::wstring ColorType;           // "colortype"
    std::wstring FontName;            // "fontname"
    std::wstring FontSize;            // "fontsize"
    std::wstring ScrollPageWaitTime;  // "pagetruntime"
    std::wstring Speed;               // "scrollspeed"
};

// "已完结" for a finished book (StoryState 0), otherwise "连载中".
std::wstring StoryStateText(std::int32_t storyState);

// The record bodies: a category {Guid, Name, Index}; a book of the history
// and shelf (history add); a shelf entry (shelf add); the reading settings.
MCJsonBody MakeCategoryData(const MCCategoryRecord& category);
MCJsonBody MakeHistoryRecordData(const MCBookRecord& book);
MCJsonBody MakeShelfRecordData(const MCBookRecord& book);
MCJsonBody MakeReadingSettingsData(const MCReadingSettings& settings);

}  // namespace Korvane
