#include <gtest/gtest.h>

#include <filesystem>

#include "ReaderTestWorld.h"
#include "base/Paths.h"
#include "base/TemplateFill.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/gui/Window.h"
#include "reader/ReaderPaths.h"

namespace Korvane {
namespace {

using testing::RecordingOwner;
using testing::U;
using testing::UriOfPath;
using testing::ViewShowing;
using testing::W;
using testing::World;

const std::wstring kSite = L"fxutf";
const std::wstring kBook = L"2001";

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

class ReadingView : public ::testing::Test {
protected:
    void SetUp() override {
        // The fetcher's reports reach the view on the UI thread.
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
        World().Reset();
        Db().ExecSQL(L"delete from HTMLParam where ParamName<>'Version';");
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        view_.SetOwner(&owner_);
        view_.SetStoryTexts(L"星河彼岸", L"林深");
        World().sites.ResetStats();
    }
    void TearDown() override {
        view_.Shutdown();
        platform::ShutdownWindowSystem();
    }
    std::wstring Id(size_t i) { return view_.GetChapters().at(i).ChapterID; }
    void ShowContentPage() { view_.shown = UriOfPath(GetContentPagePath()); }

    RecordingOwner owner_;
    ViewShowing view_;
};

// A stored zoom is taken within the steps the keys reach.
TEST_F(ReadingView, StoredZoomIsClampedToItsSteps) {
    const std::pair<const wchar_t*, int> cases[] = {
        {L"30", 30}, {L"5000", 1000}, {L"-500", -80}, {L"", 0}, {L"x", 0}};
    for (const auto& [stored, zoom] : cases) {
        Db().SetHTMLParam(L"ContentPageZoom", stored);
        ZRTomelReaderWeb view;
        EXPECT_EQ(view.GetZoom(), zoom) << testing::U(stored);
    }
}

TEST_F(ReadingView, NeighboursAndTheEndsOfTheBook) {
    view_.SetPreferCache(true);
    for (const wchar_t* id : {L"1", L"2", L"6"}) {
        testing::WriteCachedChapter(kSite, kBook, id, L"t");
    }
    view_.OpenChapter(kSite, kBook, L"1");
    ASSERT_EQ(view_.GetChapters().size(), 6u);
    view_.PreviousChapter();
    EXPECT_TRUE(owner_.Called("OnFirstChapter"));
    view_.NextChapter();
    EXPECT_EQ(view_.GetChapterID(), L"2");
    EXPECT_TRUE(view_.HasNextChapter());
    view_.OpenChapter(kSite, kBook, L"6");
    EXPECT_FALSE(view_.HasNextChapter());
    view_.NextChapter();
    EXPECT_TRUE(owner_.Called("OnLastChapter"));
    view_.SetChapterID(L"not-in-list");
    EXPECT_FALSE(view_.HasNextChapter());

    // The chapters opened, repeats kept; cached pages needed no request.
    EXPECT_EQ(view_.GetOpenedChapterIDs(), (std::vector<std::wstring>{L"1", L"2", L"6"}));
    EXPECT_TRUE(World().sites.RequestLog().empty());
    // The book's chapter list was loaded once.
    const auto calls = owner_.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FillChapterList"), 1);
    EXPECT_TRUE(owner_.Called("SetTitle 《星河彼岸》--第一章 启航"));
}

TEST_F(ReadingView, PositionIsSavedForTheNewChapterAndForThePageBeingLeft) {
    view_.SetPreferCache(true);
    testing::WriteCachedChapter(kSite, kBook, L"3", L"t");
    ShowContentPage();
    view_.OpenChapter(kSite, kBook, L"3");
    // The chapter goes on screen first: its position, read mark and history
    // change wait, with the values of the moment it opened.
    MCReadRecord read;
    Db().GetHistoryBook(kSite, kBook, read);
    EXPECT_NE(read.ReadChapterID, L"3");
    EXPECT_FALSE(owner_.Called("SyncHistory AddHistory"));
    view_.SetVScroll(999);  // the page scrolled meanwhile
    view_.FlushReadingPosition();
    Db().GetHistoryBook(kSite, kBook, read);
    EXPECT_EQ(read.ReadChapterID, L"3");
    EXPECT_EQ(read.VScrollBarPos, 0);
    EXPECT_TRUE(owner_.Called("SyncHistory AddHistory"));
    std::vector<MCChapterRecord> chapters;
    Db().GetChapters(kSite, kBook, chapters);
    EXPECT_TRUE(std::any_of(chapters.begin(), chapters.end(),
                            [](const auto& c) { return c.ChapterID == L"3" && c.HaveRead; }));

    view_.SetVScroll(640);    // the page was scrolled down
    view_.ShowChapterList();  // leaving the chapter for the contents
    Db().GetHistoryBook(kSite, kBook, read);
    EXPECT_EQ(read.ReadChapterID, L"3");
    EXPECT_EQ(read.VScrollBarPos, 640);
    EXPECT_TRUE(owner_.Called("SyncHistory ModifyHistory"));

    // Reopening restores the chapter and its place.
    ViewShowing again;
    again.SetOwner(&owner_);
    again.StartRead(kSite, kBook);
    EXPECT_EQ(again.GetChapterID(), L"3");
    EXPECT_TRUE(again.IsRestoringScroll());
    EXPECT_EQ(again.GetVScroll(), 640);
    // The close of the reader stores the chapter on screen where it is.
    again.shown = UriOfPath(GetContentPagePath());
    again.SetVScroll(77);
    again.SetRestoreScroll(false);
    again.SavePositionOnClose();
    Db().GetHistoryBook(kSite, kBook, read);
    EXPECT_EQ(read.VScrollBarPos, 77);
    again.Shutdown();
}

// A stored chapter that the book does not hold (another book's, stored by an
// older reader) is no place to go to: the book opens at its first chapter and
// that chapter is never asked of the site. (The first chapter opens in the
// chapter page already shown, so the view's preloader goes on from it and
// asks for the chapters after it.)
TEST_F(ReadingView, AStoredChapterTheBookDoesNotHoldIsNoPlace) {
    ASSERT_TRUE(Db().SaveReadPosition(Db().GetSiteName(kSite), kBook, L"k", kSite, 1, L"100004",
                                      L"第四章", 40));
    view_.SetPreferCache(true);
    testing::WriteCachedChapter(kSite, kBook, L"1", L"t");
    ShowContentPage();
    view_.StartRead(kSite, kBook);
    EXPECT_EQ(view_.GetChapterID(), L"1");
    EXPECT_FALSE(view_.IsRestoringScroll());
    // Every request of the view has ended: the log is whole.
    view_.Shutdown();
    std::string asked;
    for (const std::string& path : World().sites.RequestLog()) asked += path + "\n";
    EXPECT_EQ(World().sites.CountRequests("/utf/c/2001/100004"), 0) << asked;
    EXPECT_EQ(World().sites.CountRequests("/utf/c/2001/1.html"), 0) << asked;
}

// Reading on in the chapter page already shown opens no new page, so the
// owner does not start the preloader: the view does. A chain that an outage
// ended then fetches what it missed once the sites are back.
TEST_F(ReadingView, ReadingOnInTheChapterPageStartsThePreloaderAgainAfterAnOutage) {
    const auto requested = [](const std::string& id) {
        const std::string path = "/utf/c/2001/" + id + ".html";
        for (const auto& line : World().sites.RequestLog()) {
            if (line.find(path) != std::string::npos) return true;
        }
        return false;
    };
    view_.SetPreferCache(true);
    for (const wchar_t* id : {L"1", L"2"}) testing::WriteCachedChapter(kSite, kBook, id, L"t");
    World().sites.FailPath("/utf/c/2001/");
    ShowContentPage();
    view_.OpenChapter(kSite, kBook, L"1");
    view_.StartPreloader();  // as the window does for a page it shows
    ASSERT_TRUE(testing::WaitUntil([&] { return !view_.GetPreLoader().IsBusy(); }));
    EXPECT_TRUE(requested("3"));
    EXPECT_TRUE(requested("6"));
    EXPECT_FALSE(IsCachedPageComplete(ChapterTextPath(kSite, kBook, L"3")));

    World().sites.ClearFailures();
    World().sites.ResetStats();
    view_.NextChapter();
    ASSERT_EQ(view_.GetChapterID(), L"2");
    EXPECT_FALSE(owner_.Called("OpenPage " + U(GetContentPagePath())));
    ASSERT_TRUE(testing::WaitUntil([&] {
        return !view_.GetPreLoader().IsBusy() &&
               IsCachedPageComplete(ChapterTextPath(kSite, kBook, L"6"));
    }));
    for (const char* id : {"3", "4", "5", "6"}) {
        EXPECT_TRUE(requested(id)) << id;
        EXPECT_TRUE(IsCachedPageComplete(ChapterTextPath(kSite, kBook, W(id)))) << id;
    }
    EXPECT_FALSE(requested("1"));
    EXPECT_FALSE(requested("2"));
}

TEST_F(ReadingView, PathsOfTheWrongModeAreDroppedAndEmptyChaptersShowTheFailureText) {
    const std::wstring error = GetErrorPagePath();
    const std::wstring content = GetContentPagePath();
    view_.SetListMode(true);
    view_.OpenPath(content);
    view_.OpenPath(error);
    view_.SetListMode(false);
    view_.OpenPath(GetChapterListPagePath());
    EXPECT_EQ(owner_.Calls(), std::vector<std::string>{"OpenPage " + U(error)});

    testing::WriteCachedChapter(kSite, kBook, L"1", L"\r\n\t");
    testing::WriteCachedChapter(kSite, kBook, L"2", L" ");
    ShowContentPage();
    view_.OpenPath(ChapterTextPath(kSite, kBook, L"1"));
    EXPECT_NE(view_.GetPageContent().find(L"获取内容失败"), std::wstring::npos);
    view_.OpenPath(ChapterTextPath(kSite, kBook, L"2"));
    EXPECT_EQ(view_.GetPageContent().find(L"获取内容失败"), std::wstring::npos);

    EXPECT_EQ(FormatPageZoom(0), L"1.000000");
    EXPECT_EQ(FormatPageZoom(20), L"1.200000");
    EXPECT_EQ(FormatPageZoom(-80), L"0.200000");
    EXPECT_EQ(FormatPageZoom(1000), L"11.000000");
}

TEST_F(ReadingView, ABookThatCannotBeFetchedShowsTheErrorPageWithItsNameAsText) {
    view_.SetStoryTexts(L"<script>alert(1)</script>\"名\"", L"'作者' & </p>");
    World().sites.FailPath("/utf/b/");
    view_.OpenBook(kSite, L"9999");
    ASSERT_TRUE(testing::WaitUntil([&] { return !owner_.Posted().empty(); }));
    EXPECT_EQ(owner_.Posted()[0], GetErrorPagePath());
    const std::string page = testing::ReadFileBytes(GetErrorPagePath());
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;&quot;名&quot;"), std::string::npos);
    EXPECT_NE(page.find("&#39;作者&#39; &amp; &lt;/p&gt;"), std::string::npos);
    EXPECT_TRUE(owner_.Called("EnableRefresh(1)"));
}

TEST_F(ReadingView, DownloadedChapterComesBackThroughTheOwner) {
    view_.SetPreferCache(true);
    view_.OpenChapter(kSite, kBook, L"5");
    ASSERT_TRUE(testing::WaitUntil([&] { return !owner_.Posted().empty(); }));
    const std::wstring path = ChapterTextPath(kSite, kBook, L"5");
    EXPECT_EQ(owner_.Posted()[0], path);
    EXPECT_TRUE(IsCachedPageComplete(path));
    ShowContentPage();
    view_.OpenPath(path);
    // A name with markup in it arrives as text.
    EXPECT_EQ(view_.GetPageChapterName(), L"第五章 <i>回声</i> & \"彼岸\"-->");
}

// ---------------------------------------------------------------- bridge

class Bridge : public ReadingView {};

TEST_F(Bridge, NamesMatchInTheirOrderWithoutCaseOverTheShorterLength) {
    ShowContentPage();
    const struct {
        const wchar_t* name;
        int id;
    } cases[] = {
        {L"PreviousPage", 300},
        {L"GoToRead", 301},
        {L"NextPage", 302},
        {L"Browser", 303},
        {L"StartRead", 304},
        {L"RowSpace", 305},
        {L"ContentWidth", 306},
        {L"FontColor", 307},
        {L"BkColor", 308},
        {L"BkImage", 309},
        {L"FontName", 310},
        {L"FontSize", 311},
        {L"ColorType", 312},
        {L"AddBookShelf", 313},
        {L"HomePage", 314},
        {L"HaveNextButton", 315},
        {L"SiteURL", 316},
        {L"Speed", 317},
        {L"MuluShow", 318},
        {L"fullScreen", 319},
        {L"quitFullScreen", 320},
        {L"WaitTime", 321},
        {L"HaveReadChapterIDs", 322},
        {L"LoadingStatus", 323},
        {L"BookGrade", 324},
        {L"GradeToLogin", 325},
        {L"DlgCancel", 326},
        {L"Login", 327},
        {L"ChangeSource", 328},
        {L"ReaderRefresh", 329},
        {L"ShowMulu", 330},
        {L"SetUserImage", 331},
        {L"Register", 332},
        {L"QQLogin", 333},
        {L"SinaMircoBlogLogin", 334},
        {L"QELVOLogin", 335},
        {L"SearchEx", 336},
        {L"ExportBook", 337},
        {L"DocumentReady", 338},
        {L"ReadingSettings", 339},
        {L"readingsettings", 339},
        {L"ListOrder", 340},
        // Letter case, prefixes and longer names.
        {L"previouspage", 300},
        {L"PREVIOUSPAGE", 300},
        {L"Prev", 300},
        {L"", 300},
        {L"Loginx", 327},
        {L"quitfullscreen", 320},
        {L"Font", 307},
        {L"QQ", 333},
        {L"bk", 308},
    };
    for (const auto& c : cases) {
        int id = 0;
        EXPECT_TRUE(view_.GetIdOfName(c.name, &id)) << U(c.name);
        EXPECT_EQ(id, c.id) << U(c.name);
    }
    int id = 0;
    EXPECT_FALSE(view_.GetIdOfName(L"Nothing", &id));
}

TEST_F(Bridge, OnlyOurOwnPagesAreAnswered) {
    int id = 0;
    const std::wstring refused[] = {
        L"",
        L"http://127.0.0.1/utf/c/2001/1.html",
        UriOfPath(ChapterTextPath(kSite, kBook, L"1")),
        UriOfPath(GetErrorPagePath()),
        UriOfPath(GetDataFolder() + L"LocalRead/Content_Local.html"),
        UriOfPath(GetModelFolder() + L"other.html"),
        L"https://evil.example/" + UriOfPath(GetContentPagePath()),
    };
    for (const auto& page : refused) {
        view_.shown = page;
        EXPECT_FALSE(view_.GetIdOfName(L"NextPage", &id)) << U(page);
        EXPECT_LT(view_.Invoke(302, UI_DISPATCH_METHOD, {}, nullptr), 0) << U(page);
    }
    for (const auto& page :
         {GetContentPagePath(), GetChapterListPagePath(), GetLoadingPagePath()}) {
        view_.shown = UriOfPath(page) + L"#top";
        EXPECT_TRUE(view_.GetIdOfName(L"NextPage", &id)) << U(page);
    }
}

TEST_F(Bridge, EveryOperationIsReachedAndBadArgumentsAreRefused) {
    view_.SetPreferCache(true);
    for (const wchar_t* id : {L"1", L"2", L"3"}) {
        testing::WriteCachedChapter(kSite, kBook, id, L"t");
    }
    view_.OpenChapter(kSite, kBook, L"2");
    ShowContentPage();
    Db().SetFontColor(L"#ff019fe9");
    using V = ZRScriptValue;
    auto call = [&](const wchar_t* name, std::vector<V> args = {}) {
        int id = 0;
        EXPECT_TRUE(view_.GetIdOfName(name, &id)) << U(name);
        V result;
        const std::int32_t hr = view_.Invoke(id, UI_DISPATCH_METHOD, args, &result);
        return std::make_pair(hr, result);
    };
    // Values read by the page.
    const struct {
        const wchar_t* name;
        V value;
    } reads[] = {
        {L"RowSpace", V::FromText(L"180")},
        {L"ContentWidth", V::FromText(L"70")},
        {L"FontColor", V::FromText(L"#019fe9")},
        {L"BkColor", V::FromText(L"")},
        {L"BkImage", V::FromText(L"")},
        {L"FontName", V::FromText(L"微软雅黑")},
        {L"FontSize", V::FromText(L"16")},
        {L"ColorType", V::FromText(L"灰白")},
        {L"Speed", V::FromText(L"30")},
        {L"MuluShow", V::FromText(L"0")},
        {L"WaitTime", V::FromText(L"5")},
        {L"HaveNextButton", V::FromBool(true)},
        {L"HaveReadChapterIDs", V::FromText(L"2")},
        {L"SiteURL",
         V::FromText(L"http%3A%2F%2F127.0.0.1%3A" + W(std::to_string(World().sites.Port())) +
                     L"%2Futf%2Fc%2F2001%2F2.html")},
    };
    for (const auto& r : reads) {
        auto [hr, value] = call(r.name);
        EXPECT_EQ(hr, UI_S_OK) << U(r.name);
        EXPECT_EQ(value, r.value) << U(r.name) << " got " << U(value.AsText());
    }
    EXPECT_EQ(call(L"AddBookShelf").first, UI_E_NOTIMPL);

    // Operations handed to the owner.
    const struct {
        const wchar_t* name;
        const char* call;
    } owned[] = {
        {L"fullScreen", "FullScreen"},
        {L"quitFullScreen", "QuitFullScreen"},
        {L"BookGrade", "BookGrade"},
        {L"GradeToLogin", "GradeToLogin"},
        {L"DlgCancel", "DlgCancel"},
        {L"ChangeSource", "ChangeSource"},
        {L"ReaderRefresh", "ReaderRefresh"},
        {L"ShowMulu", "ShowMulu"},
        {L"Register", "Register"},
        {L"QQLogin", "QQLogin"},
        {L"SinaMircoBlogLogin", "SinaMircoBlogLogin"},
        {L"QELVOLogin", "QELVOLogin"},
        {L"ExportBook", "ExportBook fxutf/2001"},
    };
    for (const auto& o : owned) {
        EXPECT_EQ(call(o.name).first, UI_S_OK) << U(o.name);
        EXPECT_TRUE(owner_.Called(o.call)) << o.call;
    }
    EXPECT_EQ(call(L"SearchEx", {V::FromText(L"书名"), V::FromText(L"  ")}).first, UI_S_OK);
    EXPECT_TRUE(owner_.Called("SearchEx 书名"));
    EXPECT_EQ(call(L"SearchEx", {V::FromText(L"书名"), V::FromText(L" 作者\r\n")}).first, UI_S_OK);
    EXPECT_TRUE(owner_.Called("SearchEx 书名+作者"));
    // The contents page tells the order of its list.
    EXPECT_EQ(call(L"ListOrder", {V::FromBool(true)}).first, UI_S_OK);
    EXPECT_TRUE(owner_.Called("OnListOrder(1)"));
    EXPECT_EQ(call(L"ListOrder", {V::FromBool(false)}).first, UI_S_OK);
    EXPECT_TRUE(owner_.Called("OnListOrder(0)"));

    // Navigation.
    EXPECT_EQ(call(L"NextPage").first, UI_S_OK);
    EXPECT_EQ(view_.GetChapterID(), L"3");
    EXPECT_EQ(call(L"PreviousPage").first, UI_S_OK);
    EXPECT_EQ(view_.GetChapterID(), L"2");
    EXPECT_EQ(call(L"Browser", {V::FromText(L"1")}).first, UI_S_OK);
    EXPECT_EQ(view_.GetChapterID(), L"1");
    EXPECT_EQ(call(L"HomePage").first, UI_S_OK);
    EXPECT_EQ(view_.GetChapterID(), L"");
    EXPECT_TRUE(view_.IsListMode());
    EXPECT_EQ(call(L"GoToRead").first, UI_S_OK);
    EXPECT_EQ(view_.GetChapterID(), L"1");
    EXPECT_EQ(call(L"StartRead", {V::FromText(kSite), V::FromText(kBook)}).first, UI_S_OK);
    EXPECT_EQ(view_.GetChapterID(), L"1");
    EXPECT_EQ(call(L"DocumentReady").first, UI_S_OK);
    EXPECT_EQ(call(L"LoadingStatus").first, UI_S_OK);

    // Sign-in from a page: the user is stored, the picture written by the
    // main program's rules (a PNG image only, readable by the user alone).
    const std::wstring picture = GetDataFolder() + L"user.png";
    const std::wstring png =
        L"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/"
        L"iZk9HQAAAABJRU5ErkJggg==";
    std::filesystem::remove(U(picture));
    EXPECT_EQ(call(L"SetUserImage", {V::FromText(L"")}).first, UI_S_OK);
    EXPECT_FALSE(std::filesystem::exists(U(picture)));
    const auto login = [&](const wchar_t* id, const wchar_t* key, const std::wstring& image) {
        return call(L"Login",
                    {V::FromText(L"u"), V::FromText(key), V::FromText(id), V::FromNumber(1),
                     V::FromNumber(2), V::FromNumber(3), V::FromText(image)})
            .first;
    };
    EXPECT_EQ(login(L"id", L"k", png), UI_S_OK);
    EXPECT_EQ(testing::ReadFileBytes(picture).substr(1, 3), "PNG");
    EXPECT_EQ(std::filesystem::status(U(picture)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(owner_.Called("OnLoginDone"));
    MCUserRecord user;
    ASSERT_TRUE(Db().LoadUser(user));
    EXPECT_EQ(user.UserID, L"id");
    // Bytes that are no picture leave the picture there.
    const std::string saved = testing::ReadFileBytes(picture);
    EXPECT_EQ(call(L"SetUserImage", {V::FromText(L"aGk=")}).first, UI_S_OK);
    EXPECT_EQ(login(L"id", L"k", L"aGk="), UI_S_OK);
    EXPECT_EQ(testing::ReadFileBytes(picture), saved);
    // Signing in again as another user replaces the stored one.
    EXPECT_EQ(login(L"other", L"k2", L""), UI_S_OK);
    ASSERT_TRUE(Db().LoadUser(user));
    EXPECT_EQ(user.UserID, L"other");
    EXPECT_EQ(user.LoginKey, L"k2");

    // Missing and wrongly typed arguments are refused, nothing happens.
    const std::wstring before = view_.GetChapterID();
    const struct {
        const wchar_t* name;
        std::vector<V> args;
    } bad[] = {
        {L"Browser", {}},
        {L"Browser", {V::FromNumber(3)}},
        {L"Browser", {V::MakeNull()}},
        {L"StartRead", {V::FromText(kSite)}},
        {L"StartRead", {V::FromText(kSite), V::FromBool(true)}},
        {L"SearchEx", {V::FromText(L"书")}},
        {L"SetUserImage", {}},
        {L"ListOrder", {}},
        {L"ListOrder", {V::FromText(L"true")}},
        {L"Login",
         {V::FromText(L"u"), V::FromText(L"k"), V::FromText(L"id"), V::FromText(L"1"),
          V::FromNumber(2), V::FromNumber(3), V::FromText(L"")}},
    };
    for (const auto& b : bad) EXPECT_LT(call(b.name, b.args).first, 0) << U(b.name);
    EXPECT_EQ(view_.GetChapterID(), before);
}

TEST_F(Bridge, SettingsAreStoredThroughTheView) {
    view_.SetMuluShow(L"1");
    view_.SetScrollPageWaitTime(L"9");
    view_.SetBkColor(L"#ffded9c3");
    EXPECT_EQ(Db().GetMuluShow(), L"1");
    EXPECT_EQ(Db().GetScrollPageWaitTime(), L"9");
    EXPECT_EQ(Db().GetBkColor(), L"#ffded9c3");
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

// What the chapter page reads in its first script: every reading setting in
// one answer, and the chapter itself once it is read (never a loading page's
// empty texts), as JSON that keeps any text intact.
TEST_F(Bridge, ThePageTakesSettingsAndAReadChapterInItsFirstScript) {
    using V = ZRScriptValue;
    ShowContentPage();
    Db().SetFontColor(L"#ff019fe9");
    Db().SetFontSize(L"22");
    V settings;
    ASSERT_EQ(view_.Invoke(339, UI_DISPATCH_PROPERTYGET, {}, &settings), UI_S_OK);
    EXPECT_EQ(settings.AsText(),
              L"{\"ColorType\":\"灰白\",\"BkColor\":\"\",\"BkImage\":\"\",\"FontColor\":"
              L"\"#019fe9\",\"FontSize\":\"22\",\"FontName\":\"微软雅黑\",\"RowSpace\":\"180\","
              L"\"ContentWidth\":\"70\",\"MuluShow\":\"0\"}");

    // Before a chapter is read the ready call brings nothing.
    V first;
    ASSERT_EQ(view_.Invoke(338, UI_DISPATCH_METHOD, {}, &first), UI_S_OK);
    EXPECT_TRUE(first.AsText().empty());

    testing::WriteCachedChapter(kSite, kBook, L"2", L"<p>一行 \"引号\" 与 \\ 斜线</p><p>二行</p>");
    view_.SetPreferCache(true);
    view_.OpenChapter(kSite, kBook, L"2");
    ASSERT_EQ(view_.Invoke(338, UI_DISPATCH_METHOD, {}, &first), UI_S_OK);
    EXPECT_EQ(first.AsText(),
              L"[\"2\",\"一行 \\\"引号\\\" 与 \\\\ 斜线\\n二行\",\"a\",\"s\",\"t\",\"" +
                  FormatPageZoom(view_.GetZoom()) + L"\"]");

    // While a chapter downloads the page shows the loading message instead.
    view_.ShowLoading();
    first = V{};
    ASSERT_EQ(view_.Invoke(338, UI_DISPATCH_METHOD, {}, &first), UI_S_OK);
    EXPECT_TRUE(first.AsText().empty());
}

}  // namespace
}  // namespace Korvane
