// The shelf's windows on a real X server with a data folder of 40 books in 5
// categories, half of them with cover files: screenshots of the grid, the
// category manager, the book card and the update pop-up kept as artefacts,
// the grid answering the pointer, and the category name box taking the
// keyboard as it opens, showing the old name selected.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCSortList.h"
#include "app/shelf/ShelfWorld.h"
#include "app/shelf/dialogs/MCAddSortDlg.h"
#include "app/shelf/dialogs/MCSortMgrDlg.h"
#include "app/shelf/popups/MCBookTipWnd.h"
#include "app/shelf/popups/MCUpdateTipWnd.h"
#include "database/BookPaths.h"
#include "platform/gui/NativeEdit.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScreenBand.h"
#include "support/ScreenContrast.h"
#include "support/TypableText.h"
#include "ui/controls/ZREdit.h"

namespace Korvane {
namespace {

using shelftest::RecordingSync;
using shelftest::ShelfWorld;
namespace fs = std::filesystem;

std::string Shoot(HWindow window, const std::string& name) {
    const fs::path folder = TOMEL_ARTEFACTS_DIR;
    fs::create_directories(folder);
    const std::string file = (folder / name).string();
    platform::Rect r;
    platform::GetWindowRect(window, &r);
    const std::string command = "import -window root -crop " + std::to_string(r.Width() + 32) +
                                "x" + std::to_string(r.Height() + 32) + "+" +
                                std::to_string(std::max(0, r.left - 16)) + "+" +
                                std::to_string(std::max(0, r.top - 16)) + " '" + file + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
}

class ShelfDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Gtk));
        static const wchar_t* kCategories[] = {L"玄幻", L"都市", L"仙侠", L"科幻", L"历史"};
        static const wchar_t* kNames[] = {L"斗罗大陆",     L"凡人修仙传", L"遮天",
                                          L"诡秘之主",     L"大奉打更人", L"三体",
                                          L"明朝那些事儿", L"雪中悍刀行"};
        for (int i = 0; i < 5; ++i) ShelfWorld::AddCategory(kCategories[i], 10 - i);
        for (int i = 0; i < 40; ++i) {
            const std::wstring id = std::to_wstring(i);
            MCBookRecord book =
                ShelfWorld::Book(id, std::wstring(kNames[i % 8]) + L" 第" + id + L"部",
                                 L"作者" + std::to_wstring(i % 6), kCategories[i % 5],
                                 1700000000 + i, 1600000000 + i);
            book.HaveUpdate = i % 7 == 3;
            ShelfWorld::Save(book);
            if (i % 2 == 0) {
                // A cover file drawn for the book.
                const fs::path folder = platform::ToNativePath(BookFolderPath(L"site", id));
                fs::create_directories(folder);
                const std::string colour = i % 4 == 0 ? "#3b6ea5-#a3c4e8" : "#a5523b-#e8c4a3";
                const std::string command = "convert -size 95x135 gradient:" + colour + " '" +
                                            (folder / "cover.jpg").string() + "' 2>&1";
                ASSERT_EQ(std::system(command.c_str()), 0);
            }
        }
    }
    void TearDown() override {
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
    ShelfWorld world_;
};

TEST_F(ShelfDisplayTest, TheGridWithCoversPlaceholdersBadgesAndStates) {
    auto* window = new testsupport::RootWindow<MCBookShelf>(new MCBookShelf, L"ShelfShowcase");
    ASSERT_NE(window->Create(nullptr, L"书架", platform::WS_POPUP, 0, 40, 40, 760, 560), nullptr);
    window->ShowWindow(true, true);
    std::vector<MCShelfBookRecord> rows;
    MCBookDataBase::Instance().GetShelfBooks(rows);
    MCBookShelf* shelf = window->root;
    shelf->SortBooks(0);
    shelf->SetBooks(rows);
    shelf->OnDownloadStarted(L"site", L"39");
    shelf->OnDownloadProgress(L"site", L"39", 37.5f);
    shelf->OnDownloadQueued(L"site", L"38");
    shelf->OnDownloadFailed(L"site", L"37");
    testsupport::Idle(600);
    EXPECT_TRUE(fs::exists(Shoot(window->Handle(), "shelf-grid.png")));
    EXPECT_GE(shelf->GetColumns(), 5);

    // The pointer on a cover shows its action bar.
    MCBookShelfItem* first = shelf->GetBookAt(0);
    platform::Rect w{};
    platform::GetWindowRect(window->Handle(), &w);
    const platform::Rect r = first->GetPos();
    testsupport::Xdo(testsupport::At(w.left + (r.left + r.right) / 2, w.top + r.top + 40));
    testsupport::PumpUntil([&] { return first->GetActionBar()->IsVisible(); });
    EXPECT_TRUE(first->GetActionBar()->IsVisible());
    testsupport::Idle(300);
    Shoot(window->Handle(), "shelf-hover.png");

    shelf->SetCategory(L"仙侠");
    testsupport::Idle(300);
    EXPECT_EQ(shelf->GetVisibleCount(), 8);
    Shoot(window->Handle(), "shelf-category.png");
    platform::DestroyWindow(window->Handle());
    delete window;
}

TEST_F(ShelfDisplayTest, TheCategoryManagerCardAndUpdatePopup) {
    RecordingSync sync;
    MCSortMgrDlg dialog(sync, nullptr);
    ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
    dialog.GetList()->SelectRow(1);
    dialog.ShowWindow(true, true);
    testsupport::Idle(600);
    EXPECT_TRUE(fs::exists(Shoot(dialog.GetHWND(), "category-manager.png")));
    EXPECT_EQ(dialog.GetList()->GetCount(), 5);
    platform::DestroyWindow(dialog.GetHWND());

    auto* card = new MCBookTipWnd;
    ASSERT_NE(card->CreateFor(nullptr), nullptr);
    card->ShowBookInfo(L"诡秘之主", L"爱潜水的乌贼", L"起点中文网", L"连载中",
                       L"第一千三百九十四章 愚者");
    platform::SetWindowPos(card->GetHWND(), nullptr, 100, 100, 0, 0,
                           platform::SWP_NOSIZE | platform::SWP_NOZORDER |
                               platform::SWP_SHOWWINDOW | platform::SWP_NOACTIVATE);
    testsupport::Idle(400);
    Shoot(card->GetHWND(), "book-card.png");
    platform::DestroyWindow(card->GetHWND());

    auto* tip = new MCUpdateTipWnd;
    ASSERT_NE(tip->CreateHidden(), nullptr);
    tip->ClearUpdates();
    tip->AddUpdate(L"site", L"0", L"斗罗大陆 第0部", UpdateTipCover(L"site", L"0"),
                   L"第一百章 新的开始");
    tip->ShowCurrentUpdate();
    tip->SlideIn();
    platform::Rect r{};
    testsupport::PumpUntil([&] {
        platform::GetWindowRect(tip->GetHWND(), &r);
        return r.Height() == 185;
    });
    EXPECT_EQ(r.Height(), 185);
    testsupport::Idle(300);
    Shoot(tip->GetHWND(), "update-popup.png");
    platform::DestroyWindow(tip->GetHWND());
}

// The category manager whose notices are recorded instead of shown.
class QuietSortMgrDlg : public MCSortMgrDlg {
public:
    using MCSortMgrDlg::MCSortMgrDlg;
    std::vector<std::wstring> notices;

protected:
    void ShowNotice(const std::wstring& text, const std::wstring&) override {
        notices.push_back(text);
    }
};

// The name dialog opens with its box taking the keyboard and the old name
// selected: what is typed, without a click, replaces the name, and Return
// renames the category (in the list and the database). Typed as a user
// does, through the X server, once a native box has the keyboard (or, if
// none does, after a while: the keys then go to the dialog as they come).
TEST_F(ShelfDisplayTest, TheRenameBoxTakesTheKeyboardAsItOpens) {
    RecordingSync sync;
    QuietSortMgrDlg dialog(sync, nullptr);
    ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
    dialog.ShowWindow(true, true);
    dialog.GetList()->SelectRow(1);
    testsupport::Idle(300);
    const std::wstring oldName = dialog.GetList()->GetRow(1)->Category().CategoryName;
    ASSERT_FALSE(oldName.empty());

    // Only the UI thread reads the window system: the typist asks it.
    std::atomic<bool> boxFocused{false};
    std::atomic<bool> renamed{false};
    std::atomic<bool> bound{true};
    std::thread typist([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!boxFocused && std::chrono::steady_clock::now() < deadline) {
            platform::RunOnUiThread([&] {
                const HWindow focus = platform::GetFocus();
                if (focus && platform::GetClassName(focus) == L"ZREditWnd" &&
                    platform::IsEditNative(focus) && platform::IsWindowVisible(focus)) {
                    boxFocused = true;
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        {
            testsupport::TypableText keys("月下书斋");
            bound = keys.Bound();
            testsupport::RunCommand("xdotool type --delay 120 '月下书斋' 2>/dev/null");
        }
        testsupport::RunCommand("xdotool key Return 2>/dev/null");
        // Should Return not end the dialog, it is closed all the same.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!renamed && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!renamed) {
            platform::RunOnUiThread([] {
                if (HWindow active = platform::GetActiveWindow()) {
                    platform::PostMessage(active, platform::WM_CLOSE, 0, 0);
                }
            });
        }
    });
    dialog.Rename();
    renamed = true;
    typist.join();
    ASSERT_TRUE(bound);

    EXPECT_TRUE(boxFocused) << "no native box had the keyboard as the dialog opened";
    EXPECT_TRUE(dialog.notices.empty());
    EXPECT_TRUE(dialog.IsChanged());
    std::vector<std::wstring> names;
    for (int i = 0; i < dialog.GetList()->GetCount(); ++i) {
        names.push_back(dialog.GetList()->GetRow(i)->Category().CategoryName);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), L"月下书斋"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), oldName), names.end());
    platform::DestroyWindow(dialog.GetHWND());
}

// The name dialog opens showing the old name selected, so that the user sees
// that typing replaces it: the box has the keyboard in the active dialog, the
// selection covers the whole name, and on the screen the selection is drawn:
// fewer of the box's pixels show its own background than once End has taken
// the selection away (the name and the caret alone). Either way the name
// reads against what is behind it.
TEST_F(ShelfDisplayTest, TheRenameBoxShowsTheOldNameSelectedAsItOpens) {
    const std::wstring oldName = L"都市言情";
    MCAddSortDlg dialog;
    ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
    dialog.SetTitle(L"重命名分类名称");
    dialog.SetText(oldName);
    dialog.ShowWindow(true, true);
    HWindow box = nullptr;
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            const HWindow focus = platform::GetFocus();
            if (!focus || platform::GetClassName(focus) != L"ZREditWnd" ||
                !platform::IsEditNative(focus) || !platform::IsWindowVisible(focus)) {
                return false;
            }
            box = focus;
            return true;
        },
        10000, 20))
        << "no native box took the keyboard as the dialog opened";
    EXPECT_EQ(platform::GetActiveWindow(), dialog.GetHWND());
    int start = -1, end = -1;
    ASSERT_TRUE(platform::GetEditSelection(box, &start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, static_cast<int>(oldName.size()));

    platform::Rect r{};
    platform::GetWindowRect(box, &r);
    const testsupport::ScreenBand band{r.left, r.top, r.Width(), r.Height()};
    auto* edit = dialog.FindAs<ZREdit>(kIdAddSortEdit);
    ASSERT_NE(edit, nullptr);
    char background[8];
    std::snprintf(background, sizeof background, "#%06X", edit->GetNativeBkColor() & 0xFFFFFFu);
    // The box is on the screen once its right end, past the name, shows its
    // background.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return testsupport::ScreenPixel(r.right - 3, (r.top + r.bottom) / 2) == background; },
        5000, 50));
    testsupport::Idle(300);
    Shoot(dialog.GetHWND(), "rename-box-selected.png");
    const long selected = band.CountColour(background);
    // The name reads, selected or not, as well as text on the box does.
    auto readable = [&](testsupport::TextContrast& seen) {
        return testsupport::PumpUntil(
            [&] {
                seen = testsupport::MeasureText(
                    testsupport::ReadScreen(r.left, r.top, r.Width(), r.Height()));
                return seen.ratio >= 4.5;
            },
            testsupport::kLoadedWaitMs);
    };
    testsupport::TextContrast seen;
    EXPECT_TRUE(readable(seen)) << "selected: " << seen;

    testsupport::Xdo("key End");
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        return platform::GetEditSelection(box, &start, &end) && start == end &&
               end == static_cast<int>(oldName.size());
    }));
    testsupport::Idle(500);
    const long plain = band.CountColour(background);
    EXPECT_TRUE(readable(seen)) << "caret at the end: " << seen;
    // Four characters' selection covers several hundred pixels of background.
    EXPECT_GT(plain - selected, 300) << "background pixels: " << selected << " selected, " << plain
                                     << " with the caret at the end";
    platform::DestroyWindow(dialog.GetHWND());
}

}  // namespace
}  // namespace Korvane
