// Half a surrogate pair escaped in the service's JSON reads as U+FFFD, so the
// reply still parses; whole pairs and every other escape stay.
#include <gtest/gtest.h>

#include <string>

#include "app/web/JsonLoneSurrogates.h"
#include "base/Strings.h"

namespace Korvane {
namespace {

TEST(JsonLoneSurrogates, OnlyUnpairedHalvesAreReplaced) {
    struct Case {
        const char* json;
        const char* mended;
    };
    const Case cases[] = {
        {R"(["\ud800"])", R"(["\ufffd"])"},
        {R"(["a\uD800b"])", R"(["a\ufffdb"])"},
        {R"(["\udc00\ud800"])", R"(["\ufffd\ufffd"])"},
        {R"(["\ud800\ud800\udc00"])", R"(["\ufffd\ud800\udc00"])"},
        {R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
        {R"(["\ud800\n"])", R"(["\ufffd\n"])"},
        // An escaped backslash before "u" is no escape of a unit.
        {R"(["\\ud800"])", R"(["\\ud800"])"},
        {R"(["\\\ud800"])", R"(["\\\ufffd"])"},
        {R"(["\u00e9\"\/"])", R"(["\u00e9\"\/"])"},
        {R"(["\ud80"])", R"(["\ud80"])"},
        {R"({"a":1})", R"({"a":1})"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MendLoneSurrogateEscapes(c.json), c.mended) << c.json;
    }
}

// The reply of a list keeps its other entries.
TEST(JsonLoneSurrogates, AReplyWithAHalfPairStillParses) {
    const std::string reply =
        R"({"list":"hot","books":[{"book_name":"\ud800"},{"book_name":"\u5251\u6765"}]})";
    EXPECT_EQ(JsonUtf8ToAnsi(reply), "");
    const std::wstring mended = AnsiToWide(JsonUtf8ToAnsi(MendLoneSurrogateEscapes(reply)));
    EXPECT_NE(mended.find(L"剑来"), std::wstring::npos);
    EXPECT_NE(mended.find(L"\"list\":\"hot\""), std::wstring::npos);
}

}  // namespace
}  // namespace Korvane
