#include <gtest/gtest.h>

#include <filesystem>

#include "ExportTestWorld.h"
#include "export/ExportTarget.h"

namespace Korvane {
namespace {

using namespace exporttest;
namespace fs = std::filesystem;

std::wstring Repeat(const std::wstring& part, int times) {
    std::wstring out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

TEST(ExportTarget, NamesAreCutAtCharactersToFitTheLimit) {
    struct Case {
        std::wstring stem;
        std::wstring tail;
        std::wstring name;
    };
    const Case cases[] = {
        {L"刀/剑:录?", L".txt", L"刀 剑 录 .txt"},  // short: only made safe
        {Repeat(L"长", 84), L".txt", Repeat(L"长", 83) + L".txt"},
        {Repeat(L"a", 300), L".epub", Repeat(L"a", 250) + L".epub"},
        // A letter of four bytes that would pass the limit goes whole.
        {Repeat(L"长", 83) + L"\U0001F600", L".txt", Repeat(L"长", 83) + L".txt"},
        {Repeat(L"a", 249) + L"\U0001F600", L".txt", Repeat(L"a", 249) + L".txt"},
        // Blanks left at the end of a cut go.
        {Repeat(L"a", 248) + L"  \u3000b", L".txt", Repeat(L"a", 248) + L".txt"},
        {L"", L".txt", L".txt"},
    };
    for (const Case& c : cases) {
        const std::wstring name = FitFileName(c.stem, c.tail);
        EXPECT_EQ(name, c.name) << U(c.stem);
        EXPECT_LE(U(name).size(), kMaxFileNameBytes);
    }
    EXPECT_EQ(CutToUtf8Bytes(L"a\u00E9\u4E2D\U0001F600", 5), L"a\u00E9");
    EXPECT_EQ(CutToUtf8Bytes(L"a\u00E9\u4E2D\U0001F600", 6), L"a\u00E9\u4E2D");
}

TEST(ExportTarget, AnotherBooksFileIsNeverChosen) {
    const std::wstring folder = NewFolder("target-choose");
    const std::wstring bookA = NewFolder("target-book-a");
    const std::wstring bookB = NewFolder("target-book-b");
    ExportRecord recordA(bookA);
    ExportRecord recordB(bookB);
    auto choose = [&](const ExportRecord& record, const std::wstring& site = L"书站") {
        return ChooseExportPath(folder, L"同名", site, L".txt", record);
    };

    EXPECT_EQ(choose(recordA), folder + L"同名.txt");
    WriteBytes(folder + L"同名.txt", "A");
    recordA.Add(folder + L"同名.txt");
    EXPECT_EQ(choose(recordA), folder + L"同名.txt");
    EXPECT_EQ(choose(recordB), folder + L"同名（书站）.txt");
    WriteBytes(folder + L"同名（书站）.txt", "B");
    recordB.Add(folder + L"同名（书站）.txt");
    // The record is kept in the book folder: a new reader of it knows the file.
    EXPECT_EQ(choose(ExportRecord(bookB)), folder + L"同名（书站）.txt");
    EXPECT_EQ(choose(ExportRecord(NewFolder("target-book-c"))), folder + L"同名（书站 2）.txt");
    // Without a site name, numbers; without a book folder nothing is owned.
    EXPECT_EQ(choose(ExportRecord(L""), L""), folder + L"同名（2）.txt");
    EXPECT_EQ(choose(ExportRecord(L"")), folder + L"同名（书站 2）.txt");
    // A folder or a link at a recorded name is not the book's file.
    fs::create_directory(U(folder) + "同名（书站 2）.txt");
    fs::create_symlink(U(folder) + "同名.txt", U(folder) + "同名（书站 3）.txt");
    ExportRecord recordD(NewFolder("target-book-d"));
    recordD.Add(folder + L"同名（书站 2）.txt");
    recordD.Add(folder + L"同名（书站 3）.txt");
    EXPECT_EQ(choose(recordD), folder + L"同名（书站 4）.txt");
    // Suffixed names fit the limit too.
    const std::wstring longPath =
        ChooseExportPath(folder, Repeat(L"同名", 60), L"书站", L".epub", ExportRecord(L""));
    EXPECT_LE(U(longPath.substr(folder.size())).size(), kMaxFileNameBytes);
    EXPECT_GT(U(longPath.substr(folder.size())).size(), kMaxFileNameBytes - 3);
}

}  // namespace
}  // namespace Korvane
