// The reader's export window: the reader's layout with its own caption ids
// and option group, opened by the reader window's export call, exporting a
// book to the end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ExportTestWorld.h"
#include "app/export/MCExportWnd.h"
#include "platform/gui/Window.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

namespace p = platform;
namespace fs = std::filesystem;
using namespace exporttest;
using Clock = std::chrono::steady_clock;

void Pump() {
    p::Msg msg;
    for (int guard = 0; guard < 10000 && p::PeekMessage(&msg, true); ++guard) {
        if (!ZRPaintManager::TranslateMessage(msg)) p::DispatchMessage(msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, int seconds = 60) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class ReaderExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        World();
        if (!p::InitWindowSystem(p::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        BookSpec book;
        book.siteId = "hand";
        book.storyId = "rdr1";
        book.title = "读者导出";
        for (int i = 0; i < 12; ++i) {
            book.chapters.push_back({"r" + std::to_string(i), "第" + std::to_string(i + 1) + "章",
                                     "\u3000\u3000正文" + std::to_string(i + 1)});
        }
        AddBook(book);
    }
    void TearDown() override {
        while (!GetExportWindows().empty()) {
            p::DestroyWindow(GetExportWindows().back()->GetHWND());
            Pump();
        }
        p::ShutdownWindowSystem();
    }
    MCExportWnd* Open() {
        OpenExportWindow(L"rdr1", L"hand", nullptr, kReaderExportLayout);
        if (GetExportWindows().empty()) return nullptr;
        MCExportWnd* window = GetExportWindows().back();
        PumpUntil([&] {
            ZRControl* edit = Id(window, kIdExportFolderEdit);
            return edit && !edit->GetText().empty();
        });
        return window;
    }
    static ZRControl* Id(MCExportWnd* window, int id) {
        return window->paintManager.FindControlById(id);
    }
    static void Click(MCExportWnd* window, int id) {
        ZRControl* control = Id(window, id);
        ASSERT_NE(control, nullptr) << id;
        const ZRRect r = control->GetPos();
        const p::LParam at = ((r.left + r.right) / 2) | (((r.top + r.bottom) / 2) << 16);
        p::SendMessage(window->GetHWND(), p::WM_MOUSEMOVE, 0, at);
        p::SendMessage(window->GetHWND(), p::WM_LBUTTONDOWN, p::MK_LBUTTON, at);
        p::SendMessage(window->GetHWND(), p::WM_LBUTTONUP, 0, at);
        Pump();
    }
};

TEST_F(ReaderExportWindowTest, TheReadersLayoutSwapsTheCaptionIdsAndExports) {
    MCExportWnd* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(p::GetClassName(window->GetHWND()), L"ExportWnd");
    EXPECT_EQ(Id(window, 100)->GetText().rfind(L"小说导出：读者导出  来源站点：", 0), 0u);
    EXPECT_EQ(static_cast<ZRCombo*>(Id(window, kIdExportStartCombo))->GetItemCount(), 12);
    // The two format options are one group of their own.
    Click(window, kIdExportEpubOption);
    EXPECT_FALSE(static_cast<ZROption*>(Id(window, kIdExportTextOption))->IsSelected());
    Click(window, kIdExportTextOption);
    EXPECT_TRUE(static_cast<ZROption*>(Id(window, kIdExportTextOption))->IsSelected());
    EXPECT_FALSE(static_cast<ZROption*>(Id(window, kIdExportEpubOption))->IsSelected());
    // Id 100 is the title here: a click on it closes nothing.
    Click(window, 100);
    ASSERT_EQ(GetExportWindows().size(), 1u);

    const std::wstring folder = NewFolder("rdr1");
    Id(window, kIdExportFolderEdit)->SetText(folder);
    Click(window, kIdExportNext);
    ASSERT_TRUE(PumpUntil([&] { return Id(window, kIdExportDone)->IsVisible(); }));
    for (int i = 0; i < 20; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fs::create_directories(TOMEL_ARTEFACTS_DIR);
    RunCommand("import -window root " +
               Quote(std::string(TOMEL_ARTEFACTS_DIR) + "/reader-export-result.png") + " 2>&1");
    EXPECT_EQ(Id(window, kIdExportResultPath)->GetText(), folder + L"读者导出.txt");
    EXPECT_TRUE(fs::exists(U(folder + L"读者导出.txt")));

    Click(window, 101);  // the caption's close button in this layout
    EXPECT_TRUE(GetExportWindows().empty());
}

}  // namespace
}  // namespace Korvane
