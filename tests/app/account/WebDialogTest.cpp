// The web dialog and the page view in real web views against the stand-in
// service over HTTPS: sign-in end to end, the switch between the sign-in
// and registration forms, the avatar page, the review dialog's calls, the
// view's own answers, and pages of other origins that try to sign in.
// Screenshots go to $TOMEL_SCREENSHOT_DIR (default /tmp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "DemoAccount.h"
#include "StandinService.h"
#include "app/shelf/popups/MCCommentDlg.h"
#include "app/web/MCWebDlg.h"
#include "app/web/ZRTomelWeb.h"
#include "base/Paths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/OwnPages.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "platform/web/BridgeTrust.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"
#include "support/FocusSteps.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using platform::Utf8ToWide;
using platform::WideToUtf8;

class WebDialog : public ::testing::Test {
public:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        data_ = WideToUtf8(GetDataFolder());
        // The data folder is the test program's: a picture another test of
        // it saved is not this account's.
        fs::remove(data_ + "/user.png");
        service_ = std::make_unique<standin::StandinService>();
        ASSERT_TRUE(service_->Start());
        standin::AddDemoAccount(*service_);
        for (const auto& [name, value] : service_->ClientEnvironment()) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        TrustServicePages();
        db_.Open(GetDataFolder() + L"/idata.dll");
        db_.EnsureTables();
        user_ = std::make_unique<MCUser>(db_, GetDataFolder());
    }
    void TearDown() override {
        for (HWindow w : windows_) {
            if (platform::IsWindow(w)) platform::DestroyWindow(w);
        }
        testsupport::Idle(50);
        user_.reset();
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
        service_.reset();
    }

    // A dialog on a page, its document loaded.
    ::testing::AssertionResult Open(MCWebDlg& dialog, MCWebDlgPage page, const std::wstring& url) {
        dialog.SetUrl(url);
        dialog.SetUser(user_.get());
        const HWindow w = dialog.CreateOver(nullptr, page);
        if (!w) return ::testing::AssertionFailure() << "no dialog";
        windows_.push_back(w);
        platform::ShowWindow(w, platform::SW_SHOWNORMAL);
        return WaitForPage(dialog, url.substr(url.find(L"/pc/")));
    }
    // On failure it says which page the view shows instead. A page of a site
    // the view has not shown yet comes in a page process of its own, which
    // on a loaded machine can take tens of seconds to start.
    ::testing::AssertionResult WaitForPage(MCWebDlg& dialog, const std::wstring& part) {
        const bool loaded = testsupport::PumpUntil(
            [&] {
                ZRTomelWeb* view = dialog.View();
                return view && view->GetLocationUrl().find(part) != std::wstring::npos &&
                       Eval(*view, L"document.readyState") == L"complete";
            },
            60000, 50);
        if (loaded) return ::testing::AssertionSuccess();
        ZRTomelWeb* view = dialog.View();
        if (!view) return ::testing::AssertionFailure() << "no page view";
        return ::testing::AssertionFailure()
               << "the view shows " << WideToUtf8(view->GetLocationUrl()) << ": "
               << WideToUtf8(Eval(*view, L"document.readyState + ' ' + document.body.innerText"));
    }
    static std::wstring Eval(ZRWebBrowser& view, const std::wstring& script) {
        return testsupport::EvalScriptText(view, script);
    }
    static platform::Rect Bounds(HWindow w) {
        platform::Rect r{};
        platform::GetWindowRect(w, &r);
        return r;
    }
    static std::wstring TitleOf(MCWebDlg& dialog) {
        ZRControl* title = dialog.FindControlById(100);
        return title ? title->GetText() : std::wstring();
    }
    void Screenshot(HWindow w, const std::string& name) {
        testsupport::Idle(1500);  // the view paints a moment after its document changes
        const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
        const platform::Rect r = Bounds(w);
        testsupport::RunCommand("import -window root -crop " + std::to_string(r.right - r.left) +
                                "x" + std::to_string(r.bottom - r.top) + "+" +
                                std::to_string(r.left) + "+" + std::to_string(r.top) + " " +
                                (out ? out : "/tmp") + "/" + name + ".png 2>/dev/null");
    }
    void SignInAsDemo() {
        const standin::StandinUser demo = standin::DemoUser();
        user_->SetUser(Utf8ToWide(demo.name), Utf8ToWide(demo.loginKey), Utf8ToWide(demo.id),
                       demo.regDay, demo.onlineDay, demo.loginType);
    }

    std::string data_;
    std::unique_ptr<standin::StandinService> service_;
    MCBookDataBase db_;
    std::unique_ptr<MCUser> user_;
    std::vector<HWindow> windows_;
};

TEST_F(WebDialog, SignsInEndToEnd) {
    MCWebDlg dialog;
    ASSERT_TRUE(Open(dialog, MCWebDlgPage::Login, LoginPageUrl()));
    const platform::Rect r = Bounds(dialog.GetHWND());
    EXPECT_EQ(r.right - r.left, 361);
    EXPECT_EQ(r.bottom - r.top, 288);
    EXPECT_EQ(TitleOf(dialog), L"Vellora登录");
    Screenshot(dialog.GetHWND(), "webdlg-login");

    // A wrong password: the form again, with the reason, and nobody signed in.
    ZRTomelWeb& view = *dialog.View();
    Eval(view,
         L"document.getElementsByName('username')[0].value='demo';"
         L"document.getElementsByName('password')[0].value='wrong';"
         L"document.getElementById('submit').click()");
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Eval(view, L"document.getElementById('error').textContent") != L""; }, 20000,
        50))
        << WideToUtf8(view.GetLocationUrl()) << " "
        << WideToUtf8(Eval(view, L"document.body.innerText"));
    EXPECT_FALSE(user_->IsLogin());

    Eval(view,
         L"document.getElementsByName('password')[0].value='tomel2013';"
         L"document.getElementById('submit').click()");
    // The page hands the account over and closes the dialog.
    ASSERT_TRUE(
        testsupport::PumpUntil([&] { return !platform::IsWindow(dialog.GetHWND()); }, 20000, 20));
    EXPECT_TRUE(user_->IsLogin());
    const MCUserRecord record = user_->Record();
    EXPECT_EQ(record.UserName, L"demo");
    EXPECT_EQ(record.UserID, L"20130405");
    EXPECT_EQ(record.RegisteredTime, 128);
    MCUserRecord stored;
    ASSERT_TRUE(db_.LoadUser(stored));
    EXPECT_EQ(stored.LoginKey, L"demo-login-key-7f3a");
    // The demo account has no picture: "user.png" is not touched.
    EXPECT_FALSE(fs::exists(data_ + "/user.png"));
}

// The page has the keyboard as the dialog shows: keys typed at the screen's
// focus, with no click into the page, land in the field the form marks
// autofocus, and Tab moves on to the password field.
TEST_F(WebDialog, TheSignInFormTakesTypingAndTabAsTheDialogShows) {
    MCWebDlg dialog;
    ASSERT_TRUE(Open(dialog, MCWebDlgPage::Login, LoginPageUrl()));
    ZRTomelWeb& view = *dialog.View();
    const std::wstring field = L"document.getElementsByName('username')[0]";
    // The engine focuses the autofocus field in a task of its own after
    // the document has loaded.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Eval(view, field + L" === document.activeElement") == L"true"; }, 10000, 50));
    // The page learns that its view has the keyboard a moment after the
    // window system says so; type once it does, or after a while anyway.
    testsupport::PumpUntil([&] { return Eval(view, L"String(document.hasFocus())") == L"true"; },
                           5000, 50);
    testsupport::Xdo("type --delay 60 demo");
    EXPECT_TRUE(
        testsupport::PumpUntil([&] { return Eval(view, field + L".value") == L"demo"; }, 5000, 50))
        << "the field holds '" << WideToUtf8(Eval(view, field + L".value")) << "'";
    EXPECT_EQ(platform::GetActiveWindow(), dialog.GetHWND());

    testsupport::Xdo("key Tab");
    testsupport::Xdo("type --delay 60 pw12");
    const std::wstring password = L"document.getElementsByName('password')[0].value";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Eval(view, password) == L"pw12"; }, 5000, 50))
        << "the password field holds '" << WideToUtf8(Eval(view, password)) << "'";
    EXPECT_EQ(Eval(view, field + L".value"), L"demo");
}

// Tab and Shift+Tab pass the sign-in form's ends on to the dialog's own
// controls and come back into the form at its first (last) field.
TEST_F(WebDialog, TabLeavesTheSignInFormAtItsEndsAndComesBackIn) {
    MCWebDlg dialog;
    ASSERT_TRUE(Open(dialog, MCWebDlgPage::Login, LoginPageUrl()));
    ZRTomelWeb& view = *dialog.View();
    const std::wstring active =
        L"(function () { var a = document.activeElement; if (!a || a === document.body) return"
        L" 'BODY'; return a.name || a.id || a.tagName; })()";
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Eval(view, active) == L"username"; }, 5000));
    const testsupport::FocusStep steps[] = {
        {"Tab", L"pageweb", L"password"},       {"Tab", L"pageweb", L"submit"},
        {"Tab", L"closebutton", L""},           {"Tab", L"pageweb", L"username"},
        {"shift+Tab", L"closebutton", L""},     {"shift+Tab", L"pageweb", L"submit"},
        {"shift+Tab", L"pageweb", L"password"}, {"shift+Tab", L"pageweb", L"username"},
    };
    for (const testsupport::FocusStep& s : steps) {
        ASSERT_TRUE(testsupport::KeyMovesFocus(dialog, view, active, s, 10000));
    }
}

TEST_F(WebDialog, ThePageSwitchesBetweenSignInAndRegistration) {
    MCWebDlg dialog;
    ASSERT_TRUE(Open(dialog, MCWebDlgPage::Login, LoginPageUrl()));
    const platform::Rect at = Bounds(dialog.GetHWND());
    ZRTomelWeb& view = *dialog.View();

    Eval(view, L"document.getElementById('register').click()");
    ASSERT_TRUE(WaitForPage(dialog, L"/pc/register/index/"));
    EXPECT_EQ(TitleOf(dialog), L"Vellora帐号快速注册");
    platform::Rect r = Bounds(dialog.GetHWND());
    EXPECT_EQ(r.right - r.left, 362);
    EXPECT_EQ(r.bottom - r.top, 298);
    EXPECT_EQ(r.left, at.left);
    EXPECT_EQ(r.top, at.top);
    Screenshot(dialog.GetHWND(), "webdlg-register");

    struct Case {
        const wchar_t* call;
        int width, height;
    } const cases[] = {
        {L"window.external.QQLogin()", 552, 478},
        {L"window.external.sinamircobloglogin()", 590, 508},
        {L"window.external.QELVOLogin()", 362, 288},
    };
    for (const Case& c : cases) {
        Eval(view, c.call);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                return Bounds(dialog.GetHWND()).right - Bounds(dialog.GetHWND()).left == c.width;
            },
            5000))
            << Bounds(dialog.GetHWND()).right - Bounds(dialog.GetHWND()).left << " "
            << WideToUtf8(Eval(view, L"String(window.external.QQLogin)"));
        r = Bounds(dialog.GetHWND());
        EXPECT_EQ(r.bottom - r.top, c.height) << WideToUtf8(c.call);
        EXPECT_EQ(r.left, at.left) << WideToUtf8(c.call);
        EXPECT_EQ(r.top, at.top) << WideToUtf8(c.call);
        EXPECT_EQ(TitleOf(dialog), L"Vellora登录");
    }

    // A new account signs in from the registration page.
    Eval(view, L"document.getElementById('login').click()");
    ASSERT_TRUE(WaitForPage(dialog, L"/pc/login/index/"));
    Eval(view, L"document.getElementById('register').click()");
    ASSERT_TRUE(WaitForPage(dialog, L"/pc/register/index/"));
    Eval(view,
         L"var f = document.getElementById('register');"
         L"f.username.value='新读者'; f.password.value='secret1'; f.password2.value='secret1';"
         L"document.getElementById('submit').click()");
    ASSERT_TRUE(
        testsupport::PumpUntil([&] { return !platform::IsWindow(dialog.GetHWND()); }, 20000, 20));
    EXPECT_EQ(user_->Record().UserName, L"新读者");
    EXPECT_TRUE(user_->IsLogin());
}

TEST_F(WebDialog, PagesOfAnotherOriginCannotSignIn) {
    MCWebDlg dialog;
    ASSERT_TRUE(Open(dialog, MCWebDlgPage::Login, LoginPageUrl()));
    // The same server under another name is another origin: the sign-in
    // answer it serves calls Login, and the bridge refuses it.
    const std::string other = "https://localhost:" + std::to_string(service_->PagePort()) +
                              "/pc/login/check?username=demo&password=tomel2013";
    dialog.View()->Navigate(Utf8ToWide(other));
    ASSERT_TRUE(WaitForPage(dialog, L"/pc/login/check"));
    EXPECT_NE(dialog.View()->GetLocationUrl().find(L"localhost"), std::wstring::npos);
    testsupport::Idle(500);
    EXPECT_FALSE(user_->IsLogin());
    EXPECT_TRUE(platform::IsWindow(dialog.GetHWND()));

    // A page of ours (a file in the data folder) has the bridge, but not the
    // calls that sign in: those belong to the account host's pages.
    std::ofstream(data_ + "/ours.html")
        << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>ours</body></html>";
    platform::AddOwnPage(GetDataFolder() + L"/ours.html");
    dialog.View()->Navigate(GetDataFolder() + L"/ours.html");
    ASSERT_TRUE(WaitForPage(dialog, L"ours.html"));
    const std::wstring login =
        L"try { window.external.Login('x','key','1',0,0,0,''); 'taken' } catch (e) { 'refused' }";
    EXPECT_EQ(Eval(*dialog.View(), login), L"refused");
    const std::wstring picture =
        L"try { window.external.SetUserImage('iVBORw0KGgoAAAANSUhEUg=='); 'taken' }"
        L" catch (e) { 'refused' }";
    EXPECT_EQ(Eval(*dialog.View(), picture), L"refused");
    EXPECT_FALSE(user_->IsLogin());
    EXPECT_FALSE(fs::exists(data_ + "/user.png"));
    // Its other calls are answered: it closes the dialog.
    Eval(*dialog.View(), L"window.external.DlgCancel()");
    EXPECT_TRUE(
        testsupport::PumpUntil([&] { return !platform::IsWindow(dialog.GetHWND()); }, 5000));
}

TEST_F(WebDialog, AvatarPageSavesThePicture) {
    SignInAsDemo();
    MCWebDlg dialog;
    ASSERT_TRUE(Open(dialog, MCWebDlgPage::Avatar, AvatarPageUrl(user_->UserID())));
    const platform::Rect r = Bounds(dialog.GetHWND());
    EXPECT_EQ(r.right - r.left, 420);
    EXPECT_EQ(r.bottom - r.top, 385);
    EXPECT_EQ(TitleOf(dialog), L"选择一个头像");
    Screenshot(dialog.GetHWND(), "webdlg-avatar");
    Eval(*dialog.View(), L"choose(2); document.getElementById('save').click()");
    ASSERT_TRUE(
        testsupport::PumpUntil([&] { return !platform::IsWindow(dialog.GetHWND()); }, 20000, 20));
    EXPECT_EQ(dialog.GetUserImageSaved(), 1);
    std::ifstream png(data_ + "/user.png", std::ios::binary);
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(WebDialog, AccountPagesOfASignedInUser) {
    SignInAsDemo();
    struct Case {
        MCWebDlgPage page;
        std::wstring url;
        const char* shot;
        const wchar_t* title;
    } const cases[] = {
        {MCWebDlgPage::Password, ChangePasswordPageUrl(user_->UserID()), "webdlg-password",
         L"修改密码"},
        {MCWebDlgPage::Profile, ChangeProfilePageUrl(user_->UserID()), "webdlg-profile",
         L"修改资料"},
    };
    for (const Case& c : cases) {
        MCWebDlg dialog;
        ASSERT_TRUE(Open(dialog, c.page, c.url));
        EXPECT_EQ(TitleOf(dialog), c.title);
        // The signed page, not the refusal.
        EXPECT_EQ(Eval(*dialog.View(), L"String(!!document.forms[0])"), L"true");
        // The buttons stand at the foot of the page: no empty band under them.
        EXPECT_EQ(Eval(*dialog.View(),
                       L"String(window.innerHeight - "
                       L"document.querySelector('.buttons').getBoundingClientRect().bottom <= 24)"),
                  L"true");
        Screenshot(dialog.GetHWND(), c.shot);
        // The close button.
        dialog.PostMessage(platform::WM_CLOSE);
        EXPECT_TRUE(
            testsupport::PumpUntil([&] { return !platform::IsWindow(dialog.GetHWND()); }, 5000));
    }
}

// The review dialog shows its page in a page view whose calls reach it.
TEST_F(WebDialog, ReviewPageCallsReachTheReviewDialog) {
    MCCommentDlg dialog;
    bool login = false;
    dialog.SetPageAddress(BookReviewPageUrl(L"天涯明月", L"古风", L""));
    dialog.SetLoginHandler([&login] { login = true; });
    const HWindow w = dialog.CreateOver(nullptr);
    ASSERT_TRUE(w);
    windows_.push_back(w);
    dialog.SetBookName(L"天涯明月");
    platform::ShowWindow(w, platform::SW_SHOWNORMAL);
    auto* view = dialog.FindAs<ZRTomelWeb>(102);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return view->GetLocationUrl().find(L"/bookComment/pinlun") != std::wstring::npos &&
                   Eval(*view, L"document.readyState") == L"complete";
        },
        20000, 50));
    Screenshot(w, "review-dialog");
    Eval(*view, L"document.getElementById('signin').click()");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !platform::IsWindow(w); }, 5000));
    EXPECT_TRUE(login);
}

// The review page has the keyboard as the dialog shows: with no click into
// the page, Tab moves into its text box (not to the dialog's close button)
// and keys typed land there.
TEST_F(WebDialog, TheReviewPageTakesTabAndTypingAsTheDialogShows) {
    MCCommentDlg dialog;
    dialog.SetPageAddress(
        BookReviewPageUrl(L"天涯明月", L"古风", Utf8ToWide(standin::DemoUser().id)));
    const HWindow w = dialog.CreateOver(nullptr);
    ASSERT_TRUE(w);
    windows_.push_back(w);
    platform::ShowWindow(w, platform::SW_SHOWNORMAL);
    auto* view = dialog.FindAs<ZRTomelWeb>(102);
    ASSERT_NE(view, nullptr);
    const std::wstring text = L"document.getElementsByName('text')[0]";
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return Eval(*view, L"String(document.readyState == 'complete' && " + text +
                                   L" != null)") == L"true";
        },
        20000, 50));
    testsupport::PumpUntil([&] { return Eval(*view, L"String(document.hasFocus())") == L"true"; },
                           5000, 50);
    testsupport::Xdo("key Tab");
    testsupport::Xdo("type --delay 60 'a fine book'");
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return Eval(*view, text + L".value") == L"a fine book"; }, 5000, 50))
        << "the text box holds '" << WideToUtf8(Eval(*view, text + L".value")) << "'";
    EXPECT_EQ(platform::GetActiveWindow(), w);
}

}  // namespace
}  // namespace Korvane
