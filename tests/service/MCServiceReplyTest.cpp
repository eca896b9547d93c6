#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "base/Strings.h"
#include "base/http/MCWinHttp.h"
#include "service/MCServiceReply.h"
#include "support/ChildTest.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

// An array of `count` copies of `value`.
std::string ArrayOf(const std::string& value, std::size_t count) {
    std::string body = "[";
    body.reserve(count * (value.size() + 1) + 2);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) body += ',';
        body += value;
    }
    return body + "]";
}

std::string Nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Objects inside one another, each the member "a" of the one around it.
std::string NestedObjects(std::size_t depth) {
    std::string body;
    for (std::size_t i = 1; i < depth; ++i) body += "{\"a\":";
    return body + "{}" + std::string(depth - 1, '}');
}

// A reply within the bounds (five sixths of the elements) whose values take
// some 40 MB to hold.
std::string MemoryHungryReply() {
    return ArrayOf("{\"a\":[0,0,0]}", kMaxReplyElements / 6);
}

// Each bound taken at its value and refused one past it. An array of n
// values is n elements (its bracket and the commas); an array of k empty
// objects is 2k.
TEST(ServiceReplyBounds, RepliesAreTakenUpToEachBound) {
    struct Case {
        const char* what;
        std::string body;
        bool parsed;
    };
    const std::string longBody = std::string(kMaxReplyBytes - 2, ' ') + "[]";
    const Case cases[] = {
        {"values at the bound", ArrayOf("0", kMaxReplyElements), true},
        {"values past the bound", ArrayOf("0", kMaxReplyElements + 1), false},
        {"objects at the bound", ArrayOf("{}", kMaxReplyElements / 2), true},
        {"objects past the bound", ArrayOf("{}", kMaxReplyElements / 2 + 1), false},
        {"objects with members within the bounds", MemoryHungryReply(), true},
        {"depth at the bound", Nested(kMaxReplyDepth), true},
        // A list entry past it is left out (read as null); outside every
        // list the reply is refused.
        {"a list entry past the bound", Nested(kMaxReplyDepth + 1), true},
        {"a list entry 100000 deep", Nested(100000), true},
        {"objects at the depth bound", NestedObjects(kMaxReplyDepth), true},
        {"objects past the depth bound", NestedObjects(kMaxReplyDepth + 1), false},
        {"objects 100000 deep", NestedObjects(100000), false},
        {"length at the bound", longBody, true},
        {"length past the bound", longBody + " ", false},
        {"60 MB of values", ArrayOf("0", 30u << 20), false},
        // Brackets, commas and escaped quotes inside texts are text.
        {"punctuation in texts",
         "{\"a\":\"" + std::string(kMaxReplyElements, ',') + "\\\"[{\",\"b\":\"" +
             std::string(kMaxReplyDepth + 1, '[') + "\"}",
         true},
        // A quote inside a comment starts no text: the elements after it
        // count. Brackets and commas inside comments are none.
        {"a quote in a block comment", "/*\"*/" + ArrayOf("0", kMaxReplyElements + 1) + "// \"",
         false},
        {"a quote in a line comment", "// \"\r" + ArrayOf("0", kMaxReplyElements + 1) + "/* \" */",
         false},
        {"punctuation in comments, at the bound",
         "/* [{,\" */" + ArrayOf("0", kMaxReplyElements) + " // ,,[\"", true},
    };
    for (const Case& c : cases) {
        MCServiceReply reply;
        EXPECT_EQ(reply.Parse(c.body), c.parsed) << c.what;
        EXPECT_EQ(reply.IsParsed(), c.parsed) << c.what;
        if (!c.parsed) {
            EXPECT_TRUE(reply.Root().isNull()) << c.what;
        }
    }
}

// The hostile replies as they arrive from a real server: many small values
// in a body of a few MB, far under the length bound, are refused at once.
TEST(ServiceReplyBounds, HostileBodiesFromAServerAreRefused) {
    const std::string zeros = ArrayOf("0", kMaxReplyElements * 2);
    const std::string objects = ArrayOf("{}", kMaxReplyElements);
    tomel_test::TestServer server;
    server.Http().Get("/zeros", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(zeros, "application/json");
    });
    server.Http().Get("/objects", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(objects, "application/json");
    });
    // A quote in a comment before them, another in a text after them.
    const std::string commented =
        "{\"a\":/*\"*/" + ArrayOf("0", kMaxReplyElements + 100000) + ",\"b\":\"\"}";
    server.Http().Get("/commented", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(commented, "application/json");
    });
    server.Start();
    const std::map<std::string, std::size_t> sizes = {
        {"/zeros", zeros.size()}, {"/objects", objects.size()}, {"/commented", commented.size()}};
    for (const auto& [path, size] : sizes) {
        MCWinHttp request;
        request.SetAutoFinish(false);
        ASSERT_TRUE(request.Run(Utf8StringToWide(server.Url(path)), std::wstring())) << path;
        const std::string body = request.GetBodyText();
        ASSERT_EQ(body.size(), size) << path;
        MCServiceReply reply;
        EXPECT_FALSE(reply.Parse(body)) << path;
    }
}

// Memory running out while a reply is parsed fails that reply only. The
// child parses, under a limit of its address space, a reply within the
// bounds whose values need more memory than the limit leaves (8 MiB).
TEST(ServiceReplyBoundsChild, ParseUnderAMemoryLimit) {
    if (!std::getenv("TOMEL_TEST_REPLY_MEMORY_CHILD")) {
        GTEST_SKIP() << "runs only as the child of ServiceReplyBounds.MemoryRunningOut";
    }
    const std::string body = MemoryHungryReply();
    std::size_t virtualKiB = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) virtualKiB = std::strtoul(line.c_str() + 7, nullptr, 10);
    }
    ASSERT_GT(virtualKiB, 0u);
    const rlimit limit{(virtualKiB << 10) + (8u << 20), RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    MCServiceReply reply;
    EXPECT_FALSE(reply.Parse(body));
    EXPECT_FALSE(reply.IsParsed());
}

TEST(ServiceReplyBounds, MemoryRunningOut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
#endif
    tomel_test::ScopedEnv child("TOMEL_TEST_REPLY_MEMORY_CHILD", "1");
    platform::ChildProcess process;
    ASSERT_TRUE(
        tomel_test::StartChildTest("ServiceReplyBoundsChild.ParseUnderAMemoryLimit", &process));
    int code = -1;
    ASSERT_TRUE(process.Wait(60000, &code));
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace Korvane
