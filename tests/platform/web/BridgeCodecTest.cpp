// A page's body nested past the bound is refused by the codec: no throw, no
// crash, and the calls beside it still decode.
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
        EXPECT_FALSE(DecodeBridgeCall(c.body, &decoded)) << c.what;
        EXPECT_EQ(decoded.key, "kept") << c.what;
    }
    BridgeCall decoded;
    ASSERT_TRUE(DecodeBridgeCall(call + ",\"z\":" + Nested(100) + "}", &decoded));
    EXPECT_EQ(decoded.name, L"x");
}

}  // namespace
}  // namespace Korvane::platform
