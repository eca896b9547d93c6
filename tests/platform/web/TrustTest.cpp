// Which page addresses reach the bridge, and the values it carries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Folders.h"
#include "platform/core/OwnPages.h"
#include "platform/core/Text.h"
#include "platform/web/BridgeCodec.h"
#include "platform/web/BridgeTrust.h"
#include "platform/web/ScriptValue.h"

namespace Korvane::platform {
namespace {

// Writes a file (its folders made) and gives its path.
std::string WriteFile(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "<p>x</p>";
    return path.string();
}

// Of the files, only those named as the program's own pages; of the web,
// only the configured hosts over HTTPS.
TEST(BridgeTrust, OnlyOurPagesAndTheConfiguredHttpsHosts) {
    const std::string data = WideToUtf8(DataFolder());
    ASSERT_FALSE(data.empty());
    const std::string program = WideToUtf8(ProgramFolder());
    const std::string own = WriteFile(data + "/model/index.html");
    const std::string spaced = WriteFile(data + "/model/a b.html");
    const std::string named = WriteFile(data + "/pages/start.html");
    for (const std::string& page : {own, spaced}) AddOwnPage(Utf8ToWide(page));
    // Files of the data folder that the program did not put in place: a
    // downloaded chapter, the engine's cache, one a user or a page left.
    WriteFile(data + "/Book/1/chapter.html");
    WriteFile(data + "/webkit/cache/page.html");
    WriteFile(data + "/model/other.html");
    WriteFile(data + "/dropped.html");
    SetBridgeTrustedHosts({"Service.Example.com", "account.example.com:8443"});
    struct Case {
        std::string uri;
        bool trusted;
    };
    const Case cases[] = {
        {"file://" + own, true},
        {"file://localhost" + own, true},
        {"file://" + data + "/model/a%20b.html?x=1#top", true},
        {"file://" + data + "/model/../model/index.html", true},
        {"file://" + data + "/model/other.html", false},
        {"file://" + data + "/Book/1/chapter.html", false},
        {"file://" + data + "/webkit/cache/page.html", false},
        {"file://" + data + "/dropped.html", false},
        {"file://" + data + "/model/missing.html", false},
        {"file://" + data, false},
        {"file://" + data + "/model", false},
        {"file://" + program + "/pages/start.html", false},  // the program folder, not named
        {"file:///etc/passwd", false},
        {"file://otherhost" + own, false},
        {"https://service.example.com/user/login", true},
        {"https://SERVICE.example.com:443/user", true},
        {"https://service.example.com:8443/user", false},
        {"https://account.example.com:8443/me", true},
        {"https://account.example.com/me", false},
        {"http://service.example.com/user", false},
        {"https://service.example.com.evil.test/", false},
        {"https://user@service.example.com/", false},
        {"https://evil.test/?https://service.example.com/", false},
        {"about:blank", false},
        {"data:text/html,<p>x</p>", false},
        {"", false},
        {"not a uri", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsBridgeTrustedUri(c.uri), c.trusted) << c.uri;
    // Another file counts once the program names it as one of its pages.
    EXPECT_FALSE(IsBridgeTrustedUri("file://" + named));
    AddOwnPage(Utf8ToWide(named));
    EXPECT_TRUE(IsBridgeTrustedUri("file://" + named));
    SetBridgeTrustedHosts({});
    EXPECT_FALSE(IsBridgeTrustedUri("https://service.example.com/user/login"));
}

// A page named ours whose folder becomes a link elsewhere is no longer
// ours: the file it leads to is another.
TEST(BridgeTrust, APageWhoseFolderNowLeadsElsewhereIsNotOurs) {
    const std::string data = WideToUtf8(DataFolder());
    // Beside the data folder, named after it so that parallel runs never meet.
    const std::filesystem::path outside =
        std::filesystem::path(data).parent_path() /
        (std::filesystem::path(data).filename().string() + "-target");
    WriteFile(outside / "page.html");
    const std::filesystem::path folder = std::filesystem::path(data) / "swapped";
    std::filesystem::remove_all(folder);
    const std::string page = WriteFile(folder / "page.html");
    AddOwnPage(Utf8ToWide(page));
    EXPECT_TRUE(IsBridgeTrustedUri("file://" + page));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory_symlink(outside, folder);
    EXPECT_FALSE(IsBridgeTrustedUri("file://" + page));
    std::filesystem::remove(folder);
    std::filesystem::remove_all(outside);
}

TEST(BridgeCodec, DecodesCallsAndRefusesMalformedOnes) {
    BridgeCall call;
    ASSERT_EQ(
        DecodeBridgeCall(
            R"({"k":"ab","n":"Go\u00e9","m":"get","t":"uznbs","a":[null,null,3.5,true,"x\ud83d\ude00"]})",
            &call),
        BridgeBody::Call);
    EXPECT_EQ(call.key, "ab");
    EXPECT_EQ(call.name, L"Go\u00e9");
    EXPECT_TRUE(call.propertyGet);
    ASSERT_EQ(call.arguments.size(), 5u);
    EXPECT_EQ(call.arguments[0].type, ScriptValue::Type::Undefined);
    EXPECT_EQ(call.arguments[1].type, ScriptValue::Type::Null);
    EXPECT_EQ(call.arguments[2], ScriptValue::FromNumber(3.5));
    EXPECT_EQ(call.arguments[3], ScriptValue::FromBool(true));
    EXPECT_EQ(call.arguments[4], ScriptValue::FromText(L"x\U0001F600"));
    const char* bad[] = {
        "",
        "[]",
        R"({"k":"ab","n":"Go","m":"call","t":"s","a":[]})",     // fewer values than types
        R"({"k":"ab","n":"Go","m":"call","t":"n","a":["1"]})",  // a string said to be a number
        R"({"k":"ab","n":"Go","m":"put","t":"","a":[]})",       // unknown mode
        R"({"k":1,"n":"Go","m":"call","t":"","a":[]})",         // key not text
        R"({"k":"ab","n":"Go","m":"call","t":"x","a":[1]})",    // unknown type
        R"({"k":"ab","n":"Go","m":"call","t":"","a":[]} trailing)",
    };
    for (const char* b : bad) EXPECT_EQ(DecodeBridgeCall(b, &call), BridgeBody::Bad) << b;
}

TEST(BridgeCodec, QuotesEveryCharacterAScriptParserMightMisread) {
    EXPECT_EQ(JsonQuote(std::wstring_view(L"a\"b\\c\r\n\t\x01</script>\u2028\u2029\U0001F600")),
              "\"a\\\"b\\\\c\\r\\n\\t\\u0001</script>\\u2028\\u2029\xF0\x9F\x98\x80\"");
    // Escapes written beforehand pass through; the quote and controls do not.
    EXPECT_EQ(JsonQuoteKeepingBackslashes("\\u4e66\"\n"), "\"\\u4e66\\\"\\n\"");
    EXPECT_EQ(EncodeBridgeAnswer(ScriptValue::FromNumber(std::nan(""))), "{\"t\":\"N\"}");
    EXPECT_EQ(EncodeBridgeAnswer(ScriptValue::FromInt(-5)), "{\"t\":\"n\",\"v\":-5}");
}

TEST(ScriptValue, ConvertsForOwnersThatWantTextOrNumbers) {
    struct Case {
        ScriptValue value;
        const wchar_t* text;
        std::int32_t number;
    };
    const Case cases[] = {
        {ScriptValue(), L"", 0},
        {ScriptValue::MakeNull(), L"", 0},
        {ScriptValue::FromBool(true), L"true", 1},
        {ScriptValue::FromInt(42), L"42", 42},
        {ScriptValue::FromNumber(-2.75), L"-2.75", -2},
        {ScriptValue::FromNumber(1e12), L"1000000000000", 2147483647},
        {ScriptValue::FromNumber(-1e12), L"-1000000000000", -2147483647 - 1},
        {ScriptValue::FromNumber(std::nan("")), L"NaN", 0},
        {ScriptValue::FromText(L" 17 "), L" 17 ", 17},
        {ScriptValue::FromText(L"-3"), L"-3", -3},
        {ScriptValue::FromText(L"12abc"), L"12abc", 0},
        {ScriptValue::FromText(L""), L"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.AsText(), c.text);
        EXPECT_EQ(c.value.AsInt(), c.number) << WideToUtf8(c.value.AsText());
    }
}

}  // namespace
}  // namespace Korvane::platform
