// The reader program's windows built from its layout resource with the
// look-up audit on: every control the reader window and the reader's export
// window look up by type is in the layout and of that type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZRDataShare.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "support/RealDisplay.h"
#include "ui/core/ZRLookupAudit.h"

namespace Korvane {
namespace {

using testsupport::PumpUntil;

std::vector<std::wstring> TakeMisses() {
    std::vector<std::wstring> misses;
    for (const ZRLookupMiss& miss : ZRLookupAudit::Take()) misses.push_back(miss.Describe());
    return misses;
}

class ReaderLayoutLookups : public testing::ReaderDisplay {
protected:
    void SetUp() override {
        ReaderDisplay::SetUp();
        if (!Started()) return;
        // No book waits in the hand-off block.
        ZRDataShare share;
        if (share.Open()) share.Clear();
        ZRLookupAudit::Take();
        ZRLookupAudit::SetEnabled(true);
    }
    void TearDown() override {
        ZRLookupAudit::SetEnabled(false);
        ReaderDisplay::TearDown();
    }
};

TEST_F(ReaderLayoutLookups, TheReaderWindowAndItsExportWindowFindTheirControls) {
    auto* reader = new ZRTomelReaderWnd;
    ASSERT_TRUE(reader->Create(nullptr, L"Vellora阅读器", 0x06CF0000, 0, platform::CW_USEDEFAULT,
                               platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
                               platform::CW_USEDEFAULT));
    const HWindow window = reader->GetHWND();
    reader->ShowWindow(true, false);  // the first paint initialises the layout
    ASSERT_TRUE(PumpUntil([&] { return reader->IsInitialised(); }, 10000));
    EXPECT_EQ(TakeMisses(), std::vector<std::wstring>{});

    OpenExportWindow(L"2001", L"fxutf", window, kReaderExportLayout);
    ASSERT_FALSE(GetExportWindows().empty());
    const HWindow exportWindow = GetExportWindows().back()->GetHWND();
    platform::ShowWindow(exportWindow, platform::SW_SHOWNOACTIVATE);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(TakeMisses(), std::vector<std::wstring>{});
    platform::DestroyWindow(exportWindow);
    platform::DestroyWindow(window);
    PumpUntil([] { return false; }, 100);
}

}  // namespace
}  // namespace Korvane
