#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/net/HttpTransfer.h"
#include "support/TestServer.h"

using namespace Korvane::platform;
using tomel_test::ScopedEnv;
using tomel_test::TestServer;

namespace {

// Sink that records everything and can stop after a number of body bytes.
struct RecordingSink : IHttpTransferSink {
    std::vector<HttpTransferPhase> phases;
    HttpResponseHead head;
    int heads = 0;
    bool wantBody = true;
    std::string body;
    std::size_t stopAfterBytes = 0;  // 0: never
    std::atomic<bool> stop{false};

    bool ShouldStop() override { return stop.load(); }
    void OnPhase(HttpTransferPhase p) override { phases.push_back(p); }
    bool OnResponseHead(const HttpResponseHead& h) override {
        head = h;
        ++heads;
        return wantBody;
    }
    bool OnBodyData(const char* data, std::size_t size) override {
        body.append(data, size);
        if (stopAfterBytes && body.size() >= stopAfterBytes) stop = true;
        return true;
    }
};

HttpTransferRequest Get(const TestServer& server, const std::string& path, bool secure = false) {
    HttpTransferRequest r;
    r.secure = secure;
    r.host = "127.0.0.1";
    r.port = static_cast<std::uint16_t>(server.Port());
    r.path = path;
    r.connectTimeoutMs = 5000;
    r.receiveTimeoutMs = 5000;
    r.sendTimeoutMs = 5000;
    return r;
}

}  // namespace

TEST(HttpTransfer, SendsHeaderLinesInOrderAsGiven) {
    TestServer server;
    server.Http().Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/html");
        res.set_header("X-Multi", "one");
    });
    server.Start();
    auto req = Get(server, "/page?q=1");
    req.userAgent = "Agent/1.0";
    req.headerLines = {"Cookie: a=1; b=2", "Accept:text/html", "Referer:http://r.example/",
                       "Accept-Language:zh-cn", "Host: "};
    RecordingSink sink;
    auto out = PerformHttpTransfer(req, sink);
    ASSERT_EQ(out.result, HttpTransferResult::Completed) << out.error;
    EXPECT_EQ(sink.body, "hello");
    EXPECT_EQ(out.head.statusCode, 200);
    EXPECT_EQ(sink.heads, 1);
    const std::string expected =
        "GET /page?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
        "\r\nUser-Agent: Agent/1.0\r\nCookie: a=1; b=2\r\nAccept:text/html\r\n"
        "Referer:http://r.example/\r\nAccept-Language:zh-cn\r\n\r\n";
    EXPECT_EQ(out.head.requestHeaders, expected);
    ASSERT_EQ(server.RequestCount(), 1u);
    const auto r = server.Requests()[0];
    EXPECT_EQ(r.Header("Accept"), "text/html");
    EXPECT_EQ(r.Header("Cookie"), "a=1; b=2");
    EXPECT_FALSE(r.HasHeader("Expect"));
    std::string v;
    EXPECT_TRUE(out.head.Find("x-multi", v));
    EXPECT_EQ(v, "one");
    EXPECT_EQ(out.head.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(out.head.rawHeaders.substr(out.head.rawHeaders.size() - 4), "\r\n\r\n");
    EXPECT_EQ(sink.phases, (std::vector<HttpTransferPhase>{HttpTransferPhase::Connecting,
                                                           HttpTransferPhase::SendingRequest,
                                                           HttpTransferPhase::ReceivingResponse}));
}

TEST(HttpTransfer, HeaderLinesWithLineBreaksAreNotSent) {
    // A Referer made from a downloaded page must not smuggle in header lines.
    TestServer server;
    server.Http().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("x", "text/plain");
    });
    server.Start();
    auto req = Get(server, "/");
    req.headerLines = {"Referer:http://r.example/\r\nX-Injected: 1", "Accept-Language:zh\ncn",
                       "Accept:text/html"};
    RecordingSink sink;
    auto out = PerformHttpTransfer(req, sink);
    ASSERT_EQ(out.result, HttpTransferResult::Completed) << out.error;
    const auto r = server.Requests()[0];
    EXPECT_FALSE(r.HasHeader("X-Injected"));
    EXPECT_FALSE(r.HasHeader("Referer"));
    EXPECT_FALSE(r.HasHeader("Accept-Language"));
    EXPECT_EQ(r.Header("Accept"), "text/html");
}

TEST(HttpTransfer, HostLineReplacesTheDerivedHost) {
    TestServer server;
    server.Http().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("x", "text/plain");
    });
    server.Start();
    auto req = Get(server, "/");
    req.headerLines = {"Host: qelvoz"};
    RecordingSink sink;
    ASSERT_EQ(PerformHttpTransfer(req, sink).result, HttpTransferResult::Completed);
    EXPECT_EQ(server.Requests()[0].Header("Host"), "qelvoz");
}

TEST(HttpTransfer, PostSendsTheBodyWithoutExpect) {
    TestServer server;
    server.Http().Post("/form", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("got " + std::to_string(req.body.size()), "text/plain");
    });
    server.Start();
    auto req = Get(server, "/form");
    req.verb = "POST";
    req.body = std::string(5000, 'x');
    req.headerLines = {"Content-Type: application/x-www-form-urlencoded"};
    RecordingSink sink;
    auto out = PerformHttpTransfer(req, sink);
    ASSERT_EQ(out.result, HttpTransferResult::Completed) << out.error;
    EXPECT_EQ(sink.body, "got 5000");
    const auto r = server.Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(r.HasHeader("Expect"));
}

TEST(HttpTransfer, PathIsPercentEncodedForSpacesAndNonAscii) {
    EXPECT_EQ(EscapeUrlText("/a b/\xe4\xb8\xad?k=%41&x=\"y\""), "/a%20b/%E4%B8%AD?k=%41&x=\"y\"");
    TestServer server;
    server.Http().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "text/plain");
    });
    server.Start();
    RecordingSink sink;
    ASSERT_EQ(PerformHttpTransfer(Get(server, "/dir name/\xe4\xb8\xad.html"), sink).result,
              HttpTransferResult::Completed);
    EXPECT_EQ(server.Requests()[0].target, "/dir%20name/%E4%B8%AD.html");
}

TEST(HttpTransfer, RedirectsFollowedOrReported) {
    TestServer server;
    server.Http().Get("/from", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/to", 302);
    });
    server.Http().Get("/to", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("end", "text/plain");
    });
    server.Http().Get("/loop", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/loop", 302);
    });
    server.Start();

    RecordingSink followed;
    auto out = PerformHttpTransfer(Get(server, "/from"), followed);
    ASSERT_EQ(out.result, HttpTransferResult::Completed);
    EXPECT_EQ(out.head.statusCode, 200);
    EXPECT_EQ(followed.body, "end");
    EXPECT_EQ(out.head.requestHeaders.rfind("GET /to ", 0), 0u);
    EXPECT_EQ(out.head.effectiveUrl, server.Url("/to"));

    auto noFollow = Get(server, "/from");
    noFollow.followRedirects = false;
    RecordingSink reported;
    reported.wantBody = false;
    out = PerformHttpTransfer(noFollow, reported);
    ASSERT_EQ(out.result, HttpTransferResult::Completed);
    EXPECT_EQ(reported.head.statusCode, 302);
    std::string location;
    EXPECT_TRUE(reported.head.Find("Location", location));
    EXPECT_EQ(location, "/to");

    RecordingSink looping;
    out = PerformHttpTransfer(Get(server, "/loop"), looping);
    EXPECT_EQ(out.result, HttpTransferResult::Failed);
    EXPECT_EQ(out.head.statusCode, 302);
    EXPECT_EQ(looping.heads, 0);
    EXPECT_EQ(server.RequestCount(), 2u + 1u + 1u + static_cast<std::size_t>(kMaxHttpRedirects));
}

TEST(HttpTransfer, StopsBetweenChunks) {
    TestServer server;
    std::atomic<bool> release{false};
    server.Http().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= 10 * 1000 * 1000 || release) {
                sink.done();
                return true;
            }
            std::string chunk(1000, 'a');
            sink.write(chunk.data(), chunk.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return true;
        });
    });
    server.Start();
    RecordingSink sink;
    sink.stopAfterBytes = 3000;
    auto out = PerformHttpTransfer(Get(server, "/slow"), sink);
    release = true;
    EXPECT_EQ(out.result, HttpTransferResult::Stopped);
    EXPECT_GE(sink.body.size(), 3000u);
    EXPECT_LT(sink.body.size(), 100000u);
}

TEST(HttpTransfer, StopWhileWaitingForTheAnswer) {
    TestServer server;
    std::atomic<bool> release{false};
    server.Http().Get("/wait", [&](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 500 && !release; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        res.set_content("late", "text/plain");
    });
    server.Start();
    RecordingSink sink;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sink.stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    auto out = PerformHttpTransfer(Get(server, "/wait"), sink);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    release = true;
    EXPECT_EQ(out.result, HttpTransferResult::Stopped);
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(sink.heads, 0);
}

TEST(HttpTransfer, ReceiveTimeoutIsIdleTime) {
    TestServer server;
    std::atomic<bool> release{false};
    server.Http().Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 500 && !release; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        res.set_content("late", "text/plain");
    });
    // A slow but steady body outlives the idle time-out.
    server.Http().Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 20) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sink.write("x", 1);
            return true;
        });
    });
    server.Start();
    auto silent = Get(server, "/silent");
    silent.receiveTimeoutMs = 300;
    RecordingSink sink;
    auto out = PerformHttpTransfer(silent, sink);
    release = true;
    EXPECT_EQ(out.result, HttpTransferResult::Failed);
    EXPECT_TRUE(out.timedOut);

    auto trickle = Get(server, "/trickle");
    trickle.receiveTimeoutMs = 1000;  // ten gaps; the whole body takes twice as long
    RecordingSink slow;
    out = PerformHttpTransfer(trickle, slow);
    EXPECT_EQ(out.result, HttpTransferResult::Completed) << out.error;
    EXPECT_EQ(slow.body, std::string(20, 'x'));
}

TEST(HttpTransfer, ConnectionRefusedFails) {
    int port = 0;
    {
        TestServer gone;
        gone.Start();
        port = gone.Port();
    }
    HttpTransferRequest req;
    req.host = "127.0.0.1";
    req.port = static_cast<std::uint16_t>(port);
    RecordingSink sink;
    auto out = PerformHttpTransfer(req, sink);
    EXPECT_EQ(out.result, HttpTransferResult::Failed);
    EXPECT_FALSE(out.haveHead);

    req.host.clear();
    EXPECT_EQ(PerformHttpTransfer(req, sink).result, HttpTransferResult::Failed);
}

TEST(HttpTransfer, TlsVerifiesAgainstTheConfiguredBundle) {
    TestServer server(true);
    server.Http().Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    server.Start();
    {
        // The system's bundle does not know the test CA.
        ScopedEnv env("TOMEL_CA_BUNDLE", "");
        RecordingSink sink;
        auto out = PerformHttpTransfer(Get(server, "/secure", true), sink);
        EXPECT_EQ(out.result, HttpTransferResult::Failed);
        EXPECT_TRUE(sink.body.empty());
    }
    ScopedEnv env("TOMEL_CA_BUNDLE", tomel_test::TestCa::Get().caCert);
    RecordingSink sink;
    auto out = PerformHttpTransfer(Get(server, "/secure", true), sink);
    ASSERT_EQ(out.result, HttpTransferResult::Completed) << out.error;
    EXPECT_EQ(sink.body, "secret");
    // The certificate names 127.0.0.1, not this name.
    auto wrongName = Get(server, "/secure", true);
    wrongName.host = "127.0.0.2";
    RecordingSink mismatch;
    EXPECT_EQ(PerformHttpTransfer(wrongName, mismatch).result, HttpTransferResult::Failed);
}

TEST(HttpTransfer, HttpsToHttpRedirectIsRefused) {
    TestServer plain;
    plain.Http().Get("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("plain", "text/plain");
    });
    plain.Start();
    TestServer secure(true);
    const std::string target = plain.Url("/target");
    secure.Http().Get("/down", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target, 302);
    });
    secure.Http().Get("/up", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/end", 301);
    });
    secure.Http().Get("/end", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    secure.Start();
    ScopedEnv env("TOMEL_CA_BUNDLE", tomel_test::TestCa::Get().caCert);

    RecordingSink sink;
    auto out = PerformHttpTransfer(Get(secure, "/down", true), sink);
    EXPECT_EQ(out.result, HttpTransferResult::Failed);
    EXPECT_EQ(out.head.statusCode, 302);
    std::string location;
    EXPECT_TRUE(out.head.Find("Location", location));
    EXPECT_EQ(location, target);
    EXPECT_EQ(plain.RequestCount(), 0u);

    RecordingSink same;
    out = PerformHttpTransfer(Get(secure, "/up", true), same);
    EXPECT_EQ(out.result, HttpTransferResult::Completed);
    EXPECT_EQ(same.body, "ok");
}

TEST(HttpTransfer, ProxyFromEnvironmentExceptForLocalNames) {
    TestServer proxy;
    proxy.Http().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("via proxy", "text/plain");
    });
    proxy.Start();
    TestServer direct;
    direct.Http().Get("/d", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("direct", "text/plain");
    });
    direct.Start();
    ScopedEnv httpProxy("http_proxy", proxy.Base());
    ScopedEnv noProxy("no_proxy", "");

    HttpTransferRequest req;
    req.host = "books.example.test";
    req.port = 80;
    req.path = "/chapter/1.html";
    RecordingSink viaProxy;
    auto out = PerformHttpTransfer(req, viaProxy);
    ASSERT_EQ(out.result, HttpTransferResult::Completed) << out.error;
    EXPECT_EQ(viaProxy.body, "via proxy");
    ASSERT_EQ(proxy.RequestCount(), 1u);
    EXPECT_EQ(proxy.Requests()[0].target, "http://books.example.test/chapter/1.html");

    auto local = Get(direct, "/d");
    local.host = "localhost";
    RecordingSink bypass;
    out = PerformHttpTransfer(local, bypass);
    ASSERT_EQ(out.result, HttpTransferResult::Completed) << out.error;
    EXPECT_EQ(bypass.body, "direct");
    EXPECT_EQ(proxy.RequestCount(), 1u);
}

TEST(HttpTransfer, CredentialsStayWithTheFirstHostAcrossRedirects) {
    TestServer server;
    std::string target;
    server.Http().Get("/away", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(target, 302);
    });
    server.Http().Get("/landing", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("landed", "text/plain");
    });
    server.Start();
    target = "http://localhost:" + std::to_string(server.Port()) + "/landing";
    auto req = Get(server, "/away");
    req.headerLines = {"Cookie: sid=secret", "Authorization:Basic dXNlcg==", "Host: qelvoz"};
    RecordingSink sink;
    ASSERT_EQ(PerformHttpTransfer(req, sink).result, HttpTransferResult::Completed);
    EXPECT_EQ(sink.body, "landed");
    const auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].Header("Cookie"), "sid=secret");
    EXPECT_EQ(reqs[0].Header("Host"), "qelvoz");
    EXPECT_FALSE(reqs[1].HasHeader("Cookie"));
    EXPECT_FALSE(reqs[1].HasHeader("Authorization"));
    EXPECT_EQ(reqs[1].Header("Host"), "localhost:" + std::to_string(server.Port()));
}
