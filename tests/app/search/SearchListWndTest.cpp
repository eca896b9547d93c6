// The keyword-suggestion drop-down on the offscreen window system: the
// markup of a suggestion, the rows and the window's size, the highlight
// moved round by the keys, and a click that searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/search/MCSearchListWnd.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {
namespace {

namespace p = platform;

TEST(SuggestionMarkupTest, TheTypedTextIsMarkedInTheNameAndTheCategoryFollowsInGrey) {
    struct Case {
        std::wstring name, category, typed, markup;
    };
    const Case cases[] = {
        {L"天涯明月刀", L"武侠", L"明月", L"天涯{c #fe0000}明月{/c}刀 {c #8c8c8c}(武侠){/c}"},
        {L"天涯明月刀", L"", L"明月", L"天涯{c #fe0000}明月{/c}刀"},
        // Letter case ignored; the name's own letters shown.
        {L"Star River", L"", L"star", L"{c #fe0000}Star{/c} River"},
        // A name without the typed text: all of it marked.
        {L"星河", L"", L"天涯", L"{c #fe0000}星河{/c}"},
        // An empty box marks nothing.
        {L"星河", L"科幻", L"", L"{c #fe0000}{/c}星河 {c #8c8c8c}(科幻){/c}"},
        // The service's texts are shown as text, never read as tags.
        {L"星河{c #00ff00}", L"{b}", L"河",
         L"星{c #fe0000}河{/c}<{>c #00ff00<}> {c #8c8c8c}(<{>b<}>){/c}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SuggestionMarkup(c.name, c.category, c.typed), c.markup);
    }
}

class Owner : public ISuggestionOwner {
public:
    void PutSuggestion(const std::wstring& name) override { put.push_back(name); }
    void SearchSuggestion(const std::wstring& name) override { searched.push_back(name); }
    std::vector<std::wstring> put, searched;
};

class SearchListWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
        list_ = new MCSearchListWnd(owner_);
        handle_ = list_->CreateFor(nullptr);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override {
        if (p::IsWindow(handle_)) p::DestroyWindow(handle_);
        testsupport::PumpPending();
        p::ShutdownWindowSystem();
    }
    static std::vector<MCKeywordSuggestion> Suggestions(int n, std::wstring name = L"书") {
        std::vector<MCKeywordSuggestion> all;
        for (int i = 0; i < n; ++i) {
            const std::wstring book = name + std::to_wstring(i);
            all.push_back({std::to_wstring(i), book, i % 2 ? L"" : L"玄幻",
                           SuggestionMarkup(book, i % 2 ? L"" : L"玄幻", L"书")});
        }
        return all;
    }
    Owner owner_;
    MCSearchListWnd* list_ = nullptr;
    HWindow handle_ = nullptr;
};

TEST_F(SearchListWndTest, TenSuggestionsMakeTenRowsUnderThePlaceGiven) {
    list_->ShowSuggestions(Suggestions(10), 300, 100, true);
    testsupport::PumpPending();
    EXPECT_TRUE(list_->IsShown());
    ASSERT_EQ(list_->GetRowCount(), 10);
    EXPECT_EQ(list_->GetRowText(0), L"{c #fe0000}书{/c}0 {c #8c8c8c}(玄幻){/c}");
    p::Rect r;
    p::GetWindowRect(handle_, &r);
    EXPECT_EQ(r.left, 292);
    EXPECT_EQ(r.top, 98);
    EXPECT_EQ(r.Width(), MCSearchListWnd::kMinWidth);
    // Ten rows of 26 with 1 between them, inside a border of 1.
    EXPECT_EQ(r.Height(), 10 * 26 + 9 + 2);

    // A name wider than the window widens it.
    list_->ShowSuggestions(Suggestions(1, std::wstring(40, L'长')), 300, 100, true);
    p::GetWindowRect(handle_, &r);
    EXPECT_GT(r.Width(), MCSearchListWnd::kMinWidth);
    EXPECT_EQ(r.Height(), 26 + 2);

    // Without the show flag a hidden list stays hidden; no suggestion hides.
    list_->Hide();
    list_->ShowSuggestions(Suggestions(3), 300, 100, false);
    EXPECT_FALSE(list_->IsShown());
    EXPECT_EQ(list_->GetRowCount(), 3);
    list_->ShowSuggestions(Suggestions(3), 300, 100, true);
    EXPECT_TRUE(list_->IsShown());
    list_->ShowSuggestions({}, 300, 100, true);
    EXPECT_FALSE(list_->IsShown());
    EXPECT_EQ(list_->GetRowCount(), 0);
}

TEST_F(SearchListWndTest, TheKeysMoveTheHighlightRoundAndCopyTheName) {
    list_->ShowSuggestions(Suggestions(3), 0, 0, true);
    EXPECT_EQ(list_->GetHighlighted(), -1);
    list_->SelectPrevious();  // none highlighted: the last
    EXPECT_EQ(list_->GetHighlighted(), 2);
    list_->SelectNext();  // past the last: the first
    EXPECT_EQ(list_->GetHighlighted(), 0);
    // The highlighted row shows its plain form; the others their markup.
    EXPECT_EQ(list_->GetRowText(0), L"书0 (玄幻)");
    EXPECT_EQ(list_->GetRowText(2), L"{c #fe0000}书{/c}2 {c #8c8c8c}(玄幻){/c}");
    p::SendMessage(handle_, p::WM_KEYDOWN, 0x28, 0);  // VK_DOWN on the list itself
    EXPECT_EQ(list_->GetHighlighted(), 1);
    EXPECT_EQ(list_->GetRowText(0), L"{c #fe0000}书{/c}0 {c #8c8c8c}(玄幻){/c}");
    EXPECT_EQ(list_->GetRowText(1), L"书1");  // no category: the name alone
    EXPECT_EQ(owner_.put, (std::vector<std::wstring>{L"书2", L"书0", L"书1"}));
    EXPECT_TRUE(owner_.searched.empty());
}

TEST_F(SearchListWndTest, AClickOnARowHidesTheListAndSearchesItsName) {
    list_->ShowSuggestions(Suggestions(3), 0, 0, true);
    testsupport::PumpPending();
    ZRNotifyMsg msg{};
    msg.type = UINOTIFY_LBUTTONDOWN;
    msg.sender = list_->GetRoot()->As<ZRContainer>()->GetItemAt(1);
    list_->Notify(msg);
    EXPECT_FALSE(list_->IsShown());
    EXPECT_EQ(owner_.searched, (std::vector<std::wstring>{L"书1"}));
    // Alt+F4 cannot close it.
    p::SendMessage(handle_, p::WM_SYSCOMMAND, p::SC_CLOSE, 0);
    EXPECT_TRUE(p::IsWindow(handle_));
}

}  // namespace
}  // namespace Korvane
