#include "service/MCServiceReply.h"

#include "base/Strings.h"
#include "platform/core/JsonBounds.h"
#include "platform/core/JsonParse.h"

namespace Korvane {
namespace {

const Json::Value& NullValue() {
    static const Json::Value null;
    return null;
}

// A reply text as the programs read it: through the ANSI code page.
std::wstring ReplyText(const std::string& utf8) {
    return AnsiToWide(WideToAnsi(Utf8StringToWide(utf8)));
}

std::int64_t ParseDecimal(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - L'0');
        if (value > (UINT64_MAX - digit) / 10) break;  // keeps the digits read so far
        value = value * 10 + digit;
    }
    if (value > static_cast<std::uint64_t>(INT64_MAX)) {
        value = static_cast<std::uint64_t>(INT64_MAX);
    }
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

}  // namespace

bool WithinReplyBounds(std::string_view body) noexcept {
    return platform::WithinJsonBounds(body, {kMaxReplyBytes, kMaxReplyElements});
}

bool MCServiceReply::Parse(std::string_view body) noexcept {
    root_ = Json::Value();
    parsed_ = false;
    if (!WithinReplyBounds(body)) return false;
    platform::JsonReadRules rules;
    rules.maxDepth = kMaxReplyDepth;
    rules.leaveOutDeepEntries = true;
    rules.mendLoneSurrogates = true;
    parsed_ = platform::ParseJson(body, &root_, rules);
    return parsed_;
}

bool MCServiceReply::IsOk() const {
    return Lowered(JsonText(root_, "result")) == L"ok";
}

const Json::Value& MCServiceReply::Member(const char* name) const {
    return JsonMember(root_, name);
}

const Json::Value& JsonMember(const Json::Value& object, const char* name) {
    if (!object.isObject()) return NullValue();
    const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
    return found ? *found : NullValue();
}

std::wstring JsonText(const Json::Value& object, const char* name) {
    const Json::Value& v = JsonMember(object, name);
    return v.isString() ? ReplyText(v.asString()) : std::wstring();
}

std::int32_t JsonInteger(const Json::Value& object, const char* name) {
    const Json::Value& v = JsonMember(object, name);
    return v.isInt() ? v.asInt() : 0;
}

bool JsonFlag(const Json::Value& object, const char* name) {
    const Json::Value& v = JsonMember(object, name);
    return v.isBool() && v.asBool();
}

std::int64_t JsonDecimalText(const Json::Value& object, const char* name) {
    return ParseDecimal(JsonText(object, name));
}

std::vector<const Json::Value*> JsonElements(const Json::Value& object, const char* name) {
    std::vector<const Json::Value*> out;
    const Json::Value& v = JsonMember(object, name);
    if (!v.isArray()) return out;
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) out.push_back(&v[i]);
    return out;
}

bool ReadServiceCategory(const Json::Value& element, MCServiceCategory& out) {
    out = MCServiceCategory{};
    out.OuterName = JsonText(element, "name");
    const Json::Value& data = JsonMember(element, "data");
    if (!data.isObject()) return false;
    out.Category.CategoryName = JsonText(data, "Name");
    out.Category.CategoryIndex = JsonInteger(data, "Index");
    out.Category.ID = JsonText(data, "Guid");
    return true;
}

bool ReadShelfEntry(const Json::Value& element, MCBookRecord& book) {
    book = MCBookRecord{};
    book.SiteID = JsonText(element, "site_id");
    book.StoryID = JsonText(element, "book_id");
    const Json::Value& data = JsonMember(element, "data");
    if (!data.isObject()) return false;
    book.SiteName = JsonText(data, "SiteName");
    book.StoryName = JsonText(data, "StoryName");
    book.StoryAuthor = JsonText(data, "StoryAuthor");
    book.StoryLastInfo = JsonText(data, "LastArticleInfo");
    book.StoryState = JsonText(data, "StoryState") == L"已完结" ? 0 : 1;
    book.UpdateTime = JsonDecimalText(data, "UpdateTime");
    book.AddShelfTime = JsonDecimalText(data, "AddTime");
    book.ReadTime = JsonDecimalText(data, "ReadTime");
    book.StoryClass = JsonText(data, "StoryClass");
    book.HaveUpdate = JsonFlag(data, "HaveUpdate");
    book.StoryCategory = JsonText(data, "CategoryName");
    book.ID = JsonText(data, "Guid");
    book.StoryPic = JsonText(data, "StoryCoverPic");
    book.InShelf = true;
    return true;
}

bool ReadHistoryRecord(const Json::Value& element, MCBookRecord& book, bool& currentForm) {
    book = MCBookRecord{};
    currentForm = false;
    if (!element.isObject()) return false;
    book.SiteID = JsonText(element, "siteid");
    book.SiteName = JsonText(element, "from_site");
    book.StoryID = JsonText(element, "bookid");
    book.StoryLastInfo = JsonText(element, "last_chapter_title");
    book.ReadChapterID = JsonText(element, "lastchapterid");
    book.ReadChapterName = JsonText(element, "lastchaptertitle");
    book.ReadTime = JsonDecimalText(element, "readtime");
    book.StoryName = JsonText(element, "book_name");
    book.StoryAuthor = JsonText(element, "author");
    book.StoryPic = JsonText(element, "cover_img");
    book.StoryIntro = JsonText(element, "desc");
    const std::wstring state = JsonText(element, "StoryState");
    if (!state.empty()) {
        book.StoryState = state == L"已完结" ? 0 : 1;
    } else {
        book.StoryState = JsonText(element, "book_status") == L"2" ? 0 : 1;
    }
    book.ID = JsonText(element, "guid");
    if (JsonMember(element, "InShelf").isNull()) return true;
    currentForm = true;
    book.InShelf = JsonFlag(element, "InShelf");
    book.InHistory = JsonFlag(element, "InHistory");
    book.UpdateTime = JsonDecimalText(element, "UpdateTime");
    book.AddShelfTime = JsonDecimalText(element, "AddShelfTime");
    book.StoryClass = JsonText(element, "StoryClass");
    book.HaveUpdate = JsonFlag(element, "HaveUpdate");
    book.StoryCategory = JsonText(element, "CategoryName");
    book.VScrollBarPos = static_cast<std::int32_t>(JsonDecimalText(element, "VScrollBarPos"));
    book.StoryVolumnURLFromHome = JsonText(element, "StoryVolumnURLFromHome");
    return true;
}

MCReadingSettings ReadReadingSettings(const Json::Value& data) {
    MCReadingSettings s;
    s.ColorType = JsonText(data, "colortype");
    s.FontName = JsonText(data, "fontname");
    s.FontSize = JsonText(data, "fontsize");
    s.ScrollPageWaitTime = JsonText(data, "pagetruntime");
    s.Speed = JsonText(data, "scrollspeed");
    return s;
}

std::vector<MCHotBook> ReadHotBooks(const MCServiceReply& reply) {
    std::vector<MCHotBook> out;
    for (const Json::Value* e : JsonElements(reply.Root(), "books")) {
        if (!e->isObject()) continue;
        out.push_back({JsonText(*e, "id"), JsonText(*e, "title")});
    }
    return out;
}

std::vector<std::wstring> ReadRelatedBooks(const MCServiceReply& reply) {
    std::vector<std::wstring> out;
    for (const Json::Value* e : JsonElements(reply.Root(), "data")) {
        if (!e->isObject()) continue;
        out.push_back(JsonText(*e, "book_name"));
    }
    return out;
}

std::vector<MCKeywordSuggestion> ReadKeywordSuggestions(const MCServiceReply& reply) {
    std::vector<MCKeywordSuggestion> out;
    for (const Json::Value* e : JsonElements(reply.Root(), "data")) {
        if (!e->isObject()) continue;
        out.push_back({JsonText(*e, "book_id"), JsonText(*e, "title"), JsonText(*e, "category"),
                       std::wstring()});
    }
    return out;
}

bool ReadUserInfo(const MCServiceReply& reply, MCServiceUserInfo& info) {
    const Json::Value& data = reply.Member("data");
    if (!data.isObject() || data.empty()) return false;
    info.RegisteredDays = JsonInteger(data, "reg_day");
    info.OnlineDays = JsonInteger(data, "online_day");
    info.LoginType = JsonInteger(data, "login_type");
    info.UserName = JsonText(data, "username");
    info.Avatar = JsonText(data, "avatar");
    return true;
}

}  // namespace Korvane
