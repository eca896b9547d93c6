// The bounds of a JSON text are counted as the parser reads the text: what is
// in its texts and the comments it skips counts nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/JsonBounds.h"

namespace Korvane::platform {
namespace {

TEST(JsonBounds, CountsTheElementsTheParserReads) {
    struct Case {
        const char* text;
        std::size_t elements;  // as many as counted: one fewer passes no more
    };
    const Case cases[] = {
        {"", 0},
        {"12", 0},
        {"[]", 1},
        {"[1,2,3]", 3},
        {R"({"a":[1,{"b":2}],"c":3})", 5},
        {R"(["[{,,", "\"[,", "\\", 1])", 4},
        {"[1/*,[{*/,2]", 2},
        {"[1 // ,[\n,2]", 2},
        {"[1 // ,[\r,2]", 2},
        {R"([/*"*/1,2,3/*"*/])", 3},
        {"[//\"\n1,2,3]", 3},
        {"[/**/1,/*/,*/2]", 2},
        {"[1, /2, 3]", 3},        // a slash that opens no comment
        {R"(["open, [, {)", 1},   // a text left open runs to the end
        {"[1 /* open, [, {", 1},  // and so does a comment
        {R"(["a\\",1,2])", 3},    // an escaped backslash ends no text
    };
    for (const Case& c : cases) {
        const std::size_t bytes = std::string(c.text).size();
        EXPECT_TRUE(WithinJsonBounds(c.text, {bytes, c.elements})) << c.text;
        if (c.elements > 0) {
            EXPECT_FALSE(WithinJsonBounds(c.text, {bytes, c.elements - 1})) << c.text;
        }
        if (bytes > 0) {
            EXPECT_FALSE(WithinJsonBounds(c.text, {bytes - 1, c.elements})) << c.text;
        }
    }
}

}  // namespace
}  // namespace Korvane::platform
