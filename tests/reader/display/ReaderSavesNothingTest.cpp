// The reader's page view saves nothing a page sends: a script in the page
// that starts downloads (a link with download to a data address, a hidden
// frame with an attachment reply) leaves the user's home and download folder
// as they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Text.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "support/AttachmentServer.h"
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
        server_.Start();
    }
    void TearDown() override {
        ReaderWindowFixture::TearDown();
        server_.Stop();
        home_.reset();
    }

    std::unique_ptr<testsupport::PrivateHome> home_;
    testsupport::AttachmentServer server_;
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
    const std::wstring frame = platform::Utf8ToWide(server_.Url("/attach?name=keep.txt"));
    EXPECT_EQ(Eval(L"var a = document.createElement('a'); a.download = 'notes.txt';"
                   L" a.href = 'data:text/plain,HOSTILE'; document.body.appendChild(a); a.click();"
                   L" var f = document.createElement('iframe'); f.style.display = 'none';"
                   L" f.src = '" +
                   frame + L"'; document.body.appendChild(f); window.marker = 'still here'"),
              L"still here");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return server_.Served("/attach?name=keep.txt"); },
                                       testsupport::kLoadedWaitMs, 20));
    testsupport::Idle(1500);  // nothing more comes of either
    EXPECT_EQ(home_->Files(), before);
    EXPECT_EQ(Eval(L"window.marker"), L"still here");
}

}  // namespace
}  // namespace Korvane
