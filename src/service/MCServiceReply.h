// Reading the service's JSON replies.
//
// A reply body (after content decoding) is UTF-8 JSON. Texts are read as the
// programs have always seen them, through the ANSI code page: a character
// that code page cannot hold reads as "_". Missing members, nulls and
// members of another JSON type than expected read as empty text, 0 or false;
// nothing here throws.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/MCBookRecords.h"
#include "service/MCJsonBody.h"

namespace Korvane {

// What one reply may hold. Each parsed value costs a few hundred bytes, so a
// body of small values would take many times its size to parse: a bookshelf
// of 5,000 books is about 100,000 elements, a history list less. A reply
// past a bound is refused before it is parsed.
inline constexpr std::size_t kMaxReplyBytes = 32u << 20;
// Containers, and the values after the first in each (the brackets and
// commas outside texts and comments: those the parser reads).
inline constexpr std::size_t kMaxReplyElements = 500000;
// Containers inside one another. A list entry that holds more reads as
// null, and the readers leave it out with the entries that are no objects;
// more outside every list refuses the reply.
inline constexpr std::size_t kMaxReplyDepth = 64;

// Whether a reply body keeps within kMaxReplyBytes and kMaxReplyElements
// (platform::WithinJsonBounds): every reply of the service is asked before
// it is parsed.
bool WithinReplyBounds(std::string_view body) noexcept;

class MCServiceReply {
public:
    // Parses a reply body; false (and an empty root) when it is not JSON,
    // is past a bound above, or memory runs out while it is parsed. Half a
    // surrogate pair escaped in a text reads as U+FFFD.
    bool Parse(std::string_view body) noexcept;
    bool IsParsed() const { return parsed_; }
    // The member "result" equals "ok" without regard to case.
    bool IsOk() const;
    const Json::Value& Root() const { return root_; }
    // A member of the root object (null when absent or not an object).
    const Json::Value& Member(const char* name) const;

private:
    Json::Value root_;
    bool parsed_ = false;
};

// A member of an object (null when absent or `object` is no object).
const Json::Value& JsonMember(const Json::Value& object, const char* name);
// A text member; empty when missing, null or not a string.
std::wstring JsonText(const Json::Value& object, const char* name);
// An integer member; 0 when missing or not an integer.
std::int32_t JsonInteger(const Json::Value& object, const char* name);
// A flag member; false when missing or not a boolean.
bool JsonFlag(const Json::Value& object, const char* name);
// A decimal-text member as a 64-bit number (leading digits, optional sign;
// 0 when there are none).
std::int64_t JsonDecimalText(const Json::Value& object, const char* name);
// The elements of an array member (none when it is missing or no array).
std::vector<const Json::Value*> JsonElements(const Json::Value& object, const char* name);

// A category of the category download: {"name": outer name, "data":
// {"Guid", "Name", "Index"}}. False when "data" is not an object.
struct MCServiceCategory {
    std::wstring OuterName;
    MCCategoryRecord Category;
};
bool ReadServiceCategory(const Json::Value& element, MCServiceCategory& out);

// A bookshelf entry of the shelf download: {"site_id", "book_id", "data":
// ShelfRecordData}. Fills SiteID, StoryID and, from the data object,
// SiteName, StoryName, StoryAuthor, StoryLastInfo, StoryState, UpdateTime,
// AddShelfTime, ReadTime, StoryClass, HaveUpdate, StoryCategory, ID,
// StoryPic and InShelf = true. False when there is no data object (the
// record then holds the two ids only).
bool ReadShelfEntry(const Json::Value& element, MCBookRecord& book);

// One record of the history download. Fills the members of every form
// (down to "guid") and, when "InShelf" is present (the current form; then
// `currentForm` is set), InShelf, InHistory, UpdateTime, AddShelfTime,
// StoryClass, HaveUpdate, StoryCategory, VScrollBarPos and
// StoryVolumnURLFromHome. StoryState comes from "StoryState" ("已完结" is
// 0), or when that is empty from "book_status" ("2" is 0). False when the
// element is not an object.
bool ReadHistoryRecord(const Json::Value& element, MCBookRecord& book, bool& currentForm);

// The reading settings object of the settings download.
MCReadingSettings ReadReadingSettings(const Json::Value& data);

// The lists below leave out entries that are no objects.
// Hot books: "books" [{"id", "title"}].
struct MCHotBook {
    std::wstring ID;
    std::wstring Title;
};
std::vector<MCHotBook> ReadHotBooks(const MCServiceReply& reply);

// Related books: "data" [{"book_name"}].
std::vector<std::wstring> ReadRelatedBooks(const MCServiceReply& reply);

// One keyword suggestion: "data" [{"book_id", "title", "category"}]; the
// display markup is filled by the main window.
struct MCKeywordSuggestion {
    std::wstring BookID;
    std::wstring BookName;
    std::wstring Category;
    std::wstring Markup;
};
std::vector<MCKeywordSuggestion> ReadKeywordSuggestions(const MCServiceReply& reply);

// The user information: "data" {"reg_day", "online_day", "login_type",
// "username", "avatar" (Base64 of a PNG, or empty)}. False when the reply
// did not parse or "data" has no members.
struct MCServiceUserInfo {
    std::int32_t RegisteredDays = 0;
    std::int32_t OnlineDays = 0;
    std::int32_t LoginType = 0;
    std::wstring UserName;
    std::wstring Avatar;
};
bool ReadUserInfo(const MCServiceReply& reply, MCServiceUserInfo& info);

}  // namespace Korvane
