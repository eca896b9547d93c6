#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <thread>

#include "base/Strings.h"
#include "base/http/HostTag.h"
#include "base/http/MCWinHttp.h"
#include "platform/core/Text.h"
#include "platform/net/InflateHttpBody.h"
#include "support/TestServer.h"

using namespace Korvane;
using tomel_test::ScopedEnv;
using tomel_test::TempDir;
using tomel_test::TestServer;

namespace {

std::wstring W(const std::string& s) {
    return platform::Utf8ToWide(s);
}

// A reply sink that records every call and can answer with restarts.
struct RecordingSink : IWinHttp {
    struct Completion {
        bool failed;
        std::wstring url;
        int status;
        std::string body;
        std::wstring location;
        std::wstring setCookie;
    };
    std::vector<Completion> completions;
    std::vector<std::pair<int32_t, double>> progress;
    std::deque<std::wstring> restarts;  // returned one by one from OnHttpComplete
    std::function<void(MCWinHttp*)> onProgress;

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) override {
        completions.push_back({failed, request->GetUrl(), request->StatusCode(),
                               request->GetBodyText(), request->GetLocation(),
                               request->SetCookieHeader()});
        if (restarts.empty()) return std::wstring();
        auto next = restarts.front();
        restarts.pop_front();
        return next;
    }
    void OnHttpProgress(MCWinHttp* request, int32_t percent, double rate) override {
        progress.emplace_back(percent, rate);
        if (onProgress) onProgress(request);
    }
};

std::string Repeat(const std::string& unit, std::size_t size) {
    std::string s;
    while (s.size() < size) s += unit;
    s.resize(size);
    return s;
}

// Each test gets its own data folder (the cookie store lives there).
class MCWinHttpTest : public ::testing::Test {
protected:
    TempDir data_;
    TempDir runtime_;
    ScopedEnv dataEnv_{"TOMEL_DATA_DIR", data_.Path().string()};
    ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
    TestServer server_;

    std::unique_ptr<MCWinHttp> NewRequest(IWinHttp* sink = nullptr) {
        auto r = std::make_unique<MCWinHttp>(sink);
        r->SetAutoFinish(false);
        return r;
    }
};

}  // namespace

TEST(MCWinHttpUrl, CrackUrlAndPort) {
    struct Case {
        const wchar_t* url;
        const wchar_t* host;
        const wchar_t* path;
        bool secure;
        uint16_t port;
    } cases[] = {
        {L"http://www.example.com/a/b.html?x=1#f", L"www.example.com", L"/a/b.html?x=1#f", false,
         80},
        {L"HTTPS://Example.com", L"Example.com", L"/", true, 443},
        {L"http://127.0.0.1:8080/x", L"127.0.0.1", L"/x", false, 8080},
        {L"http://h.example/s?t=12:30&u=1:45", L"h.example", L"/s?t=12:30&u=1:45", false, 30},
        {L"http://user:pw@h.example:81?q", L"h.example", L"/?q", false, 81},
        {L"ftp://h.example/x", L"", L"", false, 80},
        {L"not a url", L"", L"", false, 80},
    };
    for (const auto& c : cases) {
        std::wstring host, path;
        bool secure = true;
        CrackUrl(c.url, host, path, secure);
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
        EXPECT_EQ(secure, c.secure) << c.url;
        EXPECT_EQ(PortOfUrl(c.url, c.secure), c.port) << c.url;
    }
}

TEST(MCWinHttpHeaders, LaterLineReplacesTheSameNameWithoutCaseOrBlanks) {
    struct Case {
        std::vector<std::wstring> added;
        std::vector<std::wstring> lines;
    } cases[] = {
        {{L"Accept:a", L"Referer:r", L"accept:b"}, {L"Referer:r", L"accept:b"}},
        {{L" X-Tag \t: 1", L"x-TAG:2"}, {L"x-TAG:2"}},
        {{L"X-Tag:1", L"X-Tags:2", L"X-Ta:3"}, {L"X-Tag:1", L"X-Tags:2", L"X-Ta:3"}},
        {{L"no colon", L"no colon"}, {L"no colon", L"no colon"}},
        {{L":1", L" :2", L"A:3"}, {L" :2", L"A:3"}},
        {{L"\u00c4rger:1", L"\u00e4rger:2"}, {L"\u00e4rger:2"}},
    };
    for (const auto& c : cases) {
        MCWinHttp request;
        for (const auto& line : c.added) request.AddHeaderLine(line);
        EXPECT_EQ(request.HeaderLines(), c.lines) << c.added.back();
    }
}

TEST_F(MCWinHttpTest, SendsTheHeaderLinesInTheirOrder) {
    server_.Http().Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>ok</html>", "application/octet-stream");
    });
    server_.Start();
    const std::string port = std::to_string(server_.Port());
    struct Case {
        const wchar_t* tag;
        std::string hostLine;
        std::string serverHost;
    } cases[] = {
        {L"", "Host: 127.0.0.1:" + port + "\r\n", "127.0.0.1:" + port},
        {L"qelvoh", "Host: qelvoh\r\n", "qelvoh"},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        auto r = NewRequest(&sink);
        r->SetHostTag(c.tag);
        r->SetReferer(L"http://ref.example/list");
        r->SetAuthorization(L"Basic dXNlcg==");
        ASSERT_TRUE(r->Run(W(server_.Url("/page?id=7")), L""));
        const std::string expected =
            "GET /page?id=7 HTTP/1.1\r\n" + c.hostLine +
            "User-Agent: Mozilla/5.0 (Windows NT 5.1) AppleWebKit/537.31 (KHTML, like Gecko) "
            "Chrome/26.0.1410.64 Safari/537.31\r\n"
            "Accept:text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
            "Referer:http://ref.example/list\r\n"
            "Accept-Encoding:gzip,deflate\r\n"
            "Connection:Keep-Alive\r\n"
            "Accept-Language:zh-cn\r\n"
            "Authorization:Basic dXNlcg==\r\n\r\n";
        EXPECT_EQ(platform::WideToUtf8(r->RequestHeaders()), expected);
        EXPECT_EQ(r->RequestPath(), L"/page?id=7");
        EXPECT_EQ(server_.Requests().back().Header("Host"), c.serverHost);
        EXPECT_EQ(r->StatusCode(), 200);
        EXPECT_EQ(r->ContentLength(), 15);
        EXPECT_EQ(r->ContentType(), L"application/octet-stream");
        EXPECT_EQ(r->ResponseHeaders().rfind(L"HTTP/1.1 200 OK\r\n", 0), 0u);
        EXPECT_EQ(r->ResponseHeadersCopy(), r->ResponseHeaders());
        EXPECT_EQ(r->HostName(), L"127.0.0.1");
        ASSERT_EQ(sink.completions.size(), 1u);
        EXPECT_FALSE(sink.completions[0].failed);
        EXPECT_EQ(sink.completions[0].body, "<html>ok</html>");
    }
}

TEST_F(MCWinHttpTest, PostFromTheUrlSplitMultipartAndAnsiBody) {
    std::string field;  // the multipart field "n" as the server parsed it
    server_.Http().Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.has_file("n")) field = req.get_file_value("n").content;
        res.set_content("posted", "text/plain");
    });
    server_.Start();
    {
        auto r = NewRequest();
        ASSERT_TRUE(r->Run(W(server_.Url("/form|a=1&b=2")), L""));
        const auto got = server_.Requests().back();
        EXPECT_EQ(got.method, "POST");
        EXPECT_EQ(got.target, "/form");
        EXPECT_EQ(got.body, "a=1&b=2");
        EXPECT_EQ(got.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r->GetUrl(), W(server_.Url("/form")));
    }
    {
        // Post data given: the '|' stays part of the URL path.
        auto r = NewRequest();
        r->SetMultipartBoundary(L"----tomel42");
        const std::wstring body =
            L"------tomel42\r\nContent-Disposition: form-data; "
            L"name=\"n\"\r\n\r\n\x4e2d\x6587\r\n------tomel42--\r\n";
        ASSERT_TRUE(r->Run(W(server_.Url("/form")), body));
        const auto got = server_.Requests().back();
        EXPECT_EQ(got.Header("Content-Type"), "multipart/form-data; boundary=----tomel42");
        EXPECT_EQ(field, "\xd6\xd0\xce\xc4");  // the two characters in GBK
    }
}

TEST_F(MCWinHttpTest, PortComesFromTheFirstColonAndDigits) {
    server_.Http().Get("/clock", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("tick", "application/octet-stream");
    });
    server_.Start();
    auto r = NewRequest();
    // No port in the authority: the time value's minutes name the port.
    ASSERT_TRUE(r->Run(L"http://127.0.0.1/clock?t=12:" + std::to_wstring(server_.Port()), L""));
    EXPECT_EQ(r->GetBodyText(), "tick");
}

TEST_F(MCWinHttpTest, DecodesBodiesByContentEncoding) {
    const std::string page = Repeat("<p>\xd5\xc2\xbd\xda text</p>\n", 4000);
    const std::string large = Repeat("0123456789abcdef", 3 * platform::kInitialInflateBuffer + 777);
    struct Case {
        const char* path;
        const char* encoding;
        std::string wire;
        std::string expected;
    } cases[] = {
        {"/gzip", "gzip", tomel_test::GzipBytes(page), page},
        {"/GZIP", "GZIP", tomel_test::GzipBytes(page), page},
        {"/raw", "deflate", tomel_test::RawDeflateBytes(page), page},
        {"/zlib", "deflate", tomel_test::ZlibBytes(page), page},
        {"/large", "x-gzip", tomel_test::GzipBytes(large), large},
        {"/broken", "gzip", "not gzip at all", "not gzip at all"},
        {"/plain", "", page, page},
    };
    for (const auto& c : cases) {
        server_.Http().Get(c.path, [&c](const httplib::Request&, httplib::Response& res) {
            if (*c.encoding) res.set_header("Content-Encoding", c.encoding);
            res.set_content(c.wire, "application/octet-stream");
        });
    }
    server_.Start();
    for (const auto& c : cases) {
        auto r = NewRequest();
        ASSERT_TRUE(r->Run(W(server_.Url(c.path)), L"")) << c.path;
        auto& body = r->GetBody();
        ASSERT_EQ(body.Size(), c.expected.size()) << c.path;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.Data()), body.Size()), c.expected)
            << c.path;
        EXPECT_TRUE(r->IsBodyDecoded());
        EXPECT_EQ(&r->GetBody(), &body);
        EXPECT_EQ(r->GetBody().Size(), c.expected.size()) << "decoded once: " << c.path;
    }
}

TEST_F(MCWinHttpTest, BodyAskedForDuringTheDownloadIsStillDecoded) {
    const std::string page(200000, 'g');
    server_.Http().Get("/gz", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(tomel_test::GzipBytes(page), "application/octet-stream");
    });
    server_.Start();
    RecordingSink sink;
    sink.onProgress = [](MCWinHttp* request) { request->GetBody(); };
    auto r = NewRequest(&sink);
    ASSERT_TRUE(r->Run(W(server_.Url("/gz")), L""));
    ASSERT_FALSE(sink.progress.empty());
    EXPECT_EQ(r->GetBodyText(), page);
    EXPECT_EQ(GetCookieStorePath(), W(data_.File("cookies.txt")));
}

TEST_F(MCWinHttpTest, DecompressionBombFailsTheAttempt) {
    const std::string bomb = tomel_test::GzipBytes(std::string(platform::kMaxHttpBody + 4096, 'a'));
    server_.Http().Get("/bomb", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bomb, "application/octet-stream");
    });
    server_.Start();
    RecordingSink sink;
    auto r = NewRequest(&sink);
    EXPECT_FALSE(r->Run(W(server_.Url("/bomb")), L""));
    ASSERT_EQ(sink.completions.size(), 1u);
    EXPECT_TRUE(sink.completions[0].failed);
    EXPECT_EQ(r->GetBody().Size(), 0u);
}

TEST_F(MCWinHttpTest, ServerErrorIsRetriedThenReportedOnce) {
    server_.Http().Get("/error", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("boom", "text/plain");
    });
    server_.Start();
    RecordingSink sink;
    auto r = NewRequest(&sink);
    r->SetRetryLimit(2);
    EXPECT_FALSE(r->Run(W(server_.Url("/error")), L""));
    EXPECT_EQ(server_.RequestCount(), 3u);
    ASSERT_EQ(sink.completions.size(), 1u);
    EXPECT_TRUE(sink.completions[0].failed);
    EXPECT_EQ(sink.completions[0].status, 500);
    EXPECT_EQ(r->GetStatusText(), L"已停止");
}

TEST_F(MCWinHttpTest, RedirectOffKeepsLocationAndTheSinkMayFollowIt) {
    server_.Http().Post("/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/home", 302);
    });
    server_.Http().Get("/home", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("welcome", "application/octet-stream");
    });
    server_.Start();
    RecordingSink sink;
    sink.restarts = {W(server_.Url("/home"))};
    auto r = NewRequest(&sink);
    r->SetAllowRedirects(false);
    r->SetRetryLimit(1);  // retries repeat the failed attempt; the restart resets the count
    EXPECT_TRUE(r->Run(W(server_.Url("/login")), L"user=a"));
    ASSERT_EQ(sink.completions.size(), 2u);
    EXPECT_TRUE(sink.completions[0].failed);
    EXPECT_EQ(sink.completions[0].status, 302);
    EXPECT_EQ(sink.completions[0].location, L"/home");
    EXPECT_FALSE(sink.completions[1].failed);
    EXPECT_EQ(sink.completions[1].body, "welcome");
    EXPECT_EQ(sink.completions[1].url, W(server_.Url("/home")));
    const auto reqs = server_.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[1].method, "POST");
    EXPECT_EQ(reqs[2].method, "GET");  // the restart drops the post data
    EXPECT_TRUE(reqs[2].body.empty());
    EXPECT_EQ(r->GetLocation(), L"");
}

TEST_F(MCWinHttpTest, RestartChainFetchesEveryAddressWithTheSameObject) {
    server_.Http().Get(R"(/step/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        if (req.matches[1] == "2") {
            res.status = 404;
            return;
        }
        res.set_content("step " + std::string(req.matches[1]), "application/octet-stream");
    });
    server_.Start();
    RecordingSink sink;
    sink.restarts = {W(server_.Url("/step/2")), W(server_.Url("/step/3")),
                     W(server_.Url("/step/4"))};
    auto r = NewRequest(&sink);
    r->SetRetryLimit(1);
    EXPECT_TRUE(r->Run(W(server_.Url("/step/1")), L""));
    ASSERT_EQ(sink.completions.size(), 4u);
    const bool failed[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sink.completions[i].failed, failed[i]) << i;
        EXPECT_EQ(sink.completions[i].url, W(server_.Url("/step/" + std::to_string(i + 1))));
    }
    EXPECT_EQ(sink.completions[3].body, "step 4");
    // 1, 2, 2 again (one retry), 3, 4: each restart starts with a fresh retry count.
    EXPECT_EQ(server_.RequestCount(), 5u);
}

TEST_F(MCWinHttpTest, HttpsToHttpRedirectIsRefusedAndLocationKept) {
    server_.Http().Get("/plain", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("plain", "text/plain");
    });
    server_.Start();
    TestServer secure(true);
    const std::string target = server_.Url("/plain");
    secure.Http().Get("/secure", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target, 302);
    });
    secure.Start();
    ScopedEnv ca("TOMEL_CA_BUNDLE", tomel_test::TestCa::Get().caCert);
    RecordingSink sink;
    auto r = NewRequest(&sink);
    EXPECT_FALSE(r->Run(W(secure.Url("/secure")), L""));
    ASSERT_EQ(sink.completions.size(), 1u);
    EXPECT_TRUE(sink.completions[0].failed);
    EXPECT_EQ(r->StatusCode(), 302);
    EXPECT_EQ(r->GetLocation(), W(target));
    EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(MCWinHttpTest, CookiesAreStoredAndSentOnlyToMatchingHosts) {
    server_.Http().Get("/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "sid=1; path=/; HttpOnly");
        res.set_content("in", "application/octet-stream");
    });
    server_.Http().Get("/next", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Cookie"), "application/octet-stream");
    });
    server_.Start();
    const std::string port = std::to_string(server_.Port());
    RecordingSink sink;
    sink.restarts = {W(server_.Url("/next"))};
    auto r = NewRequest(&sink);
    r->SetCookieWriteBack(true);
    ASSERT_TRUE(r->Run(W(server_.Url("/login")), L""));
    ASSERT_EQ(sink.completions.size(), 2u);
    EXPECT_EQ(sink.completions[0].setCookie, L"sid=1; path=/; HttpOnly");
    EXPECT_EQ(r->SetCookieHeader(), L"");  // the last 200 answer had none
    // The attributes describe the cookie; they are not cookies.
    ASSERT_EQ(r->Cookies().size(), 1u);
    EXPECT_EQ(r->Cookies()[0].Name, L"sid");
    EXPECT_EQ(r->Cookies()[0].Domain, L"127.0.0.1");
    ASSERT_EQ(sink.completions.size(), 2u);
    EXPECT_EQ(sink.completions[1].body, "sid=1");  // sent back within the run

    // A later run reads the store; another host never gets the cookie.
    auto again = NewRequest();
    ASSERT_TRUE(again->Run(W(server_.Url("/next")), L""));
    EXPECT_EQ(again->GetBodyText(), "sid=1");
    auto other = NewRequest();
    ASSERT_TRUE(other->Run(L"http://localhost:" + W(port) + L"/next", L""));
    EXPECT_EQ(other->GetBodyText(), "");
    std::ifstream file(data_.File("cookies.txt"));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\t1"), std::string::npos)
        << text;

    // Without write-back nothing reaches the store.
    server_.Http().Get("/quiet", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "quiet=1");
        res.set_content("", "application/octet-stream");
    });
    auto quiet = NewRequest();
    ASSERT_TRUE(quiet->Run(W(server_.Url("/quiet")), L""));
    auto check = NewRequest();
    ASSERT_TRUE(check->Run(W(server_.Url("/next")), L""));
    EXPECT_EQ(check->GetBodyText(), "sid=1");
}

TEST_F(MCWinHttpTest, CookieHeaderMatchesDomainsNotSubstrings) {
    MCWinHttp r;
    r.AddCookie(L"a", L"1", L"example.com", false);
    r.AddCookie(L"b", L"2", L"www.example.com", true);
    r.AddCookie(L"c", L"3", L"ample.com", false);
    r.AddCookie(L"a", L"4", L"example.com", false);  // same domain and name: replaced
    r.AddCookieHeader(L"WWW.example.com");
    ASSERT_EQ(r.HeaderLines().size(), 1u);
    EXPECT_EQ(r.HeaderLines()[0], L"Cookie: a=4; b=2");
    MCWinHttp other;
    other.SetCookies(r.Cookies());
    other.AddCookieHeader(L"example.com.evil.net");
    EXPECT_TRUE(other.HeaderLines().empty());
}

TEST_F(MCWinHttpTest, CookieTextsAndSetCookieHeadersBecomeEntries) {
    MCWinHttp r;
    r.SetHostName(L"www.example.com");
    // Store text: every pair is a cookie of the host; the first of a name wins.
    r.ParseCookies(L"deep=1; a=2;  deep=3; flag");
    ASSERT_EQ(r.Cookies().size(), 3u);
    EXPECT_EQ(r.Cookies()[0].Value, L"1");
    EXPECT_EQ(r.Cookies()[2].Name, L"");
    EXPECT_EQ(r.Cookies()[2].Value, L"flag");
    EXPECT_EQ(r.Cookies()[1].Domain, L"www.example.com");

    MCWinHttp s;
    s.SetHostName(L"www.example.com");
    s.ParseSetCookie(L"sid=1; path=/; domain=.example.com; expires=Wed, 09 Jun 2038 10:18:14 GMT");
    s.ParseSetCookie(L"evil=1; domain=other.com");  // not this host's domain: dropped
    ASSERT_EQ(s.Cookies().size(), 1u);
    EXPECT_EQ(s.Cookies()[0].Name, L"sid");
    EXPECT_EQ(s.Cookies()[0].Domain, L"example.com");
    EXPECT_FALSE(s.Cookies()[0].HostOnly);
    s.ParseSetCookie(L"sid=; domain=example.com; Max-Age=0");  // deleted again
    EXPECT_TRUE(s.Cookies().empty());
}

TEST_F(MCWinHttpTest, StopDuringTheBodyDeliversNothing) {
    std::atomic<bool> release{false};
    server_.Http().Get("/long", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(50 * 1000 * 1000, "application/octet-stream",
                                 [&](size_t, size_t, httplib::DataSink& sink) {
                                     if (release) return false;
                                     std::string chunk(16 * 1024, 'z');
                                     sink.write(chunk.data(), chunk.size());
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     return true;
                                 });
    });
    server_.Start();
    RecordingSink sink;
    sink.onProgress = [](MCWinHttp* request) {
        if (request->GetBody().Size() == 0) SetEventHandle(request->StopEvent().Get());
    };
    auto r = NewRequest(&sink);
    EXPECT_FALSE(r->Run(W(server_.Url("/long")), L""));
    release = true;
    EXPECT_TRUE(sink.completions.empty());
    EXPECT_EQ(sink.progress.size(), 1u);
    EXPECT_EQ(r->GetStatusText(), L"已停止");
}

TEST_F(MCWinHttpTest, ProgressInPercentAndRate) {
    const std::string body(600 * 1024, 'p');
    server_.Http().Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
    });
    server_.Http().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                sink.write(body.data() + offset,
                           std::min<std::size_t>(64 * 1024, body.size() - offset));
                return true;
            });
    });
    server_.Start();
    {
        RecordingSink sink;
        auto r = NewRequest(&sink);
        ASSERT_TRUE(r->Run(W(server_.Url("/sized")), L""));
        ASSERT_FALSE(sink.progress.empty());
        EXPECT_EQ(sink.progress.back().first, 100);
        for (std::size_t i = 1; i < sink.progress.size(); ++i) {
            EXPECT_GE(sink.progress[i].first, sink.progress[i - 1].first);
        }
        for (const auto& p : sink.progress) EXPECT_GE(p.second, 0.0);
        // The text shows the percent reached before the last chunk.
        const std::wstring text = r->GetStatusText();
        EXPECT_EQ(text.rfind(L"正在接收数据(", 0), 0u) << platform::WideToUtf8(text);
        EXPECT_NE(text, L"正在接收数据(100%) ...");
        EXPECT_EQ(r->GetBody().Size(), body.size());
    }
    {
        RecordingSink sink;
        auto r = NewRequest(&sink);
        ASSERT_TRUE(r->Run(W(server_.Url("/chunked")), L""));
        EXPECT_EQ(r->ContentLength(), 0);
        ASSERT_FALSE(sink.progress.empty());
        for (const auto& p : sink.progress) EXPECT_EQ(p.first, 0);
        EXPECT_EQ(r->GetStatusText(), L"正在接收数据(0%) ...");
        EXPECT_EQ(r->GetBody().Size(), body.size());
    }
}

TEST_F(MCWinHttpTest, HeadersOnlySkipsTheBody) {
    server_.Http().Get("/file", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(100000, 'f'), "application/zip");
    });
    server_.Start();
    RecordingSink sink;
    auto r = NewRequest(&sink);
    r->SetHeadersOnly(true);
    ASSERT_TRUE(r->Run(W(server_.Url("/file")), L""));
    EXPECT_EQ(r->ContentLength(), 100000);
    EXPECT_EQ(r->ContentType(), L"application/zip");
    EXPECT_EQ(r->GetBody().Size(), 0u);
    EXPECT_TRUE(sink.progress.empty());
    ASSERT_EQ(sink.completions.size(), 1u);
    EXPECT_FALSE(sink.completions[0].failed);
}

TEST_F(MCWinHttpTest, AbortEndsCallbacksAndConnectFailureIsReported) {
    server_.Start();
    const int port = server_.Port();
    server_.Stop();
    RecordingSink sink;
    auto r = NewRequest(&sink);
    r->Abort();
    EXPECT_EQ(r->GetSink(), nullptr);
    EXPECT_FALSE(r->Run(L"http://127.0.0.1:" + std::to_wstring(port) + L"/", L""));
    EXPECT_TRUE(sink.completions.empty());

    RecordingSink refused;
    auto q = NewRequest(&refused);
    EXPECT_FALSE(q->Run(L"http://127.0.0.1:" + std::to_wstring(port) + L"/", L""));
    ASSERT_EQ(refused.completions.size(), 1u);
    EXPECT_TRUE(refused.completions[0].failed);
    EXPECT_EQ(q->GetStatusText(), L"已停止");

    RecordingSink badScheme;
    auto f = NewRequest(&badScheme);
    EXPECT_FALSE(f->Run(L"ftp://127.0.0.1/", L""));
    ASSERT_EQ(badScheme.completions.size(), 1u);
    EXPECT_TRUE(badScheme.completions[0].failed);
}

TEST_F(MCWinHttpTest, CookiesOfARedirectedAnswerBelongToItsHost) {
    std::string target;  // known once the server listens
    server_.Http().Get("/jump", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target, 302);
    });
    server_.Http().Get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "x=1");
        res.set_content("set", "application/octet-stream");
    });
    server_.Http().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Cookie"), "application/octet-stream");
    });
    server_.Start();
    target = "http://localhost:" + std::to_string(server_.Port()) + "/set";
    auto r = NewRequest();
    r->SetCookieWriteBack(true);
    ASSERT_TRUE(r->Run(W(server_.Url("/jump")), L""));
    ASSERT_EQ(r->Cookies().size(), 1u);
    EXPECT_EQ(r->Cookies()[0].Domain, L"localhost");
    auto sameHost = NewRequest();
    ASSERT_TRUE(sameHost->Run(W(target.substr(0, target.size() - 4) + "/echo"), L""));
    EXPECT_EQ(sameHost->GetBodyText(), "x=1");
    auto firstHost = NewRequest();
    ASSERT_TRUE(firstHost->Run(W(server_.Url("/echo")), L""));
    EXPECT_EQ(firstHost->GetBodyText(), "");
}

TEST(HostTag, FromTheDeploySettingsOrTheEnvironment) {
    {
        ScopedEnv env("TOMEL_HOST_TAG", "abcdef");
        EXPECT_EQ(GetHostTag(), L"abcdef");
    }
    ::unsetenv("TOMEL_HOST_TAG");
    const std::wstring tag = GetHostTag();
    ASSERT_EQ(tag.size(), 6u);
    for (wchar_t c : tag) EXPECT_TRUE(c >= L'a' && c <= L'z');
}

// A request on its own thread that no manager started stays with its owner
// after the run, body and all, though auto-finish is on.
TEST_F(MCWinHttpTest, ARequestStartedWithoutAManagerKeepsItsBodyForItsOwner) {
    const std::string large(300 * 1024, 'k');
    server_.Http().Get("/large", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(large, "application/octet-stream");
    });
    server_.Start();
    RecordingSink sink;
    auto r = std::make_unique<MCWinHttp>(&sink);
    ASSERT_TRUE(r->AutoFinish());
    ASSERT_TRUE(r->Start(W(server_.Url("/large"))));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (r->IsRunning() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(r->IsRunning());
    ASSERT_EQ(sink.completions.size(), 1u);
    EXPECT_EQ(sink.completions[0].body, large);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->GetBody().Data()), r->BodySize()),
              large);
}
