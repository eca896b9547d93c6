#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>

#include "ServiceWorld.h"
#include "base/UrlCoding.h"
#include "service/MCJsonBody.h"

namespace Korvane {
namespace {

using tomel_test::U;

// Parses a written body with a standard JSON reader.
Json::Value Parse(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value v;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors;
    return v;
}

TEST(JsonBody, CategoryIsWrittenByteForByte) {
    MCCategoryRecord c;
    c.ID = L"a";
    c.CategoryName = L"书";
    c.CategoryIndex = 0;
    const MCJsonBody body = MakeCategoryData(c);
    EXPECT_EQ(body.Write(), "{\"Guid\":\"\\u0061\",\"Index\":0,\"Name\":\"\\u4e66\"}\n");
    // On the wire: percent-encoded, the line feed a plus sign.
    EXPECT_EQ(
        body.Encode(),
        L"%7B%22Guid%22%3A%22%5Cu0061%22%2C%22Index%22%3A0%2C%22Name%22%3A%22%5Cu4e66%22%7D+");
}

// Every text becomes one six-character escape per UTF-16 unit, whatever it
// holds, and a standard reader gets the text back.
TEST(JsonBody, TextsAreEscapesOfEveryUtf16Unit) {
    struct Case {
        std::wstring text;
        std::string written;
    };
    const Case cases[] = {
        {L"", ""},
        {L"a\"b", "\\u0061\\u0022\\u0062"},
        {L"C:\\书", "\\u0043\\u003a\\u005c\\u4e66"},
        {L"\U0001F600x", "\\ud83d\\ude00\\u0078"},
        // Characters whose code-page-936 form ends in the byte 0x5C.
        {L"乗淺", "\\u4e57\\u6dfa"},
        {L"\n\t\x01", "\\u000a\\u0009\\u0001"},
    };
    for (const Case& c : cases) {
        MCJsonBody body;
        body.SetText("t", c.text);
        EXPECT_EQ(body.Write(), "{\"t\":\"" + c.written + "\"}\n") << U(c.text);
        EXPECT_EQ(Parse(body.Write())["t"].asString(), U(c.text)) << U(c.text);
    }
}

TEST(JsonBody, HistoryRecordMembersInByteOrderWithTheirTypes) {
    MCBookRecord b;
    b.ID = L"g";
    b.SiteID = L"s";
    b.StoryID = L"7";
    b.StoryVolumnURLFromHome = L"u";
    b.StoryClass = L"c";
    b.StoryState = 0;
    b.HaveUpdate = true;
    b.InShelf = true;
    b.InHistory = false;
    b.UpdateTime = 1700000000;
    b.ReadTime = -5;
    b.AddShelfTime = 9000000000LL;
    b.StoryCategory = L"k";
    b.ReadChapterID = L"r";
    b.ReadChapterName = L"n";
    b.VScrollBarPos = 42;
    EXPECT_EQ(MakeHistoryRecordData(b).Write(),
              "{\"AddShelfTime\":\"9000000000\",\"CategoryName\":\"\\u006b\",\"HaveUpdate\":true,"
              "\"InHistory\":false,\"InShelf\":true,\"StoryClass\":\"\\u0063\","
              "\"StoryState\":\"\\u5df2\\u5b8c\\u7ed3\",\"StoryVolumnURLFromHome\":\"\\u0075\","
              "\"UpdateTime\":\"1700000000\",\"VScrollBarPos\":\"42\",\"bookid\":\"\\u0037\","
              "\"guid\":\"\\u0067\",\"lastchapterid\":\"\\u0072\",\"lastchaptertitle\":\"\\u006e\","
              "\"readtime\":\"-5\",\"siteid\":\"\\u0073\"}\n");
}

TEST(JsonBody, ShelfAndSettingsRecords) {
    MCBookRecord b;
    b.StoryName = L"书";
    b.StoryState = 1;
    const Json::Value shelf = Parse(MakeShelfRecordData(b).Write());
    EXPECT_EQ(shelf.getMemberNames(),
              (std::vector<std::string>{"AddTime", "CategoryName", "Guid", "HaveUpdate",
                                        "LastArticleInfo", "ReadTime", "SiteName", "StoryAuthor",
                                        "StoryClass", "StoryCoverPic", "StoryName", "StoryState",
                                        "UpdateTime"}));
    EXPECT_EQ(shelf["StoryState"].asString(), "连载中");
    EXPECT_EQ(shelf["StoryName"].asString(), "书");
    EXPECT_EQ(shelf["AddTime"].asString(), "0");

    MCReadingSettings s;
    s.ColorType = L"2";
    s.FontName = L"宋体";
    s.FontSize = L"16";
    s.ScrollPageWaitTime = L"3";
    s.Speed = L"5";
    EXPECT_EQ(MakeReadingSettingsData(s).Write(),
              "{\"colortype\":\"\\u0032\",\"fontname\":\"\\u5b8b\\u4f53\",\"fontsize\":\"\\u0031"
              "\\u0036\",\"pagetruntime\":\"\\u0033\",\"scrollspeed\":\"\\u0035\"}\n");
}

}  // namespace
}  // namespace Korvane
