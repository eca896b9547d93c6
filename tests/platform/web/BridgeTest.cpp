// window.external: names, arguments and values between pages and the program.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/BridgeCodec.h"
#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

using platform::ScriptValue;

ScriptValue Text(const std::wstring& s) {
    return ScriptValue::FromText(s);
}

TEST_F(WebTest, BridgeIsThereBeforePageScriptsRun) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    // The title may be reported after the document.
    PumpUntil([&] { return !b.title.empty(); });
    EXPECT_EQ(b.title, L"allowed");
    ASSERT_EQ(b.loaded, 1);
    // Called while the page was still being parsed.
    EXPECT_EQ(b.calls[0].args.at(0), Text(L"loading"));
}

struct NameCase {
    ZRNameMatch rule;
    const wchar_t* called;
    int expectedId;  // 0: the page gets an exception
};

TEST_F(WebTest, NamesReachTheOwnersTableUnderItsRule) {
    const NameCase cases[] = {
        {ZRNameMatch::NoCase, L"FontColor", 307},
        {ZRNameMatch::NoCase, L"fontcolor", 307},
        {ZRNameMatch::NoCase, L"FONTNAME", 308},
        {ZRNameMatch::NoCase, L"fOnTnAmE", 308},
        {ZRNameMatch::NoCase, L"FontCol", 0},
        {ZRNameMatch::Exact, L"FontColor", 307},
        {ZRNameMatch::Exact, L"fontcolor", 0},
        // Agreeing over the shorter length: the first entry in table order wins.
        {ZRNameMatch::NoCaseShorter, L"fontc", 307},
        {ZRNameMatch::NoCaseShorter, L"FONTNAMEANDMORE", 308},
        {ZRNameMatch::NoCaseShorter, L"Font", 307},
        {ZRNameMatch::NoCaseShorter, L"Other", 0},
    };
    TestBrowser& b = Open();
    b.table.push_back({L"FontColor", 307});
    b.table.push_back({L"FontName", 308});
    b.answers[307] = Text(L"#FF0000");
    b.answers[308] = Text(L"宋体");
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    for (const NameCase& c : cases) {
        SCOPED_TRACE(TestBrowser::Narrow(c.called));
        b.rule = c.rule;
        b.calls.clear();
        b.reports.clear();
        ASSERT_EQ(Call(b, L"callName", {c.called}), UI_S_OK);
        ASSERT_EQ(b.reports.size(), 1u);
        const auto& r = b.reports[0];
        if (c.expectedId == 0) {
            EXPECT_EQ(r.at(0), Text(L"error"));
            EXPECT_EQ(b.calls.size(), 1u);  // only the report itself
        } else {
            ASSERT_EQ(b.calls.size(), 2u);
            EXPECT_EQ(b.calls[0].id, c.expectedId);
            EXPECT_EQ(b.calls[0].flags, UI_DISPATCH_METHOD);
            // The value came back synchronously as the call's result.
            EXPECT_EQ(r.at(0), Text(L"ok"));
            EXPECT_EQ(r.at(1), Text(L"string"));
            EXPECT_EQ(r.at(2), Text(c.expectedId == 307 ? L"\"#FF0000\"" : L"\"宋体\""));
        }
    }
}

TEST_F(WebTest, ReturnValuesKeepTheirTypes) {
    struct Case {
        ScriptValue value;
        const wchar_t* type;
        const wchar_t* json;
    };
    const Case cases[] = {
        {ScriptValue::FromInt(42), L"number", L"42"},
        {ScriptValue::FromInt(-2147483647 - 1), L"number", L"-2147483648"},
        {ScriptValue::FromNumber(2.5), L"number", L"2.5"},
        {ScriptValue::FromBool(true), L"boolean", L"true"},
        {ScriptValue::FromBool(false), L"boolean", L"false"},
        {ScriptValue::MakeNull(), L"object", L"null"},
        {ScriptValue(), L"undefined", L"undefined"},
        {Text(L""), L"string", L"\"\""},
        {Text(L"0"), L"string", L"\"0\""},
    };
    TestBrowser& b = Open();
    b.table.push_back({L"Value", 500});
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    for (const Case& c : cases) {
        SCOPED_TRACE(TestBrowser::Narrow(c.json));
        b.answers[500] = c.value;
        b.reports.clear();
        ASSERT_EQ(Call(b, L"callName", {L"Value"}), UI_S_OK);
        ASSERT_EQ(b.reports.size(), 1u);
        EXPECT_EQ(b.reports[0].at(1), Text(c.type));
        EXPECT_EQ(b.reports[0].at(2), Text(c.json));
    }
}

TEST_F(WebTest, ReadingANameAsAValueAsksForTheProperty) {
    TestBrowser& b = Open();
    b.table.push_back({L"RowSpace", 305});
    b.answers[305] = Text(L"1.8");
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    b.calls.clear();
    ASSERT_EQ(Call(b, L"readName", {L"rowspace"}), UI_S_OK);
    ASSERT_EQ(b.calls.size(), 2u);
    EXPECT_EQ(b.calls[0].id, 305);
    EXPECT_EQ(b.calls[0].flags, UI_DISPATCH_PROPERTYGET);
    EXPECT_EQ(b.reports.back(), (std::vector<ScriptValue>{Text(L"ok"), Text(L"1.8")}));
}

TEST_F(WebTest, ArgumentsArriveInOrderWithTheirTypes) {
    TestBrowser& b = Open();
    b.table.push_back({L"Types", 501});
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    b.calls.clear();
    ASSERT_EQ(Call(b, L"passTypes", {}), UI_S_OK);
    ASSERT_EQ(b.calls.size(), 1u);
    const std::vector<ScriptValue> expected = {ScriptValue::FromInt(1),
                                               ScriptValue::FromNumber(2.5),
                                               ScriptValue::FromBool(true),
                                               ScriptValue::MakeNull(),
                                               ScriptValue(),
                                               Text(L"s"),
                                               ScriptValue::FromInt(-7)};
    EXPECT_EQ(b.calls[0].args, expected);
    EXPECT_EQ(b.calls[0].args[6].AsInt(), -7);
}

TEST_F(WebTest, ScriptFunctionsReceiveTheTextsInReverseOrder) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    ASSERT_EQ(Call(b, L"order", {L"a", L"b", L"c"}), UI_S_OK);
    ASSERT_EQ(b.reports.size(), 1u);
    EXPECT_EQ(b.reports[0], (std::vector<ScriptValue>{Text(L"c"), Text(L"b"), Text(L"a")}));
    // No texts: the function is called without arguments.
    ASSERT_EQ(Call(b, L"report", {}), UI_S_OK);
    EXPECT_TRUE(b.reports.back().empty());
}

TEST_F(WebTest, TextsRoundTripUnchanged) {
    std::wstring big;
    big.reserve(1 << 20);
    while (big.size() < (1u << 20)) {
        big += L"第一章 \"quoted\" \\ back\r\n\u2028</script>\U0001F600 ";
    }
    const std::wstring cases[] = {
        L"",
        L"say \"hi\" and 'bye'",
        L"C:\\path\\to\\file \\u0041 \\n",
        L"line\r\nnext\rlast\n",
        L"separators \u2028 and \u2029",
        L"</script><script>alert(1)</script>",
        L"\U0001F600 \U00020BB7 outside the BMP",
        L"tab\tnul-free \x01\x1f controls",
        big,
    };
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(text.size() > 80 ? std::string("1 MB text") : TestBrowser::Narrow(text));
        b.calls.clear();
        b.reports.clear();
        ASSERT_EQ(Call(b, L"echo", {text}), UI_S_OK);
        // The page's call brought the text to the program...
        ASSERT_EQ(b.calls.size(), 2u);
        EXPECT_TRUE(b.calls[0].args.at(0) == Text(text));
        // ...and the value returned to the page was the same text.
        ASSERT_EQ(b.reports.size(), 1u);
        EXPECT_EQ(b.reports[0].at(0), Text(L"same"));
        EXPECT_TRUE(b.reports[0].at(1) == Text(text));
    }
}

// A call whose body is past the bounds of a call (bytes, or elements) is
// refused before it is parsed: the page gets the exception at once, the
// owner is not called, and the next call goes through.
TEST_F(WebTest, ABridgeCallPastItsBoundsIsRefusedAtOnce) {
    struct Case {
        const char* what;
        const wchar_t* kind;
        std::size_t count;
    };
    const Case cases[] = {
        {"a text past the bytes", L"text", platform::kMaxBridgeBytes},
        {"within the bytes, past the elements", L"numbers", 1000000},
        {"the same between comments that hold a quote", L"hidden", 1000000},
    };
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.calls.clear();
        b.reports.clear();
        ASSERT_EQ(Call(b, L"sendLarge", {std::to_wstring(c.count), c.kind}), UI_S_OK);
        EXPECT_EQ(lastValue_.text, L"error: window.external: the call is too large");
        EXPECT_TRUE(b.calls.empty());
        ASSERT_EQ(Call(b, L"report", {L"after"}), UI_S_OK);
        EXPECT_EQ(b.reports, (std::vector<std::vector<ScriptValue>>{{Text(L"after")}}));
    }
}

TEST_F(WebTest, AFailingOwnerCallThrowsInThePage) {
    TestBrowser& b = Open();
    b.table.push_back({L"Broken", 502});
    b.failing.insert(502);
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    ASSERT_EQ(Call(b, L"callName", {L"Broken"}), UI_S_OK);
    EXPECT_EQ(b.reports.back().at(0), Text(L"error"));
}

TEST_F(WebTest, AnOwnerMayLetGoOfTheViewDuringACall) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    b.onInvoke = [&](int id) {
        if (id == TestBrowser::kReport) b.ReleaseControl();
    };
    EXPECT_EQ(b.CallScriptFunction(L"report", {L"bye"}), UI_S_OK);
    ASSERT_TRUE(PumpUntil([&] { return b.GetWebView() == nullptr; }));
    PumpFor(300);
    EXPECT_EQ(b.reports.size(), 1u);
}

TEST_F(WebTest, PagesNotOursAreRefused) {
    PageServer server;
    const std::filesystem::path outside = DataFolder() + "-outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "bridge.html", std::ios::binary) << ReadFixture("bridge.html");
    // A link from inside the data folder to a page outside it.
    std::filesystem::create_symlink(outside / "bridge.html", pages_ / "linked.html");
    const std::wstring refused[] = {
        server.Url("bridge.html"),
        platform::Utf8ToWide("file://" + (outside / "bridge.html").string()),
        PageUrl("linked.html"),
        PageUrl("../pages/../../" + outside.filename().string() + "/bridge.html"),
    };
    TestBrowser& b = Open();
    for (const std::wstring& url : refused) {
        SCOPED_TRACE(TestBrowser::Narrow(url));
        b.title.clear();
        ASSERT_TRUE(Load(b, url));
        PumpUntil([&] { return !b.title.empty(); });
        EXPECT_EQ(b.title.rfind(L"refused", 0), 0u) << TestBrowser::Narrow(b.title);
        EXPECT_TRUE(b.calls.empty());
    }
    // The same page from the data folder is ours.
    b.title.clear();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    PumpUntil([&] { return !b.title.empty(); });
    EXPECT_EQ(b.title, L"allowed");
    std::filesystem::remove_all(outside);
}

// A page that may not call is refused before its request's body is read: a
// body that is no call, and a request that is no POST, get the same answer as
// a well-formed call. Our own page is told what is wrong with its request.
TEST_F(WebTest, APageThatMayNotCallIsRefusedBeforeItsBodyIsRead) {
    PageServer server;
    const std::filesystem::path outside = DataFolder() + "-elsewhere";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "bridge.html", std::ios::binary) << ReadFixture("bridge.html");
    struct Request {
        const wchar_t* method;
        const wchar_t* body;
        const wchar_t* toOurPage;  // what our own page is told
    };
    const Request requests[] = {
        {L"POST", L"not a call", L"bad request"},
        {L"POST", L"{\"k\":", L"bad request"},
        {L"GET", L"", L"bad request"},
        {L"PUT", L"{}", L"bad request"},
        {L"POST",
         L"{\"k\":\"0123456789abcdef0123456789abcdef\",\"n\":\"Report\",\"m\":\"call\","
         L"\"t\":\"s\",\"a\":[\"x\"]}",
         L"not available"},
    };
    const std::wstring pages[] = {
        server.Url("bridge.html"),
        platform::Utf8ToWide("file://" + (outside / "bridge.html").string()),
        PageUrl("bridge.html"),
    };
    TestBrowser& b = Open();
    for (const std::wstring& page : pages) {
        const bool ours = page == PageUrl("bridge.html");
        ASSERT_TRUE(Load(b, page));
        for (const Request& r : requests) {
            SCOPED_TRACE(TestBrowser::Narrow(page + L" " + r.method + L" " + r.body));
            ASSERT_EQ(Call(b, L"send", {r.body, r.method}), UI_S_OK);
            const std::wstring expected = ours ? r.toOurPage : L"not available";
            EXPECT_NE(lastValue_.text.find(expected), std::wstring::npos)
                << TestBrowser::Narrow(lastValue_.text);
        }
    }
    EXPECT_TRUE(b.reports.empty());
    std::filesystem::remove_all(outside);
}

TEST_F(WebTest, APageThatMovesWithinItselfKeepsTheBridge) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    ASSERT_EQ(Call(b, L"moveTo", {L"chapter2"}), UI_S_OK);
    ASSERT_TRUE(
        PumpUntil([&] { return b.GetLocationUrl() == PageUrl("bridge.html") + L"#chapter2"; }));
    b.reports.clear();
    ASSERT_EQ(Call(b, L"report", {L"still"}), UI_S_OK);
    EXPECT_EQ(b.reports.size(), 1u);
    EXPECT_EQ(b.documents, 1);
}

bool IsKey(const std::wstring& text) {
    return text.size() == 32 && text.find_first_not_of(L"0123456789abcdef") == std::wstring::npos;
}

// A frame of another site inside one of our pages calls the bridge by hand:
// with a key it made up, and with the key that a page of its site learnt
// while it was shown at the top of the same view.
TEST_F(WebTest, AFrameOfAnotherOriginCannotCallTheBridge) {
    PageServer server;
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, server.Url("spy.html")));
    ASSERT_TRUE(PumpUntil([&] { return b.title.rfind(L"key:", 0) == 0; }));
    const std::wstring learnt = b.title.substr(4);
    ASSERT_TRUE(IsKey(learnt)) << TestBrowser::Narrow(b.title);
    EXPECT_TRUE(b.calls.empty());  // the spy's own call was refused

    const std::wstring keys[] = {L"", learnt};
    for (const std::wstring& key : keys) {
        SCOPED_TRACE(key.empty() ? "made-up key" : "learnt key");
        ASSERT_TRUE(Load(b, PageUrl("host.html")));
        b.calls.clear();
        b.reports.clear();
        const std::wstring frame = server.Url("intruder.html") + (key.empty() ? L"" : L"?k=" + key);
        ASSERT_EQ(Call(b, L"addFrame", {frame}), UI_S_OK);
        // The host page reports what the frame got.
        const auto fromHost = [&] {
            return std::find_if(b.reports.begin(), b.reports.end(),
                                [](const auto& r) { return !r.empty() && r[0] == Text(L"frame"); });
        };
        ASSERT_TRUE(PumpUntil([&] { return fromHost() != b.reports.end(); }));
        // The frame got no answer of the program (an error, or a blocked
        // request), and the program was not called for it.
        const std::wstring answer = fromHost()->at(1).text;
        EXPECT_TRUE(answer == L"blocked" || answer.find(L"\"e\"") != std::wstring::npos)
            << TestBrowser::Narrow(answer);
        EXPECT_EQ(b.reports.size(), 1u);
    }
}

// Each document of a view has its own key: the key of an earlier document
// of the same page, read by the page itself, no longer calls the program.
TEST_F(WebTest, EachDocumentHasAKeyOfItsOwn) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    ASSERT_EQ(Call(b, L"learnKey", {}), UI_S_OK);
    const std::wstring first = lastValue_.text;
    ASSERT_TRUE(IsKey(first)) << TestBrowser::Narrow(first);
    // By hand with the document's own key: answered.
    b.reports.clear();
    ASSERT_EQ(Call(b, L"callWithKey", {first}), UI_S_OK);
    EXPECT_EQ(lastValue_.text, L"{\"t\":\"u\"}");
    EXPECT_EQ(b.reports, (std::vector<std::vector<ScriptValue>>{{Text(L"by hand")}}));

    // The same page loaded again is a new document with a new key.
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    ASSERT_EQ(Call(b, L"learnKey", {}), UI_S_OK);
    const std::wstring second = lastValue_.text;
    ASSERT_TRUE(IsKey(second)) << TestBrowser::Narrow(second);
    EXPECT_NE(second, first);
    b.reports.clear();
    ASSERT_EQ(Call(b, L"callWithKey", {first}), UI_S_OK);
    EXPECT_NE(lastValue_.text.find(L"\"e\""), std::wstring::npos)
        << TestBrowser::Narrow(lastValue_.text);
    EXPECT_TRUE(b.reports.empty());
    // Its own calls go on.
    ASSERT_EQ(Call(b, L"report", {L"still"}), UI_S_OK);
    EXPECT_EQ(b.reports.size(), 1u);
}

// A page shown again from the history keeps the bridge, whether the engine
// keeps its document or loads it anew.
TEST_F(WebTest, APageShownAgainFromTheHistoryKeepsTheBridge) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    ASSERT_TRUE(Load(b, PageUrl("child.html")));
    b.reports.clear();
    testsupport::EvalScriptText(b, L"history.back(), 1");
    ASSERT_TRUE(PumpUntil([&] { return b.GetLocationUrl() == PageUrl("bridge.html"); }));
    ASSERT_TRUE(
        PumpUntil([&] { return Call(b, L"report", {L"back"}) == UI_S_OK && !b.reports.empty(); }));
    EXPECT_EQ(b.reports[0], std::vector<ScriptValue>{Text(L"back")});
}

}  // namespace
}  // namespace Korvane::webtest
