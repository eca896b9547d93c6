// JSON from outside: nesting bounded before the parser runs (refused, or the
// list entry holding it left out), half surrogate pairs read as U+FFFD, and
// nothing thrown.
#include <gtest/gtest.h>
#include <json/writer.h>

#include <string>

#include "platform/core/JsonParse.h"

namespace Korvane::platform {
namespace {

std::string Nested(std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// The value written compactly, or "refused".
std::string Read(const std::string& text, const JsonReadRules& rules) {
    Json::Value root;
    std::string error;
    if (!ParseJson(text, &root, rules, &error)) {
        EXPECT_TRUE(root.isNull());
        EXPECT_FALSE(error.empty());
        return "refused";
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, root);
}

TEST(JsonParse, NestingPastTheBoundIsRefusedWithoutThrowing) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxDepth;
        bool parsed;
    };
    const Case cases[] = {
        {"at the bound", Nested(kJsonMaxDepth), kJsonMaxDepth, true},
        {"one past it", Nested(kJsonMaxDepth + 1), kJsonMaxDepth, false},
        {"1001 deep", Nested(1001), kJsonMaxDepth, false},
        {"100000 deep", Nested(100000), kJsonMaxDepth, false},
        {"100000 opened, never closed", std::string(100000, '['), kJsonMaxDepth, false},
        {"objects", std::string(1001, '{') + std::string(1001, '}'), kJsonMaxDepth, false},
        {"a bound of the reader's own", Nested(8), 8, true},
        {"past a bound of its own", Nested(9), 8, false},
        {"a bound above the largest is the largest", Nested(kJsonMaxDepth + 1), 5000, false},
        // Brackets in texts and comments are no nesting.
        {"brackets in a text", "[\"" + std::string(2000, '[') + "\\\"[\"]", 8, true},
        {"brackets in comments", "[1 /* " + std::string(2000, '{') + " */, 2 // [[[[\n]", 2, true},
    };
    for (const Case& c : cases) {
        JsonReadRules rules;
        rules.maxDepth = c.maxDepth;
        EXPECT_EQ(Read(c.text, rules) != "refused", c.parsed) << c.what;
    }
}

// One entry too deep reads as null; its neighbours, before and after, stay.
TEST(JsonParse, AnEntryTooDeepIsLeftOutWithoutItsNeighbours) {
    struct Case {
        const char* what;
        std::string text;
        std::string read;
    };
    const std::string deep4 = Nested(4, "\"]\"");
    const Case cases[] = {
        {"within the bound", "[1," + Nested(3) + ",2]", "[1,[[[]]],2]"},
        {"an entry past it", "[1," + Nested(4) + ",2]", "[1,null,2]"},
        {"the first and the last", "[" + deep4 + ",3," + deep4 + "]", "[null,3,null]"},
        {"deep inside an object of a list", R"({"a":[{"x":1},{"x":)" + Nested(3) + R"(},{"x":2}]})",
         R"({"a":[{"x":1},null,{"x":2}]})"},
        // The outermost list's entry goes, not the innermost list's.
        {"lists in lists", "[[1,[[[[9]]]]],[2]]", "[null,[2]]"},
        {"1001 deep", "[{\"n\":1}," + Nested(1001) + ",{\"n\":2}]", R"([{"n":1},null,{"n":2}])"},
        {"100000 deep", "[7," + Nested(100000) + "]", "[7,null]"},
        {"texts and escapes inside it", "[\"a\"," + Nested(5, "\"]],\\\"[\"") + ",\"b\"]",
         R"(["a",null,"b"])"},
        {"no list around it", R"({"a":{"b":{"c":{"d":{}}}}})", "refused"},
        {"never closed", "[1," + std::string(10, '['), "refused"},
    };
    JsonReadRules rules;
    rules.maxDepth = 4;
    rules.leaveOutDeepEntries = true;
    for (const Case& c : cases) EXPECT_EQ(Read(c.text, rules), c.read) << c.what;
}

// Only half pairs change; whole pairs and every other escape stay.
TEST(JsonParse, HalfASurrogatePairReadsAsTheReplacementCharacter) {
    struct Case {
        const char* json;
        const char* read;  // the string read, as UTF-8
    };
    const Case cases[] = {
        {R"("\ud800")", "\uFFFD"},
        {R"("a\uD800b")", "a\uFFFDb"},
        {R"("\udc00\ud800")", "\uFFFD\uFFFD"},
        {R"("\ud800\ud800\udc00")", "\uFFFD\U00010000"},
        {R"("\ud800\u0041")", "\uFFFDA"},
        {R"("\ud83d\ude00")", "\U0001F600"},
        {R"("\ud800\n")", "\uFFFD\n"},
        // An escaped backslash before "u" is no escape of a unit.
        {R"("\\ud800")", "\\ud800"},
        {R"("\\\ud800")", "\\\uFFFD"},
        {R"("\u00e9\"\/")", "\u00e9\"/"},
    };
    JsonReadRules rules;
    rules.mendLoneSurrogates = true;
    for (const Case& c : cases) {
        Json::Value root;
        ASSERT_TRUE(ParseJson(c.json, &root, rules)) << c.json;
        EXPECT_EQ(root.asString(), c.read) << c.json;
    }
    // In a member's name too, and with an entry left out beside it.
    rules.maxDepth = 2;
    rules.leaveOutDeepEntries = true;
    EXPECT_EQ(Read(R"([{"\udc01":"\ud801x"},[[[1]]],"\ud83d\ude00"])", rules),
              "[{\"\uFFFD\":\"\uFFFDx\"},null,\"\U0001F600\"]");
    // Without the rule the parser refuses a lone half.
    EXPECT_EQ(Read(R"(["\ud800"])", JsonReadRules()), "refused");
}

// The parser alone refuses a whole text for one number past a double's
// range; here that number reads as the largest double of its sign, and
// everything beside it stays.
TEST(JsonParse, ANumberPastADoublesRangeReadsAsTheLargestDouble) {
    struct Case {
        const char* what;
        std::string text;
        std::string read;
    };
    const std::string largest = "1.7976931348623157e+308";
    const Case cases[] = {
        {"an exponent", R"([{"n":1},{"n":1e999},{"n":2}])",
         R"([{"n":1},{"n":)" + largest + R"(},{"n":2}])"},
        {"negative, with a fraction", R"({"a":-2.5E+400,"b":"x"})",
         R"({"a":-)" + largest + R"(,"b":"x"})"},
        {"400 digits", "[" + std::string(400, '9') + ",7]", "[" + largest + ",7]"},
        {"the largest double itself", "[1.7976931348623157e308,1e308]", "[" + largest + ",1e+308]"},
        {"too small reads as 0", "[1e-999]", "[0.0]"},
        {"just past the largest", "[1.7976931348623159e308]", "[" + largest + "]"},
        {"below the smallest, with digits before the point", "[99999e-400,2e-324,-1e-999]",
         "[0.0,0.0,-0.0]"},
        {"a fraction with a large exponent", "[0.001e312,0.0001e312]", "[" + largest + ",1e+308]"},
        {"400 digits and a negative exponent", "[" + std::string(400, '9') + "e-50,7]",
         "[" + largest + ",7]"},
        {"zeros with any exponent", "[0.000e99999999999999999999]", "[0.0]"},
        {"in a text or a comment it is no number", "[\"1e999\" /* 1e999 */, 1e2 // 1e999\n]",
         "[\"1e999\",100.0]"},
        {"beside an entry left out", "[1e999," + Nested(4) + ",-1e999]",
         "[" + largest + ",null,-" + largest + "]"},
        {"still no JSON after it", "[1e999x]", "refused"},
    };
    JsonReadRules rules;
    rules.maxDepth = 4;
    rules.leaveOutDeepEntries = true;
    for (const Case& c : cases) EXPECT_EQ(Read(c.text, rules), c.read) << c.what;
    // Without rules too.
    EXPECT_EQ(Read("{\"n\":1e999}", JsonReadRules()), "{\"n\":" + largest + "}");
}

TEST(JsonParse, StrictRulesRefuseWhatFollowsAndMembersNamedTwice) {
    struct Case {
        const char* text;
        bool lax;
        bool strict;
    };
    const Case cases[] = {
        {R"({"a":1})", true, true},
        {R"({"a":1} x)", true, false},
        {R"({"a":1,"a":2})", true, false},
        {"", false, false},
        {"{", false, false},
    };
    JsonReadRules strict;
    strict.strict = true;
    for (const Case& c : cases) {
        Json::Value root;
        EXPECT_EQ(ParseJson(c.text, &root), c.lax) << c.text;
        EXPECT_EQ(ParseJson(c.text, &root, strict), c.strict) << c.text;
    }
}

}  // namespace
}  // namespace Korvane::platform
