// The reader's dialogs on the test's X server, driven with xdotool: the
// add-to-shelf dialog files the book under a chosen or new category and
// tells the main window (a window of this test published under the main
// window's class); the dialogs follow the reading scheme.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "StandinService.h"
#include "base/ZRDataShare.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowLink.h"
#include "platform/web/BridgeTrust.h"
#include "reader/ReaderTestWorld.h"
#include "reader/dialogs/MCCustomDlg.h"
#include "reader/dialogs/MCReaderPageDlg.h"
#include "reader/dialogs/display/ReaderDialogsFixture.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "service/MCUser.h"
#include "service/ServiceDeploy.h"
#include "shared/dialogs/MCLayoutDialog.h"
#include "shared/link/MCLinkNames.h"
#include "support/RealDisplay.h"
#include "support/ScopedEnv.h"
#include "support/ScriptCall.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

using testsupport::PumpUntil;
using testsupport::Xdo;

using namespace readerdialogs;

std::wstring ComboTexts(MCLayoutDialog& dialog) {
    auto* combo = dialog.FindAs<ZRCombo>(105);
    std::wstring texts;
    for (int i = 0; combo && i < combo->GetItemCount(); ++i) {
        texts += combo->GetComboItem(i)->GetText() + L";";
    }
    return texts;
}

TEST_F(ReaderDialogs, AddToShelfUnderANewCategoryTellsTheMainWindow) {
    ASSERT_TRUE(wnd_->FindControlById(137)->IsVisible());
    RunDialog([&] { wnd_->ShowAddToShelf(); },
              [&](MCLayoutDialog& dialog) {
                  // "全部" is never offered; the first category is chosen.
                  EXPECT_EQ(ComboTexts(dialog), L"玄幻;都市;");
                  EXPECT_EQ(dialog.FindById(105)->GetText(), L"玄幻");
                  EXPECT_EQ(dialog.FindById(103)->GetText(), L"测试之书");
                  Screenshot("reader-addshelf-default");
                  Click(dialog, 106);
                  ASSERT_TRUE(dialog.FindById(104)->IsVisible());
                  EXPECT_FALSE(dialog.FindById(105)->IsVisible());
                  Click(dialog, 104);
                  Xdo("type --delay 20 '  Night Reads  '");
                  ASSERT_TRUE(PumpUntil(
                      [&] { return dialog.FindById(104)->GetText() == L"  Night Reads  "; }));
                  Click(dialog, 109);
                  ASSERT_TRUE(dialog.FindById(108)->IsVisible());
                  EXPECT_EQ(dialog.FindById(114)->GetText(), L"已成功将【测试之书】加入书架中！");
                  EXPECT_FALSE(dialog.FindById(101)->IsVisible());
                  Screenshot("reader-addshelf-added");
                  Click(dialog, 113);
              });
    EXPECT_FALSE(wnd_->FindControlById(137)->IsVisible());
    // The book is on the shelf under the new category, without the blanks.
    EXPECT_TRUE(Db().IsInShelf(kSite, kBook));
    MCBookRecord book;
    ASSERT_TRUE(Db().GetBook(kSite, kBook, book));
    EXPECT_EQ(book.StoryCategory, L"Night Reads");
    EXPECT_EQ(book.StoryName, L"测试之书");
    EXPECT_FALSE(book.StoryAuthor.empty());  // what the book had stays
    MCCategoryRecord category;
    ASSERT_TRUE(Db().GetCategory(L"Night Reads", category));
    EXPECT_FALSE(category.ID.empty());
    // Nobody is signed in: both changes wait for the main program.
    std::vector<MCSyncBookRecord> books;
    Db().GetSyncBooks(books);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].SyncType, L"AddHistory");
    std::vector<MCSyncCategoryRecord> categories;
    Db().GetSyncCategories(categories);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].CategoryName, L"Night Reads");
    // History reloads, then the categories and the shelf.
    EXPECT_TRUE(MainReceived({kMsgReloadHistory, kMsgRebuildCategories, kMsgReloadShelf}));
}

// A new category typed with the name of one that exists files the book
// under that one: its identifier and its place among the tabs stay, and no
// second category goes to the service.
TEST_F(ReaderDialogs, AddToShelfUnderANewCategoryThatExistsUsesIt) {
    ASSERT_TRUE(Db().SaveCategory({L"night-id", L"Night Reads", 7}));
    std::vector<MCCategoryRecord> before;
    Db().GetCategories(before);
    RunDialog([&] { wnd_->ShowAddToShelf(); },
              [&](MCLayoutDialog& dialog) {
                  Click(dialog, 106);
                  Click(dialog, 104);
                  Xdo("type --delay 20 ' Night Reads'");
                  ASSERT_TRUE(PumpUntil(
                      [&] { return dialog.FindById(104)->GetText() == L" Night Reads"; }));
                  Click(dialog, 109);
                  ASSERT_TRUE(dialog.FindById(108)->IsVisible());
                  Click(dialog, 113);
              });
    MCBookRecord book;
    ASSERT_TRUE(Db().GetBook(kSite, kBook, book));
    EXPECT_TRUE(book.InShelf);
    EXPECT_EQ(book.StoryCategory, L"Night Reads");
    MCCategoryRecord category;
    ASSERT_TRUE(Db().GetCategory(L"Night Reads", category));
    EXPECT_EQ(category.ID, L"night-id");
    EXPECT_EQ(category.CategoryIndex, 7);
    std::vector<MCCategoryRecord> after;
    Db().GetCategories(after);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].CategoryName, before[i].CategoryName) << i;
        EXPECT_EQ(after[i].ID, before[i].ID) << i;
    }
    std::vector<MCSyncCategoryRecord> queued;
    Db().GetSyncCategories(queued);
    EXPECT_TRUE(queued.empty());
}

// 创建新分类 opens the name field for typing: keys typed at once, without
// a click on the field, land in it, each time it opens.
TEST_F(ReaderDialogs, TheNewCategoryFieldTakesTheKeysAsItOpens) {
    RunDialog([&] { wnd_->ShowAddToShelf(); },
              [&](MCLayoutDialog& dialog) {
                  for (const wchar_t* typed : {L"Night", L"Later"}) {
                      Click(dialog, 106);
                      ASSERT_TRUE(dialog.FindById(104)->IsVisible());
                      Xdo("type --delay 20 " + platform::WideToUtf8(typed));
                      EXPECT_TRUE(
                          PumpUntil([&] { return dialog.FindById(104)->GetText() == typed; }, 5000))
                          << "the field reads \""
                          << platform::WideToUtf8(dialog.FindById(104)->GetText()) << "\"";
                      Click(dialog, 107);
                      ASSERT_TRUE(dialog.FindById(105)->IsVisible());
                  }
                  Click(dialog, 106);
                  Click(dialog, 109);
                  ASSERT_TRUE(dialog.FindById(108)->IsVisible());
                  Click(dialog, 113);
              });
    MCBookRecord book;
    ASSERT_TRUE(Db().GetBook(kSite, kBook, book));
    EXPECT_EQ(book.StoryCategory, L"Later");
}

TEST_F(ReaderDialogs, AddToShelfUnderTheChosenCategory) {
    RunDialog([&] { wnd_->ShowAddToShelf(); },
              [&](MCLayoutDialog& dialog) {
                  Click(dialog, 106);
                  Click(dialog, 107);  // back to the list
                  ASSERT_TRUE(dialog.FindById(105)->IsVisible());
                  Click(dialog, 109);
                  Click(dialog, 113);
              });
    MCBookRecord book;
    ASSERT_TRUE(Db().GetBook(kSite, kBook, book));
    EXPECT_TRUE(book.InShelf);
    EXPECT_EQ(book.StoryCategory, L"玄幻");
    std::vector<MCSyncCategoryRecord> categories;
    Db().GetSyncCategories(categories);
    EXPECT_TRUE(categories.empty());
    EXPECT_TRUE(MainReceived({kMsgReloadHistory, kMsgReloadShelf}));
}

TEST_F(ReaderDialogs, CancellingAddsNothing) {
    for (int closer : {111, 100}) {
        RunDialog([&] { wnd_->ShowAddToShelf(); },
                  [&](MCLayoutDialog& dialog) { Click(dialog, closer); });
        EXPECT_FALSE(Db().IsInShelf(kSite, kBook)) << closer;
        EXPECT_TRUE(wnd_->FindControlById(137)->IsVisible()) << closer;
    }
    testsupport::Idle(300);
    EXPECT_TRUE(main_.received.empty());
}

TEST_F(ReaderDialogs, AddToShelfFollowsTheNightScheme) {
    Db().SetColorType(L"夜间");
    RunDialog([&] { wnd_->ShowAddToShelf(); },
              [&](MCLayoutDialog& dialog) {
                  Screenshot("reader-addshelf-night");
                  // The caption row and the body are dark, like the window.
                  EXPECT_EQ(PixelOf(dialog, 200, 20), "#1E2227");
                  Click(dialog, 100);
              });
}

// The chapter list behind the add-to-shelf dialog takes no pointer input: a
// click on a chapter and the wheel over the list reach nothing. Once the
// dialog has closed, the page takes them again, where it was.
TEST_F(ReaderDialogs, TheListBehindTheDialogTakesNoPointer) {
    auto eval = [&](const std::wstring& script) { return Eval(script); };
    // The contents, opened from a chapter as the toolbar's 目录 opens them.
    testing::WriteCachedChapter(kSite, kBook, L"2", L"<p>正文 2</p>");
    wnd_->SetListMode(false);
    wnd_->GetView()->SetPreferCache(true);
    wnd_->GetView()->OpenChapter(kSite, kBook, L"2");
    ASSERT_TRUE(PumpUntil(
        [&] { return eval(L"String(document.getElementById('text') !== null)") == L"true"; },
        testsupport::kLoadedWaitMs));
    wnd_->GetView()->ShowChapterList();
    ASSERT_TRUE(PumpUntil(
        [&] { return eval(L"String(document.querySelectorAll('li a').length > 4)") == L"true"; },
        testsupport::kLoadedWaitMs));
    // The page logs the pointer input that reaches it; held, it keeps the
    // clicks from the page's own handlers. Like a page that sets up its
    // handlers before it is drawn, it draws a frame after adding them: the
    // engine sends a wheel to the page's handlers by the places that have
    // one as of the page's last frame, and sends it nowhere over a page that
    // cannot scroll and had none then.
    ASSERT_EQ(eval(L"window.taken = []; window.held = false;"
                   L" ['mousedown', 'click', 'wheel'].forEach(function (t) {"
                   L" window.addEventListener(t, function (e) { taken.push(t);"
                   L" if (held) { e.preventDefault(); e.stopPropagation(); } },"
                   L" {capture: true, passive: false}); });"
                   L" document.body.style.outline = '1px solid transparent';"
                   L" requestAnimationFrame(function () {"
                   L" setTimeout(function () { window.handlersDrawn = true; }, 0); }); 'ok'"),
              L"ok");
    ASSERT_TRUE(PumpUntil([&] { return eval(L"String(window.handlersDrawn)") == L"true"; },
                          testsupport::kLoadedWaitMs));
    const std::wstring address = wnd_->GetView()->GetLocationUrl();
    const std::wstring scrolled = eval(L"String(window.scrollY)");
    std::string chapter;  // the xdotool words to a chapter beside the dialog
    RunDialog(
        [&] { wnd_->ShowAddToShelf(); },
        [&](MCLayoutDialog& dialog) {
            platform::Rect box;
            ASSERT_TRUE(platform::GetWindowRect(dialog.GetHWND(), &box));
            platform::Point origin{wnd_->GetView()->GetPos().left, wnd_->GetView()->GetPos().top};
            platform::ClientToScreen(window_, &origin);
            const std::wstring at = eval(
                L"(function () { var links = document.querySelectorAll('li a');"
                L" for (var i = 0; i < links.length; i++) {"
                L" var r = links[i].getBoundingClientRect();"
                L" var x = Math.round(r.left + r.width / 2) + " +
                std::to_wstring(origin.x) + L", y = Math.round(r.top + r.height / 2) + " +
                std::to_wstring(origin.y) + L"; if (r.width > 0 && r.top >= 0 &&" +
                L" r.bottom <= window.innerHeight && (x < " + std::to_wstring(box.left) +
                L" || x > " + std::to_wstring(box.right) + L" || y < " + std::to_wstring(box.top) +
                L" || y > " + std::to_wstring(box.bottom) +
                L")) return x + ' ' + y; } return ''; })()");
            const std::size_t blank = at.find(L' ');
            ASSERT_NE(blank, std::wstring::npos) << "no chapter beside the dialog";
            chapter =
                testsupport::At(std::stoi(at.substr(0, blank)), std::stoi(at.substr(blank + 1)));
            Xdo(chapter + " click 1");
            Xdo("click 5 click 5 click 5");
            Click(dialog, 100);
        });
    ASSERT_FALSE(chapter.empty());
    // Input after the dialog reaches the page after what went before it.
    eval(L"held = true; 'ok'");
    Xdo(chapter + " click 1");
    ASSERT_TRUE(PumpUntil(
        [&] { return eval(L"taken.join(' ')").find(L"click") != std::wstring::npos; }, 10000))
        << platform::WideToUtf8(wnd_->GetView()->GetLocationUrl());
    EXPECT_EQ(eval(L"taken.join(' ')"), L"mousedown click");
    EXPECT_EQ(eval(L"String(window.scrollY)"), scrolled);
    EXPECT_EQ(wnd_->GetView()->GetLocationUrl(), address);
    Xdo("click 5");
    ASSERT_TRUE(
        PumpUntil([&] { return eval(L"taken.join(' ')") == L"mousedown click wheel"; }, 10000))
        << platform::WideToUtf8(eval(L"taken.join(' ')"));
}

class CustomThemeDialog : public ReaderDialogs {
protected:
    void SetUp() override {
        ReaderDialogs::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(
            ShowChapterInSchemeColours([&](const std::wstring&, const std::wstring& text) {
                asked_.push_back(text);
                return answer_;
            }));
        Db().SetRowSpace(L"140");
        Db().SetContentWidth(L"85");
    }
    struct Stored {
        std::wstring colorType, bkColor, bkImage, fontColor, rowSpace, width;
        bool operator==(const Stored&) const = default;
    };
    static Stored Read() {
        return {Db().GetColorType(), Db().GetBkColor(),  Db().GetBkImage(),
                Db().GetFontColor(), Db().GetRowSpace(), Db().GetContentWidth()};
    }
    static bool IsSelected(MCLayoutDialog& dialog, int id) {
        auto* option = dialog.FindAs<ZROption>(id);
        return option && option->IsSelected();
    }
    // The reader window's scheme option now selected, by its name.
    std::wstring WindowScheme() {
        for (ZRControl* c : *wnd_->GetOptionGroup(100)) {
            if (c->As<ZROption>()->IsSelected()) return c->GetUserData();
        }
        return L"";
    }
    std::vector<std::wstring> asked_;
    bool answer_ = false;
};

TEST_F(CustomThemeDialog, OpensOnTheStoredSchemeAndSendsNothingWhileFilling) {
    struct Case {
        const wchar_t* colorType;
        const wchar_t* bkColor;
        const wchar_t* fontColor;
        int selected;  // option expected selected
    };
    const Case cases[] = {
        {L"夜间", L"", L"", 112},
        {L"洋红", L"", L"", 111},
        {L"没有", L"", L"", 107},
        {L"灰白", L"#ffded9c3", L"#ff019946", 129},
        {L"灰白", L"#ffded9c3", L"#ff019946", 115},
        {L"灰白", L"#ff123456", L"#ff654321", 120},  // no match: the first swatch
        {L"灰白", L"#ff123456", L"#ff654321", 118},  // and black text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::U(c.colorType) + " " + std::to_string(c.selected));
        Db().SetColorType(c.colorType);
        Db().SetBkColor(c.bkColor);
        Db().SetFontColor(c.fontColor);
        const Stored before = Read();
        RunDialog([&] { wnd_->ShowCustomDialog(); },
                  [&](MCLayoutDialog& dialog) {
                      auto& custom = static_cast<MCCustomDlg&>(dialog);
                      EXPECT_FALSE(custom.IsInitialising());
                      EXPECT_FALSE(custom.HasChanged());
                      EXPECT_TRUE(IsSelected(dialog, c.selected));
                      EXPECT_EQ(dialog.FindById(106)->GetText(), L"140%");
                      EXPECT_EQ(dialog.FindById(105)->GetText(), L"85%");
                      Click(dialog, 102);
                  });
        EXPECT_EQ(Read(), before);
        EXPECT_TRUE(asked_.empty());
    }
}

TEST_F(CustomThemeDialog, ChoicesApplyAtOnceAndCancelRestoresAll) {
    Db().SetColorType(L"水蓝");
    wnd_->SelectColorOption(L"水蓝");
    const std::wstring picture = testing::W(::testing::TempDir()) + L"bg.png";
    wnd_->GetHooks().ChoosePicture = [&](const std::wstring&, std::wstring* path) {
        *path = picture;
        return true;
    };
    const Stored before = Read();
    RunDialog([&] { wnd_->ShowCustomDialog(); },
              [&](MCLayoutDialog& dialog) {
                  Screenshot("reader-custom-default");
                  Click(dialog, 129);
                  EXPECT_EQ(Db().GetBkColor(), L"#ffded9c3");
                  EXPECT_EQ(Db().GetBkImage(), L"");
                  EXPECT_FALSE(IsSelected(dialog, 108));
                  EXPECT_EQ(WindowScheme(), L"");
                  Click(dialog, 113);
                  EXPECT_EQ(Db().GetFontColor(), L"#ff019fe9");
                  EXPECT_TRUE(IsSelected(dialog, 129));  // another group stays
                  Click(dialog, 104);
                  EXPECT_EQ(Db().GetBkImage(), picture);
                  EXPECT_EQ(Db().GetBkColor(), L"");
                  EXPECT_EQ(dialog.FindById(103)->GetText(), picture);
                  Click(dialog, 102);
              });
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], L"您的设置还没有保存，是否保存？");
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(WindowScheme(), L"水蓝");
}

TEST_F(CustomThemeDialog, ConfirmedChoicesStay) {
    Db().SetColorType(L"灰白");
    for (int closer : {101, 102}) {
        SCOPED_TRACE(closer);
        answer_ = closer == 102;  // cancel, then "keep" in the question
        RunDialog([&] { wnd_->ShowCustomDialog(); },
                  [&](MCLayoutDialog& dialog) {
                      Click(dialog, 141);
                      Click(dialog, closer);
                  });
        EXPECT_EQ(Db().GetBkColor(), L"#ff953735");
        Db().SetBkColor(L"");
    }
    EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(CustomThemeDialog, SchemeChosenInTheDialogReachesTheWindow) {
    Db().SetColorType(L"灰白");
    Db().SetBkColor(L"#ffded9c3");
    RunDialog([&] { wnd_->ShowCustomDialog(); },
              [&](MCLayoutDialog& dialog) {
                  Click(dialog, 112);
                  EXPECT_EQ(Db().GetColorType(), L"夜间");
                  EXPECT_EQ(Db().GetBkColor(), L"");
                  EXPECT_FALSE(IsSelected(dialog, 129));
                  EXPECT_EQ(WindowScheme(), L"夜间");
                  Click(dialog, 101);
              });
    // Opened again in the night scheme: the dialog is dark as well.
    RunDialog([&] { wnd_->ShowCustomDialog(); },
              [&](MCLayoutDialog& dialog) {
                  Screenshot("reader-custom-night");
                  EXPECT_EQ(PixelOf(dialog, 300, 20), "#1E2227");
                  // The line-spacing list opens dark too, its scroll bar a
                  // plain thumb without outlined boxes.
                  const ZRRect box = dialog.FindById(106)->GetPos();
                  Click(dialog, 106);
                  testsupport::Idle(300);
                  Screenshot("reader-custom-night-rowspace-list");
                  EXPECT_EQ(PixelOf(dialog, box.left + 60, box.bottom + 40), "#1E2227");
                  platform::Point corner{box.right - 12, box.bottom + 2};
                  platform::ClientToScreen(dialog.GetHWND(), &corner);
                  const std::string column = testsupport::RunCommand(
                      "import -window root -crop 12x190+" + std::to_string(corner.x) + "+" +
                      std::to_string(corner.y) + " -depth 8 txt:- 2>/dev/null");
                  ASSERT_FALSE(column.empty());
                  EXPECT_EQ(column.find("#85E4FF"), std::string::npos);
                  Xdo("key Escape");
                  testsupport::Idle(150);
                  Click(dialog, 101);
              });
}

// The reviews and sign-in dialogs against the stand-in service's account
// pages (HTTPS, its own test authority).
class AccountDialogs : public ReaderDialogs {
protected:
    static void SetUpTestSuite() {
        service_ = new standin::StandinService;
        ASSERT_TRUE(service_->Start());
        standin::StandinUser user;
        user.id = "reader-9";
        user.loginKey = "key-9";
        user.name = "Shuyou";
        user.password = "secret-9";
        service_->AddUser(user);
    }
    static void TearDownTestSuite() {
        platform::SetBridgeTrustedHosts({});
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override {
        for (const auto& [name, value] : service_->ClientEnvironment()) {
            env_.push_back(std::make_unique<tomel_test::ScopedEnv>(name.c_str(), value));
        }
        platform::SetBridgeTrustedHosts(GetTrustedPageHosts());
        ReaderDialogs::SetUp();
        if (IsSkipped()) return;
        wnd_->SetBookNames(L"测试之书", L"某作者");
        wnd_->GetHooks().DialogShown = [&](ZRWindowImplBase& shown) {
            auto* dialog = dynamic_cast<MCReaderPageDlg*>(&shown);
            ASSERT_NE(dialog, nullptr);
            const std::wstring kind = shown.GetWindowClassName();
            platform::RunOnUiThread([&, dialog, kind] {
                ASSERT_TRUE(PumpUntil([&] { return platform::IsWindowVisible(dialog->GetHWND()); },
                                      testsupport::kLoadedWaitMs));
                shown_.push_back(kind);
                steps_[kind](*dialog);
                // A step that failed leaves no dialog behind to wait for.
                if (HasFailure()) dialog->Close();
            });
        };
    }
    // Waits for the dialog's page to show the element.
    static bool WaitForElement(MCReaderPageDlg& dialog, const std::wstring& id) {
        return PumpUntil(
            [&] {
                return testsupport::EvalScriptText(
                           *dialog.View(),
                           L"String(document.getElementById('" + id + L"') != null)") == L"true";
            },
            30000, 50);
    }
    static std::wstring Eval(MCReaderPageDlg& dialog, const std::wstring& script) {
        return testsupport::EvalScriptText(*dialog.View(), script);
    }

    static standin::StandinService* service_;
    std::vector<std::unique_ptr<tomel_test::ScopedEnv>> env_;
    std::map<std::wstring, std::function<void(MCReaderPageDlg&)>> steps_;
    std::vector<std::wstring> shown_;
};

standin::StandinService* AccountDialogs::service_ = nullptr;

TEST_F(AccountDialogs, SigningInFromTheReviewsTellsTheMainWindow) {
    steps_[L"CommentDlg"] = [&](MCReaderPageDlg& dialog) {
        ASSERT_TRUE(WaitForElement(dialog, L"signin"));
        EXPECT_EQ(dialog.FindById(101)->GetText(), L"测试之书 --的书评");
        // Asked for without a user.
        const std::wstring url = dialog.View()->GetLocationUrl();
        EXPECT_NE(url.find(L"/bookComment/pinlun?book_name="), std::wstring::npos);
        EXPECT_EQ(url.substr(url.size() - 5), L"&uid=");
        Screenshot("reader-reviews-default");
        // The page's "sign in first" opens the sign-in dialog instead.
        Eval(dialog, L"document.getElementById('signin').click(), 1");
    };
    steps_[L"LoginDlg"] = [&](MCReaderPageDlg& dialog) {
        ASSERT_TRUE(WaitForElement(dialog, L"login"));
        EXPECT_EQ(dialog.FindById(100)->GetText(), L"Vellora登录");
        EXPECT_TRUE(dialog.FindById(103)->IsVisible());
        // The page is on screen: the form's button shows its colour.
        const std::wstring button =
            Eval(dialog,
                 L"(function(){var r=document.getElementById('submit').getBoundingClientRect();"
                 L"return Math.round(r.left+8)+','+Math.round(r.top+r.height/2);})()");
        const std::size_t comma = button.find(L',');
        ASSERT_NE(comma, std::wstring::npos);
        platform::Rect host;
        ASSERT_TRUE(platform::GetWindowRect(dialog.View()->GetHostWindow(), &host));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return testsupport::ScreenPixel(host.left + std::stoi(button.substr(0, comma)),
                                                host.top + std::stoi(button.substr(comma + 1))) !=
                       "#FFFFFF";
            },
            testsupport::kLoadedWaitMs, 50));
        // Typed into the form as a user would, each field once it has the
        // keys; the page signs in and hands over the account.
        ZRWebBrowser& page = *dialog.View();
        ASSERT_TRUE(testsupport::TypeIntoPageField(page, host.left, host.top,
                                                   L"input[name=username]", "Shuyou"))
            << "the name field holds '"
            << testing::U(testsupport::PageFieldValue(page, L"input[name=username]")) << "'";
        ASSERT_TRUE(testsupport::TypeIntoPageField(page, host.left, host.top,
                                                   L"input[name=password]", "secret-9"))
            << "the password field holds '"
            << testing::U(testsupport::PageFieldValue(page, L"input[name=password]")) << "'";
        Screenshot("reader-login-default");
        const platform::HWindow window = dialog.GetHWND();
        Xdo("key Return");
        EXPECT_TRUE(PumpUntil([&] { return !platform::IsWindow(window); }, 30000));
    };
    wnd_->ShowReviews();
    EXPECT_EQ(shown_, (std::vector<std::wstring>{L"CommentDlg", L"LoginDlg"}));
    // The page stored the account; the reader uses it at once.
    EXPECT_EQ(ZRTomelReaderWnd::TheUser().Record().UserID, L"reader-9");
    EXPECT_EQ(ZRTomelReaderWnd::TheUser().Record().LoginKey, L"key-9");
    EXPECT_TRUE(MainReceived({kMsgReloadUser}));
}

TEST_F(AccountDialogs, ClosingTheSignInLeavesTheUserOut) {
    Db().SetColorType(L"夜间");
    steps_[L"LoginDlg"] = [&](MCReaderPageDlg& dialog) {
        ASSERT_TRUE(WaitForElement(dialog, L"login"));
        Screenshot("reader-login-night");
        EXPECT_EQ(PixelOf(dialog, 200, 20), "#1E2227");
        // The page asks for registration: the dialog follows it.
        Eval(dialog, L"document.getElementById('register').click(), 1");
        ASSERT_TRUE(
            PumpUntil([&] { return dialog.FindById(100)->GetText() == L"Vellora帐号快速注册"; }));
        platform::Rect r;
        platform::GetWindowRect(dialog.GetHWND(), &r);
        EXPECT_EQ(r.bottom - r.top, 298);
        Click(dialog, 101);
    };
    EXPECT_FALSE(wnd_->ShowLogin());
    EXPECT_TRUE(ZRTomelReaderWnd::TheUser().Record().UserID.empty());
    std::vector<MCUserRecord> none;
    MCUserRecord stored;
    EXPECT_FALSE(Db().LoadUser(stored) && !stored.UserID.empty());
}

// The sign-in page has the keyboard as the dialog shows: keys typed with no
// click into the page land in the field the form marks autofocus, Tab moves
// on to the password, and Return signs in.
TEST_F(AccountDialogs, TheSignInFormTakesTypingAndTabAsTheDialogShows) {
    steps_[L"LoginDlg"] = [&](MCReaderPageDlg& dialog) {
        ASSERT_TRUE(WaitForElement(dialog, L"login"));
        const std::wstring field = L"document.getElementsByName('username')[0]";
        // The engine focuses the autofocus field in a task of its own after
        // the document has loaded.
        ASSERT_TRUE(PumpUntil(
            [&] { return Eval(dialog, field + L" === document.activeElement") == L"true"; },
            testsupport::kLoadedWaitMs, 50));
        // The page learns that its view has the keyboard a moment after the
        // window system says so; type once it does, or after a while anyway.
        PumpUntil([&] { return Eval(dialog, L"String(document.hasFocus())") == L"true"; }, 5000);
        Xdo("type --delay 60 'Shuyou'");
        EXPECT_TRUE(PumpUntil([&] { return Eval(dialog, field + L".value") == L"Shuyou"; }, 5000))
            << "the field holds '" << testing::U(Eval(dialog, field + L".value")) << "'";
        EXPECT_EQ(platform::GetActiveWindow(), dialog.GetHWND());

        Xdo("key Tab");
        Xdo("type --delay 60 'secret-9'");
        const std::wstring password = L"document.getElementsByName('password')[0].value";
        EXPECT_TRUE(PumpUntil([&] { return Eval(dialog, password) == L"secret-9"; }, 5000))
            << "the password field holds '" << testing::U(Eval(dialog, password)) << "'";
        EXPECT_EQ(Eval(dialog, field + L".value"), L"Shuyou");
        const platform::HWindow window = dialog.GetHWND();
        Xdo("key Return");
        EXPECT_TRUE(PumpUntil([&] { return !platform::IsWindow(window); }, 30000));
    };
    EXPECT_TRUE(wnd_->ShowLogin());
    EXPECT_EQ(ZRTomelReaderWnd::TheUser().Record().UserID, L"reader-9");
}

// The stored user is loaded through the account record, which asks the
// service for the user's information: a new reader window, and 2051 after
// 2052, end with the service's name, here and in the database.
TEST_F(AccountDialogs, TheStoredUserIsRefreshedFromTheService) {
    const auto storedName = [] {
        MCUserRecord stored;
        return Db().LoadUser(stored) ? stored.UserName : L"";
    };
    const auto refreshed = [&] {
        return PumpUntil(
            [&] {
                return ZRTomelReaderWnd::TheUser().Record().UserName == L"Shuyou" &&
                       storedName() == L"Shuyou";
            },
            15000);
    };
    Db().SaveUser(L"旧名字", L"key-9", L"reader-9", 0, 0, 0);
    CloseWindow();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    EXPECT_TRUE(wnd_->IsSignedIn());
    EXPECT_TRUE(refreshed()) << testing::U(ZRTomelReaderWnd::TheUser().Record().UserName);

    platform::SendMessage(window_, kMsgUserSignedOut, 0, 0);
    EXPECT_FALSE(wnd_->IsSignedIn());
    EXPECT_EQ(storedName(), L"");
    Db().SaveUser(L"旧名字", L"key-9", L"reader-9", 0, 0, 0);
    platform::SendMessage(window_, kMsgReloadUser, 0, 0);
    EXPECT_TRUE(wnd_->IsSignedIn());
    EXPECT_TRUE(refreshed()) << testing::U(ZRTomelReaderWnd::TheUser().Record().UserName);
}

}  // namespace
}  // namespace Korvane
