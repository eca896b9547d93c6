#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

#include "SiteTestWorld.h"
#include "base/Md5.h"
#include "base/TemplateFill.h"
#include "base/ZREvent.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "sites/ZRStoryDownLoad.h"

namespace Korvane {
namespace {

using testing::AnsiFileAsUtf8;
using testing::ReadFileBytes;
using testing::U;
using testing::W;
using testing::World;

class DownloadListener : public IStoryDownLoad {
public:
    void OnDownloadProgress(ZRStoryDownLoad*, const std::wstring&, const std::wstring&,
                            int32_t done, int32_t total, const std::wstring&) override {
        lastDone = done;
        lastTotal = total;
    }
    void OnDownloadFinished(ZRStoryDownLoad*, const std::wstring&) override {
        ++finishedCount;
        finished.Set();
    }
    void OnSaveProgress(int32_t done, int32_t total) override {
        if (done == 100 && total == 100) {
            saved.Set();
        } else {
            ++saveSteps;
        }
    }

    std::atomic<int> lastDone{0}, lastTotal{0}, finishedCount{0}, saveSteps{0};
    ZREvent finished{false, false};
    ZREvent saved{false, false};
};

bool WaitFor(ZREvent& event, uint32_t ms = 30000) {
    return event.Wait(ms) == kZRWaitObject0;
}

std::wstring PagePath(const std::string& site, const std::string& book,
                      const std::string& chapter) {
    return ChapterTextPath(W(site), W(book), W(chapter));
}

class Download : public ::testing::Test {
protected:
    void SetUp() override { World().Reset(); }

    // Fetches the chapter list through the downloader and then runs it.
    void DownloadBook(ZRStoryDownLoad& downloader, DownloadListener& listener,
                      const std::string& site, const std::string& book,
                      int32_t mode = kReaderNormal) {
        downloader.Start(W(book), W(site));
        ASSERT_TRUE(WaitFor(listener.saved));
        downloader.StartThread(W(site), W(book), mode, 0);
        ASSERT_TRUE(WaitFor(listener.finished));
    }
};

TEST_F(Download, GbkBookWithFolderIdImagesAndCacheFiles) {
    DownloadListener listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    DownloadBook(downloader, listener, "fxgbk", "1001");

    auto& sites = World().sites;
    // The list needs the folder id: information page first, then the list.
    auto log = sites.RequestLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "/gbk/book/1001/");
    EXPECT_EQ(log[1], "/gbk/list/7/1001.html");

    std::vector<MCChapterRecord> chapters;
    MCBookDataBase::Instance().GetChapters(L"fxgbk", L"1001", chapters);
    ASSERT_EQ(chapters.size(), 5u);
    const auto book = sites.Book("fxgbk", "1001");
    for (size_t i = 0; i < chapters.size(); ++i) {
        EXPECT_EQ(U(chapters[i].ChapterID), book.chapters[i].id);
        EXPECT_EQ(U(chapters[i].ChapterName), book.chapters[i].name);
    }
    EXPECT_EQ(listener.lastDone.load(), 5);
    EXPECT_EQ(listener.lastTotal.load(), 5);
    EXPECT_EQ(listener.finishedCount.load(), 1);
    EXPECT_EQ(MCBookDataBase::Instance().GetStoryVolumnURLFromHome(L"fxgbk", L"1001"), L"7");

    // Every page is named by the MD5 of its chapter id, is GBK, and starts
    // with the header comment.
    const std::wstring key = MakeBookKey(L"fxgbk", L"1001");
    EXPECT_EQ(key, Md5HexOfString(L"fxgbk1001"));
    for (const auto& ch : book.chapters) {
        std::wstring path = World().downloadDir + key + L"/" + Md5HexOfString(W(ch.id)) + L".txt";
        EXPECT_EQ(path, PagePath("fxgbk", "1001", ch.id));
        std::string page = AnsiFileAsUtf8(path);
        ASSERT_FALSE(page.empty()) << ch.id;
        EXPECT_EQ(page.rfind("<!--published:", 0), 0u);
        EXPECT_NE(page.find("<!-- ChapterName=<[" + ch.name + "]>; Author=<[古风]>; UpdateTime=<["),
                  std::string::npos);
        EXPECT_NE(page.find("]>; SiteName=<[书海阁]>; -->\r\n"), std::string::npos);
        EXPECT_EQ(page.find("请记住本站域名"), std::string::npos);
        // Runs of line breaks (with CR LF and full-width spaces) are collapsed.
        EXPECT_EQ(page.find("<br />\r\n<br />"), std::string::npos);
        EXPECT_EQ(page.find("<br />\r\n　<br />"), std::string::npos);
        EXPECT_TRUE(IsCachedPageComplete(path));
    }

    // The chapter with images: local files for those that answered, the
    // site's address for the one that answered 404, divs centred.
    std::string withImages = AnsiFileAsUtf8(PagePath("fxgbk", "1001", "100003"));
    const std::string base = sites.BaseUrl();
    for (const char* address : {"/img/p1.png", "/gbk/chapter/7/1001/p2.png", "/img/p3.png"}) {
        std::wstring file = World().downloadDir + key + L"/" + Md5HexOfString(W(base + address));
        EXPECT_EQ(ReadFileBytes(file), fixtures::FixtureSites::ImageBytes()) << address;
        EXPECT_NE(withImages.find("src=\"" + U(file) + "\""), std::string::npos) << address;
    }
    EXPECT_NE(withImages.find("<img src=\"/img/missing.png\">"), std::string::npos);
    EXPECT_EQ(sites.CountRequests("/img/missing.png"), 1);
    EXPECT_NE(withImages.find("<div align=\"center\">"), std::string::npos);
    EXPECT_EQ(withImages.find("class=\"pic\""), std::string::npos);

    // Everything cached: a new run finishes at once without a request.
    sites.ResetStats();
    DownloadListener again;
    downloader.SetListener(&again);
    downloader.StartThread(L"fxgbk", L"1001", kReaderNormal, 0);
    ASSERT_TRUE(WaitFor(again.finished));
    EXPECT_TRUE(sites.RequestLog().empty());
}

// A chapter name outside GBK ("第二章 한글의 밤") goes whole from a page
// declared GBK and from a UTF-8 one into the chapter table and the cache
// page, in its name, its header and its text.
TEST_F(Download, NamesOutsideGbkReachTheDatabaseAndTheCachePagesWhole) {
    const std::pair<const char*, const char*> books[] = {{"fxgbk", "1004"}, {"fxutf", "2004"}};
    for (const auto& [site, id] : books) {
        SCOPED_TRACE(std::string(site) + "/" + id);
        World().Reset();
        DownloadListener listener;
        ZRStoryDownLoad downloader;
        downloader.SetListener(&listener);
        DownloadBook(downloader, listener, site, id);
        const auto book = World().sites.Book(site, id);
        ASSERT_EQ(book.chapters[1].name, "第二章 한글의 밤");

        std::vector<MCChapterRecord> chapters;
        MCBookDataBase::Instance().GetChapters(W(site), W(id), chapters);
        ASSERT_EQ(chapters.size(), book.chapters.size());
        for (size_t i = 0; i < chapters.size(); ++i) {
            SCOPED_TRACE(book.chapters[i].name);
            EXPECT_EQ(U(chapters[i].ChapterName), book.chapters[i].name);
            const std::wstring path = PagePath(site, id, book.chapters[i].id);
            const std::string page = AnsiFileAsUtf8(path);
            EXPECT_NE(page.find("ChapterName=<[" + book.chapters[i].name + "]>;"),
                      std::string::npos)
                << page;
            EXPECT_NE(page.find("\r\n  " + book.chapters[i].name + "，正文开始。"),
                      std::string::npos);
            EXPECT_EQ(page.find('_'), std::string::npos);
            EXPECT_TRUE(IsCachedPageComplete(path));
        }
    }
}

TEST_F(Download, Utf8BookListOnInformationPageEscapingAndSanitising) {
    DownloadListener listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    DownloadBook(downloader, listener, "fxutf", "2001");
    // No folder id needed: the list page is asked for directly.
    EXPECT_EQ(World().sites.RequestLog().front(), "/utf/b/2001.html");
    EXPECT_EQ(World().sites.CountRequests("/utf/b/"), 1);

    std::string second = AnsiFileAsUtf8(PagePath("fxutf", "2001", "2"));
    EXPECT_NE(second.find("ChapterName=<[第二章 한글의 밤]>"), std::string::npos);
    EXPECT_NE(second.find("SiteName=<[阅文小站]>"), std::string::npos);

    std::string fourth = AnsiFileAsUtf8(PagePath("fxutf", "2001", "4"));
    EXPECT_NE(fourth.find("信号在闪烁。"), std::string::npos);
    for (const char* gone : {"<script", "onclick", "javascript:", "Evil"}) {
        EXPECT_EQ(fourth.find(gone), std::string::npos) << gone;
    }
    EXPECT_EQ(fourth.find("（本章完）"), std::string::npos);  // second filter line

    std::string fifth = AnsiFileAsUtf8(PagePath("fxutf", "2001", "5"));
    EXPECT_NE(
        fifth.find(
            "ChapterName=<[第五章 &lt;i&gt;回声&lt;/i&gt; &amp; &quot;彼岸&quot;--&gt;]>; Author="),
        std::string::npos);
    // The header comment ends where it should.
    const size_t header = fifth.find("\r\n") + 2;
    EXPECT_EQ(fifth.find("-->", header), fifth.find("]>; -->") + 4);
}

TEST_F(Download, TextOnlyModeFetchesNoImagesAndSkipsImageChapters) {
    DownloadListener listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    DownloadBook(downloader, listener, "fxgbk", "1001", kReaderTextOnly);
    EXPECT_EQ(World().sites.CountRequests("/img/"), 0);
    EXPECT_FALSE(IsCachedPageComplete(PagePath("fxgbk", "1001", "100003")));
    EXPECT_TRUE(IsCachedPageComplete(PagePath("fxgbk", "1001", "100004")));
    EXPECT_EQ(listener.lastDone.load(), 5);
}

TEST_F(Download, FailedChaptersAreNotCachedAndAreFetchedAgain) {
    World().sites.FailPath("/gbk/chapter/7/1001/100002.html");
    DownloadListener listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    DownloadBook(downloader, listener, "fxgbk", "1001");
    EXPECT_EQ(listener.lastDone.load(), 5);  // the failed chapter still counts
    EXPECT_TRUE(ReadFileBytes(PagePath("fxgbk", "1001", "100002")).empty());
    EXPECT_TRUE(IsCachedPageComplete(PagePath("fxgbk", "1001", "100001")));

    World().sites.ClearFailures();
    World().sites.ResetStats();
    DownloadListener again;
    downloader.SetListener(&again);
    downloader.StartThread(L"fxgbk", L"1001", kReaderNormal, 0);
    ASSERT_TRUE(WaitFor(again.finished));
    EXPECT_EQ(World().sites.RequestLog(),
              std::vector<std::string>{"/gbk/chapter/7/1001/100002.html"});
    EXPECT_TRUE(IsCachedPageComplete(PagePath("fxgbk", "1001", "100002")));
}

TEST_F(Download, BrokenContentRuleFailsEachChapterCleanly) {
    MCBookDataBase::Instance().ExecSQL(
        L"update Site set ArticleChapterContent='<div id=\"content\">((.*?</div>' where "
        L"SiteID='fxgbk';");
    DownloadListener listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    DownloadBook(downloader, listener, "fxgbk", "1003");
    auto rule = testing::FixtureRule("fxgbk");
    MCBookDataBase::Instance().ExecSQL(L"update Site set ArticleChapterContent='" +
                                       rule.ArticleChapterContent + L"' where SiteID='fxgbk';");
    EXPECT_EQ(listener.lastDone.load(), 3);
    EXPECT_EQ(listener.finishedCount.load(), 1);
    for (const char* id : {"300001", "300002", "300003"}) {
        EXPECT_FALSE(IsCachedPageComplete(PagePath("fxgbk", "1003", id))) << id;
    }
}

TEST_F(Download, FirstChapterAndFewChaptersUseFewReaders) {
    DownloadListener listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    downloader.Start(L"1002", L"fxgbk");
    ASSERT_TRUE(WaitFor(listener.saved));
    EXPECT_EQ(listener.saveSteps.load(), 2000);
    World().sites.ResetStats();
    downloader.StartThread(L"fxgbk", L"1002", kReaderNormal, 1997);
    ASSERT_TRUE(WaitFor(listener.finished));
    EXPECT_EQ(listener.lastTotal.load(), 3);
    auto log = World().sites.RequestLog();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"/gbk/chapter/9/1002/201998.html",
                                             "/gbk/chapter/9/1002/201999.html",
                                             "/gbk/chapter/9/1002/202000.html"}));
    // Chapters go to the readers in order and no reader starts without one,
    // so the readers after the third stay idle. A reader that finished early
    // may take a later chapter itself: each reader shows the last chapter it
    // took, and no chapter went to two readers.
    std::set<std::wstring> taken;
    for (int i = 0; i < ZRStoryDownLoad::kReaderCount; ++i) {
        const std::wstring id = downloader.Reader(i).GetChapterID();
        if (i >= 3) {
            EXPECT_TRUE(id.empty()) << i;
        } else if (!id.empty()) {
            EXPECT_TRUE(taken.insert(id).second) << i;
            EXPECT_TRUE(id == L"201998" || id == L"201999" || id == L"202000") << U(id);
        }
    }
    EXPECT_FALSE(taken.empty());
}

TEST_F(Download, SecondRunStartedAtOnceRunsFully) {
    DownloadListener listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    downloader.Start(L"1002", L"fxgbk");
    ASSERT_TRUE(WaitFor(listener.saved));
    World().sites.SetDelayMs(20);
    downloader.StartThread(L"fxgbk", L"1002", kReaderNormal, 1970);
    ZRSleep(30);
    downloader.StartThread(L"fxgbk", L"1002", kReaderNormal, 1970);
    ASSERT_TRUE(WaitFor(listener.finished));
    ZRSleep(200);
    // Chapters of the first run still arriving are not counted in the second.
    EXPECT_EQ(listener.finishedCount.load(), 1);
    EXPECT_EQ(listener.lastDone.load(), listener.lastTotal.load());
    for (int i = 1971; i <= 2000; ++i) {
        EXPECT_TRUE(IsCachedPageComplete(PagePath("fxgbk", "1002", std::to_string(200000 + i))))
            << i;
    }
}

TEST_F(Download, CancelledHalfWayResumesWhereItStopped) {
    World().sites.SetDelayMs(5);
    {
        DownloadListener listener;
        ZRStoryDownLoad downloader;
        downloader.SetListener(&listener);
        downloader.Start(L"1002", L"fxgbk");
        ASSERT_TRUE(WaitFor(listener.saved));
        downloader.StartThread(L"fxgbk", L"1002", kReaderNormal, 0);
        while (listener.lastDone.load() < 300) ZRSleep(5);
    }  // destroyed mid-run: readers detached, pending replies finished
    EXPECT_LE(World().sites.MaxConcurrent(), ZRStoryDownLoad::kReaderCount + 1);

    std::vector<MCChapterRecord> chapters;
    MCBookDataBase::Instance().GetChapters(L"fxgbk", L"1002", chapters);
    ASSERT_EQ(chapters.size(), 2000u);
    int cached = 0;
    for (const auto& ch : chapters) {
        std::wstring path = ChapterTextPath(L"fxgbk", L"1002", ch.ChapterID);
        if (IsCachedPageComplete(path)) {
            ++cached;
        } else {
            EXPECT_TRUE(ReadFileBytes(path).empty());  // nothing half-written
        }
    }
    EXPECT_GE(cached, 300);
    EXPECT_LT(cached, 2000);

    World().sites.SetDelayMs(0);
    World().sites.ResetStats();
    DownloadListener listener;
    ZRStoryDownLoad downloader;
    downloader.SetListener(&listener);
    downloader.Start(L"1002", L"fxgbk");  // chapters are stored: the run starts at once
    ASSERT_TRUE(WaitFor(listener.finished, 120000));
    EXPECT_EQ(listener.lastTotal.load(), 2000 - cached);
    EXPECT_EQ(World().sites.CountRequests("/gbk/chapter/"), 2000 - cached);
    EXPECT_EQ(World().sites.CountRequests("/gbk/list/"), 0);
}

}  // namespace
}  // namespace Korvane
