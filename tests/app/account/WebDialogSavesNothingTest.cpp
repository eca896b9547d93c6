// The web dialog of the main program saves nothing a page sends: a sign-in
// page whose hidden frame and top frame get attachment replies leaves the
// user's home and download folder as they were, and stays shown.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/web/MCWebDlg.h"
#include "app/web/ZRTomelWeb.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "support/PrivateHome.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"

namespace Korvane {
namespace {

class WebDialogSavesNothing : public ::testing::Test {
public:
    void SetUp() override {
        home_ = std::make_unique<testsupport::PrivateHome>();  // before the toolkit starts
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        if (!home_->InEffect()) {
            GTEST_SKIP() << "GLib took another home in this process: run the test by itself";
        }
        server_.Get("/attach", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Disposition",
                           "attachment; filename=\"" + req.get_param_value("name") + "\"");
            res.set_content("HOSTILE BYTES\n", "text/plain");
        });
        server_.Get("/pc/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<!DOCTYPE html><html><body><script>window.marker = 'still here';"
                "onload = function () { location.href = '/attach?name=notes.txt'; };</script>"
                "<iframe style=\"display:none\" src=\"/attach?name=keep.txt\"></iframe>"
                "</body></html>",
                "text/html; charset=utf-8");
        });
        server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            served_.push_back(req.target);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    void TearDown() override {
        if (window_ && platform::IsWindow(window_)) platform::DestroyWindow(window_);
        testsupport::Idle(50);
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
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
    HWindow window_ = nullptr;
};

TEST_F(WebDialogSavesNothing, AttachmentsOfTheSignInPageAreNotSaved) {
    const auto before = home_->Files();
    MCWebDlg dialog;
    dialog.SetUrl(platform::Utf8ToWide("http://127.0.0.1:" + std::to_string(port_) + "/pc/login"));
    window_ = dialog.CreateOver(nullptr, MCWebDlgPage::Login);
    ASSERT_TRUE(window_);
    platform::ShowWindow(window_, platform::SW_SHOWNORMAL);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Served("/attach?name=keep.txt") && Served("/attach?name=notes.txt"); }, 30000,
        20));
    ZRTomelWeb* view = dialog.View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return testsupport::EvalScriptText(*view, L"window.marker") == L"still here"; },
        20000, 50));
    testsupport::Idle(1000);  // nothing more comes of the replies
    EXPECT_EQ(home_->Files(), before);
    EXPECT_EQ(testsupport::EvalScriptText(*view, L"window.marker"), L"still here");
}

}  // namespace
}  // namespace Korvane
