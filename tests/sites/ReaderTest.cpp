#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "SiteTestWorld.h"
#include "base/TemplateFill.h"
#include "base/ZREvent.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"
#include "sites/ZRStoryReader.h"

namespace Korvane {
namespace {

using testing::AnsiFileAsUtf8;
using testing::ReadFileBytes;
using testing::U;
using testing::W;
using testing::World;

// An owner that hands out a scripted list of chapters.
class Owner : public IStoryReader {
public:
    void OnStoryFailed(const std::wstring& siteId, const std::wstring& bookId,
                       bool reserved) override {
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(U(siteId) + "/" + U(bookId) + (reserved ? " reserved" : ""));
        ended.Set();
    }
    std::wstring GetNextChapterUrl(ZRStoryReader* reader, const std::wstring& pagePath) override {
        std::lock_guard<std::mutex> lock(mutex);
        paths.push_back(pagePath);
        if (next.empty()) {
            ended.Set();
            return {};
        }
        auto chapter = next.front();
        next.pop_front();
        return reader->PrepareChapter(siteId, bookId, chapter, mode);
    }

    std::mutex mutex;
    std::wstring siteId, bookId;
    int32_t mode = kReaderNormal;
    std::deque<std::wstring> next;
    std::vector<std::wstring> paths;
    std::vector<std::string> failures;
    ZREvent ended{false, false};
};

class Reader : public ::testing::Test {
protected:
    void SetUp() override { World().Reset(); }
    bool Wait(Owner& owner) { return owner.ended.Wait(20000) == kZRWaitObject0; }
};

TEST_F(Reader, ListOnTheInformationPageCoverThenChaptersWithImages) {
    Owner owner;
    owner.siteId = L"fxutf";
    owner.bookId = L"2001";
    owner.next = {L"3"};
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    reader.DownloadBook(L"fxutf", L"2001", kReaderNormal);
    ASSERT_TRUE(Wait(owner));
    ZRSleep(50);
    // One request for information and list, then the cover, then a page and
    // its two images on the same request object.
    EXPECT_EQ(World().sites.RequestLog(),
              (std::vector<std::string>{"/utf/b/2001.html", "/utf/cover/2001.png",
                                        "/utf/c/2001/3.html", "/img/p1.png", "/img/gone.png"}));
    const std::wstring key = MakeBookKey(L"fxutf", L"2001");
    const std::wstring listPath = MCSettings::GetDownloadDir() + key + L"/" + key + L".list";
    ASSERT_EQ(owner.paths.size(), 2u);
    EXPECT_EQ(owner.paths[0], listPath);
    EXPECT_EQ(owner.paths[1], ChapterTextPath(L"fxutf", L"2001", L"3"));
    EXPECT_TRUE(owner.failures.empty());

    std::string list = AnsiFileAsUtf8(listPath);
    EXPECT_NE(list.find("ChapterName=<[星河彼岸]>; Author=<[林深]>; UpdateTime=<[{#date#}]>; "
                        "SiteName=<[阅文小站]>"),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(GetBookCoverPath(L"fxutf", L"2001")),
              fixtures::FixtureSites::ImageBytes());

    auto& db = MCBookDataBase::Instance();
    MCBookRecord book;
    ASSERT_TRUE(db.GetBook(L"fxutf", L"2001", book));
    EXPECT_EQ(book.StoryName, L"星河彼岸");
    EXPECT_EQ(book.StoryAuthor, L"林深");
    EXPECT_EQ(book.StoryPic, W(World().sites.BaseUrl()) + L"/utf/cover/2001.png");
    EXPECT_FALSE(book.ID.empty());
    std::vector<MCChapterRecord> chapters;
    db.GetChapters(L"fxutf", L"2001", chapters);
    EXPECT_EQ(chapters.size(), 6u);

    std::string third = AnsiFileAsUtf8(ChapterTextPath(L"fxutf", L"2001", L"3"));
    EXPECT_NE(third.find("<div align=\"center\">"), std::string::npos);
    EXPECT_NE(third.find("<img src=\"/img/gone.png\">"),
              std::string::npos);  // as the page wrote it
}

TEST_F(Reader, ListElsewhereAndAReadableCoverIsNotFetchedAgain) {
    // A readable cover is already there.
    const std::wstring cover = GetBookCoverPath(L"fxgbk", L"1001");
    ASSERT_TRUE(platform::WriteFileAtomic(cover, fixtures::FixtureSites::ImageBytes()));
    Owner owner;
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    reader.DownloadBook(L"fxgbk", L"1001", kReaderNormal);
    ASSERT_TRUE(Wait(owner));
    EXPECT_EQ(World().sites.RequestLog(),
              (std::vector<std::string>{"/gbk/book/1001/", "/gbk/list/7/1001.html"}));
    EXPECT_EQ(MCBookDataBase::Instance().GetStoryVolumnURLFromHome(L"fxgbk", L"1001"), L"7");
    ASSERT_EQ(owner.paths.size(), 1u);

    // An unreadable cover file on a site with the list on the information
    // page is fetched again.
    World().sites.ResetStats();
    ASSERT_TRUE(platform::WriteFileAtomic(GetBookCoverPath(L"fxutf", L"2002"), "not an image"));
    Owner second;
    ZRStoryReader reader2;
    reader2.SetOwner(&second);
    reader2.DownloadBook(L"fxutf", L"2002", kReaderNormal);
    ASSERT_TRUE(Wait(second));
    EXPECT_EQ(World().sites.CountRequests("/utf/cover/2002.png"), 1);
    EXPECT_EQ(ReadFileBytes(GetBookCoverPath(L"fxutf", L"2002")),
              fixtures::FixtureSites::ImageBytes());
}

TEST_F(Reader, EmptyListFailsTheBookAndWritesNoListPage) {
    MCBookDataBase::Instance().ExecSQL(
        L"update Site set ArticleChapterNameID='<nothing>' where SiteID='fxutf';");
    Owner owner;
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    reader.DownloadBook(L"fxutf", L"2002", kReaderNormal);
    ASSERT_TRUE(Wait(owner));
    auto rule = testing::FixtureRule("fxutf");
    MCBookDataBase::Instance().ExecSQL(L"update Site set ArticleChapterNameID='" +
                                       rule.ArticleChapterNameID + L"' where SiteID='fxutf';");
    EXPECT_EQ(owner.failures, std::vector<std::string>{"fxutf/2002"});
    EXPECT_TRUE(owner.paths.empty());
    const std::wstring key = MakeBookKey(L"fxutf", L"2002");
    EXPECT_FALSE(platform::PathExists(MCSettings::GetDownloadDir() + key + L"/" + key + L".list"));
}

TEST_F(Reader, TextOnlyModeAndFailedInformation) {
    // Chapters stored by a first chain.
    {
        Owner owner;
        ZRStoryReader reader;
        reader.SetOwner(&owner);
        reader.DownloadBook(L"fxutf", L"2001", kReaderNormal);
        ASSERT_TRUE(Wait(owner));
    }
    World().sites.ResetStats();
    Owner owner;
    owner.siteId = L"fxutf";
    owner.bookId = L"2001";
    owner.mode = kReaderTextOnly;
    owner.next = {L"4"};
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    reader.DownloadChapter(L"fxutf", L"2001", L"3", kReaderTextOnly);
    ASSERT_TRUE(Wait(owner));
    // The chapter with images is neither fetched for its images nor written.
    EXPECT_EQ(World().sites.RequestLog(),
              (std::vector<std::string>{"/utf/c/2001/3.html", "/utf/c/2001/4.html"}));
    EXPECT_EQ(owner.paths, (std::vector<std::wstring>{L"", L""}));
    EXPECT_FALSE(IsCachedPageComplete(ChapterTextPath(L"fxutf", L"2001", L"3")));
    EXPECT_TRUE(IsCachedPageComplete(ChapterTextPath(L"fxutf", L"2001", L"4")));

    World().sites.FailPath("/gbk/book/");
    Owner failing;
    ZRStoryReader reader2;
    reader2.SetOwner(&failing);
    reader2.DownloadBook(L"fxgbk", L"1003", kReaderNormal);
    ASSERT_TRUE(Wait(failing));
    EXPECT_EQ(failing.failures, std::vector<std::string>{"fxgbk/1003"});
    EXPECT_EQ(reader2.GetStatus(), L"小说基本信息获取完毕");
}

TEST_F(Reader, BookInformationOfTheLastRequestOnlyAndChapterAddressesWithoutFetching) {
    World().sites.SetDelayMs(300);
    Owner owner;
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    EXPECT_EQ(reader.RequestBookInfo(L"fxutf", L"2001"), 0);
    EXPECT_EQ(reader.GetStatus(), L"开始获取小说信息");
    EXPECT_EQ(reader.RequestBookInfo(L"fxgbk", L"1003"), 0);  // the first is retired
    ASSERT_TRUE(Wait(owner));
    EXPECT_TRUE(owner.failures.empty());
    ASSERT_EQ(owner.paths.size(), 1u);
    const std::wstring key = MakeBookKey(L"fxgbk", L"1003");
    EXPECT_EQ(owner.paths[0], World().downloadDir + key + L"/" + key + L".list");
    std::vector<MCChapterRecord> first, second;
    MCBookDataBase::Instance().GetChapters(L"fxutf", L"2001", first);
    MCBookDataBase::Instance().GetChapters(L"fxgbk", L"1003", second);
    EXPECT_TRUE(first.empty());
    EXPECT_FALSE(second.empty());

    // The chapter address comes from the rule; a book without a stored
    // folder id gets an empty one. Nothing is fetched.
    World().sites.ResetStats();
    const std::wstring base = W(World().sites.BaseUrl());
    EXPECT_EQ(reader.BuildChapterUrl(L"fxgbk", L"9999", L"7"), base + L"/gbk/chapter//9999/7.html");
    EXPECT_EQ(reader.BuildChapterUrl(L"fxutf", L"2001", L"4"), base + L"/utf/c/2001/4.html");
    EXPECT_TRUE(World().sites.RequestLog().empty());
}

// A reader that worked on a book of a known site, then given a book whose
// site has no rule, asks nothing: the old rule must not build its address.
TEST_F(Reader, BookOfAnUnknownSiteAfterAKnownOneIsNotRequested) {
    Owner owner;
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    reader.DownloadChapter(L"fxutf", L"2001", L"3", kReaderTextOnly);
    ASSERT_TRUE(Wait(owner));
    World().sites.ResetStats();
    EXPECT_EQ(reader.DownloadChapter(L"nosuchsite", L"2001", L"3", kReaderTextOnly), L"");
    EXPECT_EQ(reader.DownloadBook(L"nosuchsite", L"2001", kReaderNormal), L"");
    ZRSleep(200);
    EXPECT_TRUE(World().sites.RequestLog().empty());
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

// Chapter ids and image addresses come from sites: whatever they hold, the
// files they name stay in the book's folder.
TEST(BookFolderFiles, IdsFromSitesNeverLeaveTheBookFolder) {
    testing::World().Reset();
    ZRStoryExportHTML exporter;
    exporter.SetBookKey(MakeBookKey(L"fxutf", L"2001"));
    const std::wstring folder = exporter.BookFolder();
    ASSERT_FALSE(folder.empty());
    for (const wchar_t* id : {L"../../escape", L"/tmp/escape", L"a/b", L"..", L""}) {
        const std::wstring path = exporter.WriteChapterPage(id, L"a", L"n", L"text", L"s");
        EXPECT_EQ(path, folder + ChapterFileName(id)) << id;
        EXPECT_TRUE(platform::IsRegularFile(path)) << id;
        EXPECT_EQ(path, ChapterTextPath(L"fxutf", L"2001", id)) << id;
    }
    const std::wstring image = exporter.WriteImage("GIF89a", L"http://h/../../../escape.gif");
    EXPECT_EQ(image.rfind(folder, 0), 0u) << U(image);
    EXPECT_EQ(image.find(L'/', folder.size()), std::wstring::npos) << U(image);
    EXPECT_FALSE(platform::PathExists(testing::World().downloadDir + L"escape"));
}

}  // namespace
}  // namespace Korvane
