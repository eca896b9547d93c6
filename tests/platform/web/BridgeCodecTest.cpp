// A page's body nested past the bound, or past the bounds of its size, is
// refused by the codec: no throw, no crash, and the calls beside it still
// decode.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/BridgeCodec.h"

namespace Korvane::platform {
namespace {

std::string Nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(BridgeCodec, ABodyNestedTooDeepIsRefused) {
    const std::string call = R"({"k":"","n":"x","m":"call","t":"","a":[])";
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"a member 1001 deep", call + ",\"z\":" + Nested(1001) + "}"},
        {"a member 100000 deep", call + ",\"z\":" + Nested(100000) + "}"},
        {"an argument 1001 deep",
         R"({"k":"","n":"x","m":"call","t":"s","a":[)" + Nested(1001) + "]}"},
        {"opened 100000 deep, never closed", call + ",\"z\":" + std::string(100000, '[')},
        {"objects 100000 deep", call + ",\"z\":" + std::string(100000, '{')},
    };
    for (const Case& c : cases) {
        BridgeCall decoded;
        decoded.key = "kept";
        EXPECT_NE(DecodeBridgeCall(c.body, &decoded), BridgeBody::Call) << c.what;
        EXPECT_EQ(decoded.key, "kept") << c.what;
    }
    BridgeCall decoded;
    ASSERT_EQ(DecodeBridgeCall(call + ",\"z\":" + Nested(100) + "}", &decoded), BridgeBody::Call);
    EXPECT_EQ(decoded.name, L"x");
}

// A call of `count` number arguments; `around` goes before and after the
// list of values.
std::string Numbers(std::size_t count, const std::string& around = "") {
    std::string values;
    for (std::size_t i = 0; i < count; ++i) values += i == 0 ? "0" : ",0";
    return R"({"k":"","n":"x","m":"call","t":")" + std::string(count, 'n') + R"(","a":)" + around +
           "[" + values + "]" + around + "}";
}

// A call of one text argument `size` bytes long in all.
std::string TextOfSize(std::size_t size) {
    const std::string head = R"({"k":"","n":"x","m":"call","t":"s","a":[")", tail = "\"]}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(BridgeCodec, ABodyPastItsBoundsIsRefusedBeforeItIsParsed) {
    // The call's own brackets and commas count: "{", four commas, "[".
    const std::size_t most = kMaxBridgeElements - 5;
    struct Case {
        const char* what;
        std::string body;
        BridgeBody decoded;
    };
    const Case cases[] = {
        {"text, as long as the bound", TextOfSize(kMaxBridgeBytes), BridgeBody::Call},
        {"text, a byte longer", TextOfSize(kMaxBridgeBytes + 1), BridgeBody::TooLarge},
        {"numbers, as many as the bound", Numbers(most), BridgeBody::Call},
        {"numbers, one more", Numbers(most + 1), BridgeBody::TooLarge},
        {"16 million numbers", Numbers(16000000), BridgeBody::TooLarge},
        // What the parser skips counts nothing...
        {"brackets and commas in a text",
         R"({"k":"","n":"x","m":"call","t":"s","a":[")" + std::string(100000, ',') + "[{\"]}",
         BridgeBody::Call},
        {"commas in comments", Numbers(3, "/*" + std::string(100000, ',') + "*/"),
         BridgeBody::Call},
        // ...and a quote in a comment opens no text.
        {"numbers after a comment with a quote", Numbers(most + 1, "/*\"*/"), BridgeBody::TooLarge},
        {"numbers after a line comment with a quote", Numbers(most + 1, "//\"\n"),
         BridgeBody::TooLarge},
        {"a few numbers after comments with quotes", Numbers(3, "/*\"*/ //\"\r"), BridgeBody::Call},
    };
    for (const Case& c : cases) {
        BridgeCall decoded;
        EXPECT_EQ(DecodeBridgeCall(c.body, &decoded), c.decoded) << c.what;
    }
}

}  // namespace
}  // namespace Korvane::platform
