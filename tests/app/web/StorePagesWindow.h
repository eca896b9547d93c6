// The main window with its store pages on a real X server, over a data
// folder of the test's own holding the pages as a user gets them: unpacked
// from the built pack. A test creates and shows the window itself.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/web/MCBookWeb.h"
#include "app/web/MCStorePages.h"
#include "database/MCBookDataBase.h"
#include "platform/core/TestTempDir.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/ResourcePack.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/TestPaths.h"

namespace Korvane::testing {

class StorePagesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        ::setenv("TOMEL_DATA_DIR", dir_.Path().c_str(), 1);
        MCBookDataBase& db = MCBookDataBase::Instance();
        db.Open(tomel_test::WidePath(dir_.Path() / "idata.dll"));
        db.EnsureTables();
        ExtractResourcePackAt(
            platform::Utf8ToWide(std::string(TOMEL_BINARY_DIR) + "/pack/BookResource.dll"),
            platform::Utf8ToWide(dir_.Path().string() + "/"));
        window_ = new ZRTomelWnd();
        pages_ = &window_->Features().Add<MCStorePages>();
    }
    void TearDown() override {
        if (handle_ && platform::IsWindow(handle_)) platform::DestroyWindow(handle_);
        testsupport::PumpPending();
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
    MCBookWeb* View(int id) const { return window_->FindControl<MCBookWeb>(id); }

    TestTempDir dir_;
    ZRTomelWnd* window_ = nullptr;
    MCStorePages* pages_ = nullptr;
    platform::HWindow handle_ = nullptr;
};

}  // namespace Korvane::testing
