// The reader's export window: the reader's layout with its own caption ids
// and option group, opened by the reader window's export call, exporting a
// book to the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ExportTestWorld.h"
#include "ExportWindowFixture.h"
#include "platform/gui/Window.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

namespace p = platform;
namespace fs = std::filesystem;
using namespace exporttest;
using exportwindowtest::PumpUntil;

class ReaderExportWindowTest : public exportwindowtest::ExportWindowFixture {
protected:
    void SetUp() override {
        ExportWindowFixture::SetUp();
        if (IsSkipped()) return;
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
    static MCExportWnd* Open() { return ExportWindowFixture::Open(L"rdr1", kReaderExportLayout); }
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
    Screenshot("reader-export-result.png");
    EXPECT_EQ(Id(window, kIdExportResultPath)->GetText(), folder + L"读者导出.txt");
    EXPECT_TRUE(fs::exists(U(folder + L"读者导出.txt")));

    Click(window, 101);  // the caption's close button in this layout
    EXPECT_TRUE(GetExportWindows().empty());
}

}  // namespace
}  // namespace Korvane
