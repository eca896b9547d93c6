#include <gtest/gtest.h>

#include <algorithm>

#include "ServiceWorld.h"
#include "base/Md5.h"
#include "base/http/MCWinHttp.h"
#include "service/MCServiceReply.h"
#include "service/RequestToken.h"
#include "service/ServiceDeploy.h"
#include "service/ServiceRequests.h"

namespace Korvane {
namespace {

using tomel_test::kLoginKey;
using tomel_test::kUserId;
using tomel_test::ScopedEnv;
using tomel_test::U;
using tomel_test::W;

class ServiceRequests : public tomel_test::ServiceWorld {
protected:
    static MCServiceReply Reply(const std::wstring& url) {
        const Answer a = Fetch(url);
        EXPECT_TRUE(a.ok) << U(url) << " -> " << a.status << " " << a.body;
        MCServiceReply reply;
        EXPECT_TRUE(reply.Parse(a.body)) << a.body;
        return reply;
    }
    static MCBookRecord Book(const std::wstring& site, const std::wstring& id) {
        MCBookRecord b;
        b.ID = L"guid-" + id;
        b.SiteID = site;
        b.SiteName = L"书海阁";
        b.StoryID = id;
        b.StoryName = L"剑来 \"第一部\" C:\\乗";
        b.StoryAuthor = L"烽火 & 戏诸侯";
        b.StoryIntro = L"一 + 二 = 三\n\U0001F600";
        b.StoryPic = L"http://127.0.0.1/c.jpg?a=1&b=2";
        b.StoryLastInfo = L"第十章 淺";
        b.StoryClass = L"仙侠";
        b.StoryState = 0;
        b.HaveUpdate = true;
        b.InShelf = true;
        b.InHistory = true;
        b.UpdateTime = 1700000001;
        b.ReadTime = 1700000002;
        b.AddShelfTime = 1700000003;
        b.StoryCategory = L"默认";
        b.ReadChapterID = L"c9";
        b.ReadChapterName = L"第九章";
        b.VScrollBarPos = 314;
        b.StoryVolumnURLFromHome = L"http://127.0.0.1/list";
        return b;
    }
};

// The addresses as the service spells them, odd spellings included.
TEST_F(ServiceRequests, AddressesFollowTheTemplates) {
    ScopedEnv base("TOMEL_SERVICE_API_BASE", "https://svc.example:9090");
    ScopedEnv account("TOMEL_ACCOUNT_BASE", "http://acc.example");
    ScopedEnv site("TOMEL_PRODUCT_SITE", "http://www.example");
    const std::wstring u = W(kUserId);
    const std::wstring signature = L"time=1365059483&token=" + MakeRequestToken(u, L"1365059483");
    MCCategoryRecord c{L"a", L"书&x", 0};
    MCBookRecord b;
    b.SiteID = L"s 1";
    b.StoryID = L"7";
    b.SiteName = L"站";
    b.StoryName = L"书";
    b.StoryAuthor = L"作者";
    b.StoryState = 1;
    const std::wstring svc = L"https://svc.example:9090";
    struct Case {
        std::wstring actual;
        std::wstring expected;
    };
    const Case cases[] = {
        {StaticDomainUrl(), svc + L"/pc/static_domain/"},
        {InstallStatUrl(L"RUN", L"2.59.0.199", L"1", L"ABC", 1700000000),
         svc + L"/ad/install?channel=PC&action=RUN&version=2.59.0.199&ad=1&device=ABC&1700000000"},
        {PopIndexUrl(u, true), svc + L"/pc/pop/index?user_id=10086&start=true"},
        {PopIndexUrl(L"", true), svc + L"/pc/pop/index?start=true"},
        {PopIndexUrl(u, false), svc + L"/pc/pop/index?user_id=10086"},
        {PopIndexUrl(L"", false), svc + L"/pc/pop/index"},
        {GetSettingUrl(u), svc + L"/pc/profileSetting/getSetting?uid=10086"},
        {GetCategoryUrl(u), svc + L"/pc/PcInf/GetCategory?user_id=10086&" + signature},
        {GetBookselfUrl(u), svc + L"/pc/PcInf/GetBookself?user_id=10086&" + signature},
        {GetHistoryUrl(u), svc + L"/pc/history/get?user_id=10086&" + signature},
        {AddCategoryUrl(u, c), svc +
                                   L"/pc/PcInf/AddCategory?user_id=10086&name=%E4%B9%A6%26x&data=" +
                                   MakeCategoryData(c).Encode() + L"&" + signature},
        {DelCategoryUrl(u, L"书&x"),
         svc + L"/pc/pcInf/DelCategory?user_id=10086&cate_name=%E4%B9%A6%26x&" + signature},
        {DelCategoryUrl(L"7 #|", L"a+b|c"),
         svc +
             L"/pc/pcInf/DelCategory?user_id=7+%23%7C&cate_name=a%2Bb%7Cc&time=1365059483&token=" +
             MakeRequestToken(L"7 #|", L"1365059483")},
        {AddHistoryUrl(u, b),
         svc +
             L"/pc/history/add|user_id=10086&book_name=%E4%B9%A6&author=%E4%BD%9C%E8%80%85"
             L"&from_site=%E7%AB%99&top_domain=s+1&conver_img=&desc=&last_chapter_title="
             L"&book_status=1&data=" +
             MakeHistoryRecordData(b).Encode() + L"&" + signature},
        {DelHistoryUrl(u, b), svc +
                                  L"/pc/history/delete?book_name=%E4%B9%A6&author="
                                  L"%E4%BD%9C%E8%80%85&from_site=%E7%AB%99&user_id=10086&" +
                                  signature},
        {TruncateHistoryUrl(u), svc + L"/pc/history/truncate?user_id=10086&" + signature},
        {AddBookUrl(b), svc +
                            L"/pc/book/add|sitename=%E7%AB%99&top_domain=s+1&book_name=%E4%B9%A6"
                            L"&author=%E4%BD%9C%E8%80%85&cover_img=&intro=&last_chapter_title="
                            L"&category_name=&time=1365059483&token=" +
                            Md5HexOfString(L"1365059483站书作者" + GetRequestSalt())},
        {HotBooksUrl(), svc + L"/pc/PcInf/hotBooks"},
        {BookRelationsUrl(L"书 名"),
         svc + L"/pc/bookRelations/getbookrelations?book_name=%E4%B9%A6+%E5%90%8D&author="},
        {KeywordBooksUrl(L"a&b"), svc + L"/pc/PcInf/GetBoolistBykword?kword=a%26b"},
        {StartPageRequestUrl(L"/pc/page/x?y=1"), svc + L"/pc/page/x?y=1"},
        {StartPageRequestUrl(L"/pc/page/x?y=a|b"), svc + L"/pc/page/x?y=a%7Cb"},
        {UserInfoUrl(u, L"k&1"), svc + L"/interface/NoLogin_userinfo?id=10086&loginkey=k%261"},
        {ProgramUpgradeUrl(L"2.59.0.199"), svc + L"/pc/upgrade/pc/?v=2.59.0.199"},
        {PackUpgradeUrl(3), svc + L"/pc/upgrade/model/?v=3"},
        {SaveSettingUrl(u, MCReadingSettings{}),
         svc + L"/pc/profileSetting/saveSetting?uid=10086&pc_setting=" +
             MakeReadingSettingsData(MCReadingSettings{}).Encode()},
        {AddBookselfUrl(u, b), svc +
                                   L"/pc/PcInf/AddBookself?user_id=10086&site_id=s+1&book_id=7"
                                   L"&data=" +
                                   MakeShelfRecordData(b).Encode() + L"&" + signature},
        {LoginPageUrl(), L"http://acc.example/pc/login/index/"},
        {RegisterPageUrl(), L"http://acc.example/pc/register/index/"},
        {AvatarPageUrl(u), L"http://acc.example/pc/avatar/index?uid=10086&" + signature},
        {ChangePasswordPageUrl(u),
         L"http://acc.example/pc/changeprofile/password/?user_id=10086&" + signature},
        {ChangeProfilePageUrl(u),
         L"http://acc.example/pc/changeprofile/profile/?user_id=10086&" + signature},
        {BookReviewPageUrl(L"书", L"作者&", u),
         L"http://acc.example/bookComment/pinlun?book_name=%E4%B9%A6&author=%E4%BD%9C%E8%80%85%26"
         L"&uid=10086"},
        {ErrorReportPageUrl(L"http://p/1?a=1&b=2", L"2.59.0.199"),
         L"http://www.example/help/cuowu?url=http%3A%2F%2Fp%2F1%3Fa%3D1%26b%3D2&v=2.59.0.199"},
    };
    for (const Case& c : cases) EXPECT_EQ(U(c.actual), U(c.expected));
}

TEST_F(ServiceRequests, TokenDependsOnTheUserOnly) {
    const std::wstring token = MakeRequestToken(L"42", GetRequestTimeText());
    EXPECT_EQ(token, Md5HexOfString(L"136505948342qelvo#Tomel@2013"));
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(token, MakeRequestToken(L"43", GetRequestTimeText()));
}

// Each signed request is accepted with the right token and rejected by the
// service with a token made from another salt or for another user.
TEST_F(ServiceRequests, ServiceChecksEveryToken) {
    const std::wstring u = W(kUserId);
    const MCBookRecord b = Book(L"fx", L"900");
    const MCCategoryRecord c{L"g1", L"临时", 1};
    auto signedUrls = [&](const std::wstring& user) {
        return std::vector<std::wstring>{GetCategoryUrl(user),          GetBookselfUrl(user),
                                         GetHistoryUrl(user),           AddCategoryUrl(user, c),
                                         DelCategoryUrl(user, L"临时"), AddHistoryUrl(user, b),
                                         DelHistoryUrl(user, b),        TruncateHistoryUrl(user),
                                         AddBookselfUrl(user, b),       AddBookUrl(b)};
    };
    for (const std::wstring& url : signedUrls(u)) {
        const Answer a = Fetch(url);
        EXPECT_TRUE(a.ok) << U(url) << " " << a.body;
        EXPECT_EQ(a.status, 200);
    }
    {
        ScopedEnv salt("TOMEL_TOKEN_SALT", "another-salt-16c");
        for (const std::wstring& url : signedUrls(u)) {
            const Answer a = Fetch(url);
            EXPECT_FALSE(a.ok) << U(url);
            EXPECT_EQ(a.status, 403) << U(url);
        }
    }
    {
        ScopedEnv time("TOMEL_TOKEN_TIME", "1365059484");
        EXPECT_EQ(Fetch(GetHistoryUrl(u)).status, 403);
    }
    // A token made for another user does not open this user's data.
    std::wstring forged = GetHistoryUrl(L"1");
    forged.replace(forged.find(L"user_id=1&"), 10, L"user_id=" + u + L"&");
    EXPECT_EQ(Fetch(forged).status, 403);
}

TEST_F(ServiceRequests, EveryApiRequestCarriesTheHostTag) {
    Service().ClearRequests();
    EXPECT_TRUE(Fetch(HotBooksUrl()).ok);
    EXPECT_TRUE(Fetch(GetHistoryUrl(W(kUserId))).ok);
    EXPECT_TRUE(Fetch(AddHistoryUrl(W(kUserId), Book(L"fx", L"901"))).ok);
    const auto requests = Service().Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) EXPECT_EQ(r.host, "qelvoh") << r.target;
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].path, "/pc/history/add");
    // Without the tag the service does not answer.
    MCWinHttp request;
    request.SetAutoFinish(false);
    EXPECT_FALSE(request.Run(HotBooksUrl(), std::wstring()));
    EXPECT_EQ(request.StatusCode(), 400);
}

TEST_F(ServiceRequests, CategoriesRoundTrip) {
    const std::wstring u = W(kUserId);
    ASSERT_TRUE(Reply(AddCategoryUrl(u, {L"c-1", L"书", 3})).IsOk());
    ASSERT_TRUE(Reply(AddCategoryUrl(u, {L"c-2", L"武侠&仙侠", 1})).IsOk());
    const MCServiceReply reply = Reply(GetCategoryUrl(u));
    ASSERT_TRUE(reply.IsOk());
    std::vector<MCServiceCategory> got;
    for (const Json::Value* e : JsonElements(reply.Root(), "data")) {
        MCServiceCategory sc;
        ASSERT_TRUE(ReadServiceCategory(*e, sc));
        got.push_back(sc);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].OuterName, L"书");
    EXPECT_EQ(got[0].Category.CategoryName, L"书");
    EXPECT_EQ(got[0].Category.ID, L"c-1");
    EXPECT_EQ(got[0].Category.CategoryIndex, 3);
    EXPECT_EQ(got[1].OuterName, L"武侠&仙侠");
    EXPECT_EQ(got[1].Category.CategoryName, L"武侠&仙侠");
    ASSERT_TRUE(Reply(DelCategoryUrl(u, L"书")).IsOk());
    ASSERT_TRUE(Reply(DelCategoryUrl(u, L"武侠&仙侠")).IsOk());
    EXPECT_EQ(Service().Categories(kUserId).size(), 0u);
}

// A name with the characters that mean something in an address reaches the
// service whole, beside a category named after its first part, and deleting
// it leaves that one alone: "#" would cut off the time and token, "+" turn
// into a blank, "&" cut the name and "|" start a form body.
TEST_F(ServiceRequests, CategoryNamesTravelWhole) {
    const std::string user = "names-user";
    const std::wstring u = W(user);
    for (const std::wstring name :
         {L"a#b", L"a+b", L"a&b", L"a|b", L"a b", L"a%20b", L"a=b;c", L"书#&+|%?/"}) {
        SCOPED_TRACE(U(name));
        ASSERT_TRUE(Reply(AddCategoryUrl(u, {L"first", L"a", 1})).IsOk());
        ASSERT_TRUE(Reply(AddCategoryUrl(u, {L"odd", name, 2})).IsOk());
        std::vector<std::wstring> names;
        for (const Json::Value& e : Service().Categories(user)) {
            names.push_back(W(e["name"].asString()));
            EXPECT_EQ(e["name"].asString(), e["data"]["Name"].asString());
        }
        EXPECT_EQ(names, (std::vector<std::wstring>{L"a", name}));
        ASSERT_TRUE(Reply(DelCategoryUrl(u, name)).IsOk());
        const Json::Value left = Service().Categories(user);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0]["name"].asString(), "a");
        ASSERT_TRUE(Reply(DelCategoryUrl(u, L"a")).IsOk());
    }
}

// A history record goes out as a form post with its JSON body and comes
// back field for field, texts outside GBK whole.
TEST_F(ServiceRequests, HistoryRoundTrip) {
    const std::string user = "history-user";
    const std::wstring u = W(user);
    const MCBookRecord sent = Book(L"fxgbk", L"1001");
    ASSERT_TRUE(Reply(AddHistoryUrl(u, sent)).IsOk());
    const Json::Value stored = Service().History(user);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["book_name"].asString(), U(sent.StoryName));
    // Form values lose line breaks: white space is sent as "+".
    EXPECT_EQ(stored[0]["desc"].asString(), "一 + 二 = 三 \U0001F600");
    EXPECT_EQ(stored[0]["book_status"].asString(), "2");

    const MCServiceReply reply = Reply(GetHistoryUrl(u));
    ASSERT_TRUE(reply.IsOk());
    const auto elements = JsonElements(reply.Root(), "data");
    ASSERT_EQ(elements.size(), 1u);
    MCBookRecord got;
    bool current = false;
    ASSERT_TRUE(ReadHistoryRecord(*elements[0], got, current));
    EXPECT_TRUE(current);
    EXPECT_EQ(got.ID, sent.ID);
    EXPECT_EQ(got.SiteID, sent.SiteID);
    EXPECT_EQ(got.SiteName, sent.SiteName);
    EXPECT_EQ(got.StoryID, sent.StoryID);
    EXPECT_EQ(got.StoryName, sent.StoryName);  // quotes, backslash, 0x5C trail byte
    EXPECT_EQ(got.StoryAuthor, sent.StoryAuthor);
    EXPECT_EQ(got.StoryIntro, L"一 + 二 = 三 \U0001F600");
    EXPECT_EQ(got.StoryPic, sent.StoryPic);
    EXPECT_EQ(got.StoryLastInfo, sent.StoryLastInfo);
    EXPECT_EQ(got.StoryClass, sent.StoryClass);
    EXPECT_EQ(got.StoryState, 0);
    EXPECT_EQ(got.HaveUpdate, true);
    EXPECT_EQ(got.InShelf, true);
    EXPECT_EQ(got.InHistory, true);
    EXPECT_EQ(got.UpdateTime, sent.UpdateTime);
    EXPECT_EQ(got.ReadTime, sent.ReadTime);
    EXPECT_EQ(got.AddShelfTime, sent.AddShelfTime);
    EXPECT_EQ(got.StoryCategory, sent.StoryCategory);
    EXPECT_EQ(got.ReadChapterID, sent.ReadChapterID);
    EXPECT_EQ(got.ReadChapterName, sent.ReadChapterName);
    EXPECT_EQ(got.VScrollBarPos, sent.VScrollBarPos);
    EXPECT_EQ(got.StoryVolumnURLFromHome, sent.StoryVolumnURLFromHome);

    // The shelf download lists the book the history marks as on the shelf.
    const MCServiceReply shelf = Reply(GetBookselfUrl(u));
    const auto entries = JsonElements(shelf.Root(), "data");
    ASSERT_EQ(entries.size(), 1u);
    MCBookRecord onShelf;
    ASSERT_TRUE(ReadShelfEntry(*entries[0], onShelf));
    EXPECT_EQ(onShelf.StoryName, sent.StoryName);
    EXPECT_EQ(onShelf.AddShelfTime, sent.AddShelfTime);

    ASSERT_TRUE(Reply(DelHistoryUrl(u, sent)).IsOk());
    EXPECT_EQ(Service().History(user).size(), 0u);
    ASSERT_TRUE(Reply(AddHistoryUrl(u, sent)).IsOk());
    ASSERT_TRUE(Reply(TruncateHistoryUrl(u)).IsOk());
    EXPECT_EQ(Service().History(user).size(), 0u);
}

TEST_F(ServiceRequests, OldFormHistoryRecordReadsTheOldMembersOnly) {
    Json::Value old;
    old["siteid"] = "fxutf";
    old["bookid"] = "2001";
    old["book_name"] = "旧书";
    old["book_status"] = "2";
    old["guid"] = "old-1";
    old["UpdateTime"] = "99";  // not read without "InShelf"
    const std::string user = "old-form-user";
    Service().PutHistoryRecord(user, old);
    const MCServiceReply reply = Reply(GetHistoryUrl(W(user)));
    const auto elements = JsonElements(reply.Root(), "data");
    ASSERT_EQ(elements.size(), 1u);
    MCBookRecord got;
    bool current = true;
    ASSERT_TRUE(ReadHistoryRecord(*elements[0], got, current));
    EXPECT_FALSE(current);
    EXPECT_EQ(got.StoryName, L"旧书");
    EXPECT_EQ(got.StoryState, 0);
    EXPECT_EQ(got.ID, L"old-1");
    EXPECT_EQ(got.UpdateTime, 0);
}

TEST_F(ServiceRequests, ShelfEntryRoundTrip) {
    const std::wstring u = W(kUserId);
    MCBookRecord b = Book(L"fxutf", L"2002");
    b.StoryState = 1;
    ASSERT_TRUE(Reply(AddBookselfUrl(u, b)).IsOk());
    const MCServiceReply reply = Reply(GetBookselfUrl(u));
    MCBookRecord got;
    bool found = false;
    for (const Json::Value* e : JsonElements(reply.Root(), "data")) {
        if (JsonText(*e, "book_id") != L"2002") continue;
        found = ReadShelfEntry(*e, got);
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(got.SiteID, L"fxutf");
    EXPECT_EQ(got.StoryName, b.StoryName);
    EXPECT_EQ(got.StoryAuthor, b.StoryAuthor);
    EXPECT_EQ(got.StoryLastInfo, b.StoryLastInfo);
    EXPECT_EQ(got.StoryPic, b.StoryPic);
    EXPECT_EQ(got.StoryState, 1);
    EXPECT_EQ(got.ReadTime, b.ReadTime);
    EXPECT_EQ(got.ID, b.ID);
    EXPECT_TRUE(got.InShelf);
}

TEST_F(ServiceRequests, ReadingSettingsRoundTrip) {
    const std::wstring u = W(kUserId);
    MCReadingSettings s{L"3", L"Noto Serif CJK SC", L"18", L"5", L"7"};
    ASSERT_TRUE(Reply(SaveSettingUrl(u, s)).IsOk());
    const MCServiceReply reply = Reply(GetSettingUrl(u));
    ASSERT_TRUE(reply.IsOk());
    const MCReadingSettings got = ReadReadingSettings(reply.Member("data"));
    EXPECT_EQ(got.ColorType, s.ColorType);
    EXPECT_EQ(got.FontName, s.FontName);
    EXPECT_EQ(got.FontSize, s.FontSize);
    EXPECT_EQ(got.ScrollPageWaitTime, s.ScrollPageWaitTime);
    EXPECT_EQ(got.Speed, s.Speed);
    // A user without stored settings: "ok" with a null "data".
    const MCServiceReply none = Reply(GetSettingUrl(L"nobody"));
    EXPECT_TRUE(none.IsOk());
    EXPECT_TRUE(none.Member("data").isNull());
}

TEST_F(ServiceRequests, UploadedBooksFeedHotBooksSuggestionsAndRelations) {
    MCBookRecord b = Book(L"fxgbk", L"3001");
    b.StoryName = L"星辰变";
    b.StoryClass = L"玄幻";
    EXPECT_TRUE(Fetch(AddBookUrl(b)).ok);
    MCBookRecord other = b;
    other.StoryName = L"盘龙";
    EXPECT_TRUE(Fetch(AddBookUrl(other)).ok);
    // An upload of a book the service has (a test run again) updates its
    // row where it stands.
    const Json::Value uploaded = Service().UploadedBooks();
    const auto found = std::find_if(uploaded.begin(), uploaded.end(), [](const Json::Value& u) {
        return u["book_name"].asString() == "星辰变";
    });
    ASSERT_NE(found, uploaded.end());
    EXPECT_EQ((*found)["author"].asString(), U(b.StoryAuthor));

    std::vector<std::wstring> hot;
    for (const MCHotBook& h : ReadHotBooks(Reply(HotBooksUrl()))) hot.push_back(h.Title);
    EXPECT_NE(std::find(hot.begin(), hot.end(), L"星辰变"), hot.end());

    const auto suggestions = ReadKeywordSuggestions(Reply(KeywordBooksUrl(L"星辰")));
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0].BookName, L"星辰变");
    EXPECT_EQ(suggestions[0].Category, L"玄幻");
    EXPECT_FALSE(suggestions[0].BookID.empty());

    const auto related = ReadRelatedBooks(Reply(BookRelationsUrl(L"星辰变")));
    EXPECT_NE(std::find(related.begin(), related.end(), L"盘龙"), related.end());
    EXPECT_EQ(std::find(related.begin(), related.end(), L"星辰变"), related.end());
}

TEST_F(ServiceRequests, UserInfoNeedsTheLoginKey) {
    MCServiceUserInfo info;
    ASSERT_TRUE(ReadUserInfo(Reply(UserInfoUrl(W(kUserId), W(kLoginKey))), info));
    EXPECT_EQ(info.UserName, L"读者甲");
    EXPECT_EQ(info.RegisteredDays, 12);
    EXPECT_EQ(info.OnlineDays, 7);
    EXPECT_EQ(info.LoginType, 2);
    EXPECT_EQ(info.Avatar, L"iVBORyBmYWtlIGF2YXRhcg==");
    MCServiceUserInfo none;
    EXPECT_FALSE(ReadUserInfo(Reply(UserInfoUrl(W(kUserId), L"wrong")), none));
}

TEST_F(ServiceRequests, StaticDomainIsTakenOnlyWhenItIsAnHttpAddress) {
    EXPECT_EQ(U(FetchStaticDomain()), Service().StaticBase() + "/static/");
    struct Case {
        int status;
        std::string body;
        std::wstring expected;
    };
    const Case cases[] = {
        {200, "HTTP://Static.Example/", L"HTTP://Static.Example/"},
        {200, "https://static.example/", L""},
        {200, "none", L""},
        {200, "", L""},
        {500, "http://static.example/", L""},
    };
    for (const Case& c : cases) {
        Service().SetFixedReply("/pc/static_domain/", c.status, c.body);
        EXPECT_EQ(FetchStaticDomain(), c.expected) << c.body;
    }
    Service().SetFixedReply("/pc/static_domain/", 0, "");
}

TEST_F(ServiceRequests, NoticePageAndStatistics) {
    const Answer notice = Fetch(PopIndexUrl(W(kUserId), true));
    ASSERT_TRUE(notice.ok);
    EXPECT_NE(AnsiToWide(notice.body).find(L"公告"), std::wstring::npos);
    EXPECT_TRUE(Fetch(InstallStatUrl(L"RUN", L"2.59.0.199", L"1", L"ABCDEF", 1)).ok);
    const Answer page = Fetch(StartPageRequestUrl(L"/pc/page/rank?week=1"));
    MCServiceReply reply;
    ASSERT_TRUE(reply.Parse(page.body));
    EXPECT_EQ(JsonText(reply.Root(), "path"), L"/pc/page/rank");
}

// Replies of the wrong shape read as empty values, never as a failure.
TEST(ServiceReplies, BadRepliesReadAsEmpty) {
    MCServiceReply reply;
    for (const char* body : {"", "not json", "{\"result\":", "<html>ok</html>"}) {
        EXPECT_FALSE(reply.Parse(body)) << body;
        EXPECT_FALSE(reply.IsOk());
        EXPECT_TRUE(ReadHotBooks(reply).empty());
    }
    struct Case {
        const char* body;
        bool ok;
    };
    const Case results[] = {{"{\"result\":\"OK\"}", true},  {"{\"result\":\"Ok\"}", true},
                            {"{\"result\":\"o\"}", false},  {"{\"result\":\"okay\"}", false},
                            {"{\"result\":1}", false},      {"{}", false},
                            {"[\"result\",\"ok\"]", false}, {"\"ok\"", false}};
    for (const Case& c : results) {
        ASSERT_TRUE(reply.Parse(c.body)) << c.body;
        EXPECT_EQ(reply.IsOk(), c.ok) << c.body;
    }
    ASSERT_TRUE(reply.Parse(
        "{\"result\":\"ok\",\"data\":[1,\"x\",null,{\"site_id\":5,\"book_id\":\"b\",\"data\":"
        "{\"StoryName\":7,\"UpdateTime\":\"12abc\",\"ReadTime\":12,\"HaveUpdate\":\"true\","
        "\"StoryState\":null}}],\"books\":{\"id\":1}}"));
    EXPECT_TRUE(ReadHotBooks(reply).empty());
    const auto elements = JsonElements(reply.Root(), "data");
    ASSERT_EQ(elements.size(), 4u);
    MCBookRecord b;
    EXPECT_FALSE(ReadShelfEntry(*elements[0], b));
    MCServiceCategory c;
    EXPECT_FALSE(ReadServiceCategory(*elements[1], c));
    bool current = false;
    EXPECT_FALSE(ReadHistoryRecord(*elements[2], b, current));
    ASSERT_TRUE(ReadShelfEntry(*elements[3], b));
    EXPECT_EQ(b.SiteID, L"");
    EXPECT_EQ(b.StoryID, L"b");
    EXPECT_EQ(b.StoryName, L"");
    EXPECT_EQ(b.UpdateTime, 12);
    EXPECT_EQ(b.ReadTime, 0);
    EXPECT_FALSE(b.HaveUpdate);
    EXPECT_EQ(b.StoryState, 1);
}

}  // namespace
}  // namespace Korvane
