// The web dialog of the main program saves nothing a page sends: a sign-in
// page whose hidden frame and top frame get attachment replies leaves the
// user's home and download folder as they were, and stays shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/web/MCWebDlg.h"
#include "app/web/ZRTomelWeb.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "support/AttachmentServer.h"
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
        server_.Routes().Get("/pc/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<!DOCTYPE html><html><body><script>window.marker = 'still here';"
                "onload = function () { location.href = '/attach?name=notes.txt'; };</script>"
                "<iframe style=\"display:none\" src=\"/attach?name=keep.txt\"></iframe>"
                "</body></html>",
                "text/html; charset=utf-8");
        });
        server_.Start();
    }
    void TearDown() override {
        if (window_ && platform::IsWindow(window_)) platform::DestroyWindow(window_);
        testsupport::Idle(50);
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
        server_.Stop();
        home_.reset();
    }

    std::unique_ptr<testsupport::PrivateHome> home_;
    testsupport::AttachmentServer server_;
    HWindow window_ = nullptr;
};

TEST_F(WebDialogSavesNothing, AttachmentsOfTheSignInPageAreNotSaved) {
    const auto before = home_->Files();
    MCWebDlg dialog;
    dialog.SetUrl(platform::Utf8ToWide(server_.Url("/pc/login")));
    window_ = dialog.CreateOver(nullptr, MCWebDlgPage::Login);
    ASSERT_TRUE(window_);
    platform::ShowWindow(window_, platform::SW_SHOWNORMAL);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return server_.Served("/attach?name=keep.txt") &&
                   server_.Served("/attach?name=notes.txt");
        },
        30000, 20));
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
