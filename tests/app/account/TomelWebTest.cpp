// The page view in a real window on a page of ours (a file in the data
// folder): the view's own answers from the database and its story record,
// the calls it forwards to its host, the story sent to the page in order,
// the user's picture, and the hand-off of a book to the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/web/ZRTomelWeb.h"
#include "base/Paths.h"
#include "base/ZRDataShare.h"
#include "database/MCBookDataBase.h"
#include "database/MCBookRecords.h"
#include "platform/core/OwnPages.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/MCUser.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using platform::WideToUtf8;

// Records what the page asks of the host.
class RecordingHost : public ITomelWeb {
public:
    void StartRead2(Text site, Text story) override { Log(L"StartRead2 " + site + L" " + story); }
    void ExportBook(Text site, Text story) override { Log(L"ExportBook " + site + L" " + story); }
    void SyncBook(Text a, Text b) override { Log(L"SyncBook " + a + L" " + b); }
    void GetSearchWords(std::wstring& out) override { out = L"诛仙"; }
    void GetLoadingStatus(std::wstring& out) override { out = L"正在加载"; }
    void BackPrevious(int viewId) override { Log(L"BackPrevious " + std::to_wstring(viewId)); }
    void DlgCancel() override { Log(L"DlgCancel"); }
    void LookBookReview(Text name, Text author) override {
        Log(L"LookBookReview " + name + L" " + author);
    }
    void GradeToLogin() override { Log(L"GradeToLogin"); }
    void OnUserImageSaved() override { Log(L"OnUserImageSaved"); }
    void Log(const std::wstring& line) { calls.push_back(line); }
    std::vector<std::wstring> calls;
};

constexpr int kViewId = 155;

class TomelWebView : public ::testing::Test {
public:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        data_ = WideToUtf8(GetDataFolder());
        db_.Open(GetDataFolder() + L"/idata.dll");
        db_.EnsureTables();
        user_ = std::make_unique<MCUser>(db_, GetDataFolder());
        std::ofstream(data_ + "/page.html")
            << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>page</title>"
               "<style>body{font:14px 'Noto Sans CJK SC';margin:24px;color:#1F2933}</style>"
               "</head><body><h1>阅读记录</h1><p id=\"story\">还没有书</p><script>"
               "var story = null;"
               "function SetStoryInfo() {"
               "  story = Array.prototype.slice.call(arguments);"
               "  document.getElementById('story').textContent = story.join(' | ');"
               "}</script></body></html>";
        platform::AddOwnPage(GetDataFolder() + L"/page.html");  // a page of the program's
        view = new ZRTomelWeb;
        view->SetId(kViewId);
        view->SetSink(&host);
        view->SetDatabase(&db_);
        view->SetUser(user_.get());
        window = std::make_unique<testsupport::RootWindow<ZRTomelWeb>>(view, L"TomelWebView");
        window->Create(nullptr, L"page", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, 800,
                       500);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return view->GetWebView() != nullptr && view->GetPos().right > 0; }, 5000));
        view->Navigate(GetDataFolder() + L"/page.html");
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                return view->GetLocationUrl().find(L"page.html") != std::wstring::npos &&
                       Eval(L"document.readyState") == L"complete";
            },
            15000, 50));
    }
    void TearDown() override {
        if (window && platform::IsWindow(window->Handle())) {
            platform::DestroyWindow(window->Handle());
        }
        testsupport::Idle(50);
        window.reset();
        user_.reset();
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
    std::wstring Eval(const std::wstring& script) {
        return testsupport::EvalScriptText(*view, script);
    }
    void AddBook(const wchar_t* story, bool shelf, bool history, const wchar_t* chapter) {
        MCBookRecord book;
        book.ID = std::wstring(L"id-") + story;
        book.SiteID = L"fxgbk";
        book.StoryID = story;
        book.StoryName = L"书";
        book.InShelf = shelf;
        book.InHistory = history;
        book.ReadChapterID = chapter;
        ASSERT_TRUE(db_.SaveBook(book));
    }

    std::string data_;
    MCBookDataBase db_;
    std::unique_ptr<MCUser> user_;
    RecordingHost host;
    ZRTomelWeb* view = nullptr;  // the window's root
    std::unique_ptr<testsupport::RootWindow<ZRTomelWeb>> window;
};

TEST_F(TomelWebView, AnswersFromTheDatabaseAndItsStoryRecord) {
    AddBook(L"1", true, false, L"");       // on the shelf only
    AddBook(L"2", true, true, L"100002");  // read
    AddBook(L"3", false, true, L"");       // in the history, no chapter yet
    struct Case {
        const wchar_t* call;
        const wchar_t* answer;
    } const cases[] = {
        {L"window.external.LastReadInfo('fxgbk', '1')", L""},
        {L"window.external.IsRead('fxgbk', '1')", L"0"},
        {L"window.external.isread('fxgbk', '2')", L"1"},
        {L"window.external.LASTREADINFO('fxgbk', '2')", L"100002"},
        {L"window.external.IsRead('fxgbk', '3')", L"0"},
        {L"window.external.IsInLocalShelf('fxgbk', '1')", L"1"},
        {L"window.external.IsAddShelf('fxgbk', '3')", L"0"},
        {L"window.external.IsAddShelf('fxgbk', 'none')", L"0"},
        // A fresh view's story record.
        {L"window.external.GetResultScore()", L"0.0"},
        {L"window.external.GetResultTotal()", L"0"},
        {L"window.external.GetResultArticleState()", L"连载中"},
        {L"window.external.GetResultStoryName()", L""},
        // Texts the host fills.
        {L"window.external.GetSearchWords()", L"诛仙"},
        {L"window.external.LoadingStatus()", L"正在加载"},
        // Names the view answers with nothing.
        {L"String(window.external.AddConcern('a', 'b'))", L"undefined"},
        {L"try { window.external.NoSuchName(); 'called' } catch (e) { 'thrown' }", L"thrown"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.answer) << WideToUtf8(c.call);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(TomelWebView, ForwardsCallsToItsHost) {
    Eval(
        L"window.external.StartRead2('fxgbk', '7');"
        L"window.external.ExportBook('fxgbk', '8');"
        L"window.external.SyncBook('a', 'b');"
        L"window.external.BackPrevious();"
        L"window.external.BookGrade();"
        L"window.external.LookBookReview('天涯明月', '古风');"
        L"window.external.GradeToLogin();"
        L"window.external.dlgcancel();");
    const std::vector<std::wstring> expected = {
        L"StartRead2 fxgbk 7",
        L"ExportBook fxgbk 8",
        L"SyncBook a b",
        L"BackPrevious 155",
        L"LookBookReview  ",  // the view's story record is empty
        L"LookBookReview 天涯明月 古风",
        L"GradeToLogin",
        L"DlgCancel",
    };
    EXPECT_EQ(host.calls, expected);
    // Without a host the calls are still answered, and do nothing.
    view->SetSink(nullptr);
    EXPECT_EQ(Eval(L"window.external.DlgCancel(); 'ok'"), L"ok");
    EXPECT_EQ(host.calls.size(), expected.size());
}

// The view's story record is empty (nothing gives it one): the page receives
// its texts in the order of its arguments, state, score and total in place.
TEST_F(TomelWebView, SendsTheStoryToThePageInOrder) {
    Eval(L"window.external.GetStoryInfo()");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Eval(L"String(story !== null)") == L"true"; },
                                       5000, 20));
    EXPECT_EQ(Eval(L"story.join('|')"), L"|||||连载中|0.0|0|");
    EXPECT_EQ(Eval(L"window.external.GetResultArticleIntro()"), L"");
    // The page as it shows the story.
    testsupport::Idle(1000);
    testsupport::RunCommand("import -window root -crop 800x500+0+0 " +
                            std::string(std::getenv("TOMEL_SCREENSHOT_DIR")
                                            ? std::getenv("TOMEL_SCREENSHOT_DIR")
                                            : "/tmp") +
                            "/tomelweb-page.png 2>/dev/null");
}

TEST_F(TomelWebView, UserPictureIsWrittenOnlyFromAPng) {
    const std::string picture = data_ + "/user.png";
    std::ofstream(picture, std::ios::binary) << "old picture";
    // Not an image: the old picture stays, and the host hears nothing.
    EXPECT_FALSE(view->SetUserImage(L"aGVsbG8="));
    EXPECT_FALSE(view->SetUserImage(L""));
    std::ifstream old(picture, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old picture");
    // The PNG signature and header start.
    EXPECT_TRUE(view->SetUserImage(L"iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB"));
    std::ifstream now(picture, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(now), {});
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(host.calls, std::vector<std::wstring>{L"OnUserImageSaved"});
}

TEST_F(TomelWebView, StartReadFillsTheHandOffBlock) {
    Eval(L"window.external.Browser('fxgbk', '1003', '300002')");
    ZRDataShare block;
    ASSERT_TRUE(block.Open());
    ZRDataShare::Texts texts;
    std::uint8_t flag = 9;
    ASSERT_TRUE(block.Get(texts, flag));
    EXPECT_EQ(texts[ZRDataShare::kSiteId], L"fxgbk");
    EXPECT_EQ(texts[ZRDataShare::kStoryId], L"1003");
    EXPECT_EQ(texts[ZRDataShare::kChapterId], L"300002");
    EXPECT_EQ(texts[ZRDataShare::kStoryName], L"");
    EXPECT_EQ(texts[ZRDataShare::kAuthor], L"");
    EXPECT_EQ(flag, 0);
    Eval(L"window.external.StartRead('fxgbk', '1004')");
    ASSERT_TRUE(block.Get(texts, flag));
    EXPECT_EQ(texts[ZRDataShare::kStoryId], L"1004");
    EXPECT_EQ(texts[ZRDataShare::kChapterId], L"");
    EXPECT_EQ(flag, 1);
}

}  // namespace
}  // namespace Korvane
