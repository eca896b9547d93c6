// The stand-in's account pages over HTTPS: registration, sign-in, the signed
// avatar, password and profile pages, and book reviews, as the web dialog
// reaches them.
#include <gtest/gtest.h>

#include <string>

#include "ServiceWorld.h"
#include "base/UrlCoding.h"
#include "service/RequestToken.h"
#include "service/ServiceDeploy.h"
#include "service/ServiceRequests.h"

namespace Korvane {
namespace {

using tomel_test::U;
using tomel_test::W;

class StandinAccountPages : public tomel_test::ServiceWorld {
protected:
    static std::wstring Enc(const std::string& utf8) { return UrlEncodeText(W(utf8), true); }
    static Answer Post(const std::wstring& path, const std::wstring& form) {
        return Fetch(GetAccountPrefix() + path + L"|" + form);
    }
    static Answer Register(const std::string& name, const std::string& password,
                           const std::string& again) {
        return Post(L"/pc/register/check", L"username=" + Enc(name) + L"&password=" +
                                               Enc(password) + L"&password2=" + Enc(again));
    }
    static bool SignsIn(const std::string& name, const std::string& password) {
        const Answer a = Post(L"/pc/login/check", L"username=" + Enc(name) + L"&password=" +
                                                      Enc(password) + L"&format=json");
        return a.status == 200 && a.body.find("\"result\":\"ok\"") != std::string::npos;
    }
    // The signed form fields of a user's pages.
    static std::wstring Signed(const std::string& userId) {
        const std::wstring time = GetRequestTimeText();
        return L"user_id=" + W(userId) + L"&time=" + time + L"&token=" +
               MakeRequestToken(W(userId), time);
    }
};

TEST_F(StandinAccountPages, AreServedOverHttps) {
    EXPECT_EQ(U(GetAccountPrefix()).rfind("https://127.0.0.1:", 0), 0u);
    const Answer login = Fetch(LoginPageUrl());
    ASSERT_TRUE(login.ok);
    EXPECT_NE(login.body.find("action=\"/pc/login/check\""), std::string::npos);
    EXPECT_NE(login.body.find("switchPage('Register','/pc/register/index/')"), std::string::npos);
    EXPECT_NE(Fetch(RegisterPageUrl()).body.find("switchPage('QELVOLogin','/pc/login/index/')"),
              std::string::npos);
}

TEST_F(StandinAccountPages, RegistrationChecksItsFormAndSignsTheNewUserIn) {
    ASSERT_EQ(Register("先来者", "secret1", "secret1").status, 200);
    struct Case {
        const char* name;
        const char* password;
        const char* again;
        const char* error;
    } const cases[] = {
        {"甲", "secret1", "secret1", "用户名要 2 到 16 个字"},
        {"十七个字的名字十七个字的名字十七个", "secret1", "secret1", "用户名要 2 到 16 个字"},
        {"新读者", "12345", "12345", "密码至少要 6 位"},
        {"新读者", "secret1", "secret2", "两次输入的密码不一样"},
        {"先来者", "secret1", "secret1", "这个用户名已经有人用了"},
    };
    for (const Case& c : cases) {
        // The form again, with the reason; nobody is signed in.
        const Answer a = Register(c.name, c.password, c.again);
        EXPECT_NE(a.body.find(c.error), std::string::npos) << c.name;
        EXPECT_EQ(a.body.find("callProgram('Login'"), std::string::npos) << c.name;
    }

    const Answer ok = Register("新读者", "secret1", "secret1");
    ASSERT_EQ(ok.status, 200);
    EXPECT_NE(ok.body.find("callProgram('Login',\"新读者\","), std::string::npos);
    EXPECT_TRUE(SignsIn("新读者", "secret1"));
    EXPECT_FALSE(SignsIn("新读者", "secret2"));
}

TEST_F(StandinAccountPages, ValuesCannotEndTheMarkupOrTheScript) {
    const std::string name = "</script><b>x";
    const Answer a = Register(name, "secret1", "secret1");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body.find("</script><b>"), std::string::npos);
    EXPECT_NE(a.body.find("&lt;/script&gt;&lt;b&gt;x"), std::string::npos);
    EXPECT_NE(a.body.find("\\u003c/script\\u003e\\u003cb\\u003ex"), std::string::npos);
}

TEST_F(StandinAccountPages, SignedPagesRefuseAWrongToken) {
    const std::wstring time = GetRequestTimeText();
    const std::wstring bad = L"&time=" + time + L"&token=0123";
    for (const std::wstring& url :
         {AvatarPageUrl(W(tomel_test::kUserId)), ChangePasswordPageUrl(W(tomel_test::kUserId)),
          ChangeProfilePageUrl(W(tomel_test::kUserId))}) {
        EXPECT_EQ(Fetch(url).status, 200) << U(url);
        const std::wstring forged = url.substr(0, url.find(L"&time=")) + bad;
        EXPECT_EQ(Fetch(forged).status, 403) << U(forged);
    }
    // A user the service does not know, even with a matching token.
    EXPECT_EQ(Fetch(ChangePasswordPageUrl(L"404404")).status, 403);
}

TEST_F(StandinAccountPages, AvatarIsStoredOnlyAsAPng) {
    standin::StandinUser user;
    user.id = "5150";
    user.loginKey = "k5150";
    user.name = "画像";
    Service().AddUser(user);
    const std::wstring time = GetRequestTimeText();
    const std::wstring auth =
        L"uid=5150&time=" + time + L"&token=" + MakeRequestToken(L"5150", time);
    // "hello" and the PNG signature with a little more, in Base64.
    EXPECT_EQ(Post(L"/pc/avatar/save", auth + L"&image=aGVsbG8%3D").status, 400);
    EXPECT_EQ(
        Post(L"/pc/avatar/save", L"uid=5150&time=" + time + L"&token=BAD&image=iVBORw0KGgo%3D")
            .status,
        403);
    const Answer saved = Post(L"/pc/avatar/save", auth + L"&image=iVBORw0KGgoAAAAN");
    ASSERT_EQ(saved.status, 200) << saved.body;
    const Answer info = Fetch(UserInfoUrl(L"5150", L"k5150"));
    EXPECT_NE(info.body.find("\"avatar\":\"iVBORw0KGgoAAAAN\""), std::string::npos) << info.body;
}

TEST_F(StandinAccountPages, PasswordAndProfileChanges) {
    ASSERT_EQ(Register("改密码的人", "before1", "before1").status, 200);
    const Answer info = Post(L"/pc/login/check",
                             L"username=" + Enc("改密码的人") + L"&password=before1&format=json");
    const std::size_t at = info.body.find("\"uid\":\"");
    ASSERT_NE(at, std::string::npos);
    const std::string id = info.body.substr(at + 7, info.body.find('"', at + 7) - at - 7);

    const std::wstring save = L"/pc/changeprofile/password/save";
    EXPECT_NE(
        Post(save, Signed(id) + L"&old=wrong11&new=after11&new2=after11").body.find("当前密码不对"),
        std::string::npos);
    EXPECT_NE(Post(save, Signed(id) + L"&old=before1&new=after11&new2=after12")
                  .body.find("两次输入的新密码不一样"),
              std::string::npos);
    EXPECT_TRUE(SignsIn("改密码的人", "before1"));
    const Answer changed = Post(save, Signed(id) + L"&old=before1&new=after11&new2=after11");
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.body.find("密码已修改"), std::string::npos);
    EXPECT_FALSE(SignsIn("改密码的人", "before1"));
    EXPECT_TRUE(SignsIn("改密码的人", "after11"));

    const std::wstring profile = L"/pc/changeprofile/profile/save";
    EXPECT_NE(
        Post(profile, Signed(id) + L"&username=" + Enc("先")).body.find("昵称要 2 到 16 个字"),
        std::string::npos);
    ASSERT_NE(Post(profile, Signed(id) + L"&username=" + Enc("改名以后")).body.find("资料已保存"),
              std::string::npos);
    EXPECT_TRUE(SignsIn("改名以后", "after11"));
    EXPECT_FALSE(SignsIn("改密码的人", "after11"));
}

TEST_F(StandinAccountPages, ReviewsNeedAKnownUserToBeWritten) {
    const std::wstring book = L"书评<测试>";
    const Answer signedOut = Fetch(BookReviewPageUrl(book, L"作者", L""));
    ASSERT_EQ(signedOut.status, 200);
    EXPECT_NE(signedOut.body.find("callProgram('GradeToLogin')"), std::string::npos);
    EXPECT_EQ(signedOut.body.find("action=\"/bookComment/add\""), std::string::npos);
    EXPECT_NE(signedOut.body.find("书评&lt;测试&gt;"), std::string::npos);

    const std::wstring form = L"book_name=" + UrlEncodeText(book, true) + L"&author=" +
                              UrlEncodeText(L"作者", true) + L"&text=" + Enc("好看<i>");
    Post(L"/bookComment/add", form + L"&uid=404404");  // unknown: dropped
    const Answer added = Post(L"/bookComment/add", form + L"&uid=" + W(tomel_test::kUserId));
    EXPECT_EQ(added.status, 200);  // the redirect to the list, followed
    EXPECT_NE(added.body.find("好看&lt;i&gt;"), std::string::npos);
    EXPECT_NE(added.body.find("1 篇书评"), std::string::npos);
    EXPECT_NE(added.body.find("action=\"/bookComment/add\""), std::string::npos);
}

}  // namespace
}  // namespace Korvane
