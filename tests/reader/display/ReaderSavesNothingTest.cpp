// The reader's page view saves nothing a page sends: a script in the page
// that starts downloads (a link with download to a data address, a hidden
// frame with an attachment reply) leaves the user's home and download folder
// as they were.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Text.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "support/PrivateHome.h"

namespace Korvane {
namespace {

class ReaderSavesNothing : public testing::ReaderWindowFixture {
protected:
    void SetUp() override {
        home_ = std::make_unique<testsupport::PrivateHome>();  // before the toolkit starts
        ReaderWindowFixture::SetUp();
        if (!Started()) return;
        if (!home_->InEffect()) {
            GTEST_SKIP() << "GLib took another home in this process: run the test by itself";
        }
        server_.Get("/attach", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Disposition",
                           "attachment; filename=\"" + req.get_param_value("name") + "\"");
            res.set_content("HOSTILE BYTES\n", "text/plain");
        });
        server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            served_.push_back(req.target);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    void TearDown() override {
        ReaderWindowFixture::TearDown();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
        home_.reset();
    }
    bool Served(const std::string& target) {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::find(served_.begin(), served_.end(), target) != served_.end();
    }

    std::unique_ptr<testsupport::PrivateHome> home_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> served_;
};

TEST_F(ReaderSavesNothing, DownloadsStartedInItsPageAreNotSaved) {
    const auto before = home_->Files();
    ASSERT_TRUE(testing::FetchBookList(L"fxutf", L"2001"));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // A chapter shown, as the reader shows it.
    testing::WriteCachedChapter(L"fxutf", L"2001", L"2", L"<p>chapter two</p>");
    wnd_->SetBook(L"fxutf", L"2001");
    wnd_->SetListMode(false);
    wnd_->GetView()->SetPreferCache(true);
    wnd_->GetView()->OpenChapter(L"fxutf", L"2001", L"2");
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return wnd_->GetView()->GetLocationUrl().find(L"content.html") != std::wstring::npos &&
                   Eval(L"document.getElementById('text').textContent") == L"chapter two";
        },
        testsupport::kLoadedWaitMs, 50));
    const std::wstring frame =
        platform::Utf8ToWide("http://127.0.0.1:" + std::to_string(port_) + "/attach?name=keep.txt");
    EXPECT_EQ(Eval(L"var a = document.createElement('a'); a.download = 'notes.txt';"
                   L" a.href = 'data:text/plain,HOSTILE'; document.body.appendChild(a); a.click();"
                   L" var f = document.createElement('iframe'); f.style.display = 'none';"
                   L" f.src = '" +
                   frame + L"'; document.body.appendChild(f); window.marker = 'still here'"),
              L"still here");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Served("/attach?name=keep.txt"); },
                                       testsupport::kLoadedWaitMs, 20));
    testsupport::Idle(1500);  // nothing more comes of either
    EXPECT_EQ(home_->Files(), before);
    EXPECT_EQ(Eval(L"window.marker"), L"still here");
}

}  // namespace
}  // namespace Korvane
