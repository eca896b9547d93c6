// The drop-down lists and marks of the reader's dialogs read in the night
// scheme and in light ones: the add-to-shelf dialog's category list opened
// by a real click, each of its rows chosen or not and under the mouse or not,
// and the caption's close mark and the list's arrow, measured on the screen
// against what is right behind them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/gui/Window.h"
#include "reader/dialogs/display/ReaderDialogsFixture.h"
#include "support/RealDisplay.h"
#include "support/ScreenContrast.h"
#include "ui/controls/ZRCombo.h"

namespace Korvane {
namespace {

using namespace readerdialogs;
using testsupport::kLoadedWaitMs;
using testsupport::ScreenPixels;
using testsupport::TextContrast;

constexpr int kClose = 100;
constexpr int kCover = 102;
constexpr int kCategories = 105;

// Text against its background, and a mark (the close mark, an arrow)
// against the caption or field behind it, as the guidelines ask.
constexpr double kText = 4.5;
constexpr double kMark = 3.0;
// Once a list shows, how long it may take to be painted as it should.
constexpr int kPaintedWaitMs = 10000;

ScreenPixels ReadScreenRect(HWindow window, const ZRRect& r) {
    platform::Point p{r.left, r.top};
    platform::ClientToScreen(window, &p);
    return testsupport::ReadScreen(p.x, p.y, r.Width(), r.Height());
}

// A part of pixels read before, at (x, y) of them.
ScreenPixels Crop(const ScreenPixels& pixels, int x, int y, int width, int height) {
    if (!pixels.Complete() || x < 0 || y < 0 || x + width > pixels.width ||
        y + height > pixels.height) {
        return {};
    }
    ScreenPixels part{width, height, {}};
    for (int row = y; row < y + height; ++row) {
        const auto from = pixels.rgb.begin() + std::ptrdiff_t(row) * pixels.width + x;
        part.rgb.insert(part.rgb.end(), from, from + width);
    }
    return part;
}

class DialogLists : public ReaderDialogs {
protected:
    using Pixels = std::function<ScreenPixels()>;

    // Waits until `read` shows what `shown` asks for, then until it reads at
    // `least`; gives what it shows then (or at the end of the wait).
    static TextContrast WaitContrast(const Pixels& read,
                                     const std::function<bool(const ScreenPixels&)>& shown,
                                     double least) {
        TextContrast seen;
        bool reached = false;
        PumpUntil(
            [&] {
                const ScreenPixels pixels = read();
                if (!pixels.Complete() || !shown(pixels)) return false;
                reached = true;
                seen = testsupport::MeasureText(pixels);
                return true;
            },
            kLoadedWaitMs);
        if (!reached) return seen;
        PumpUntil(
            [&] {
                const ScreenPixels pixels = read();
                if (!pixels.Complete()) return false;
                seen = testsupport::MeasureText(pixels);
                return seen.hasText && seen.ratio >= least;
            },
            kPaintedWaitMs);
        return seen;
    }
    static bool Any(const ScreenPixels&) { return true; }

    static void MoveMouseOver(HWindow window, const ZRRect& r) {
        platform::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ClientToScreen(window, &p);
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
    }

    // The close mark on the caption and the arrow of the category list,
    // with the mouse away from both.
    static void ReadMarks(MCLayoutDialog& dialog, std::map<std::string, TextContrast>& seen) {
        const HWindow window = dialog.GetHWND();
        ZRControl* close = dialog.FindById(kClose);
        ZRControl* combo = dialog.FindById(kCategories);
        ASSERT_TRUE(close && combo);
        MoveMouseOver(window, dialog.FindById(kCover)->GetPos());
        ASSERT_TRUE(PumpUntil([&] { return !(close->GetState() & UISTATE_HOT); }, kLoadedWaitMs));
        seen["close mark"] =
            WaitContrast([&] { return ReadScreenRect(window, close->GetPos()); }, Any, kMark);
        // The arrow is drawn in the last 32 pixels of the box, inside its
        // border.
        seen["arrow"] = WaitContrast(
            [&] {
                const ZRRect r = combo->GetPos();
                return ReadScreenRect(window, {r.right - 32, r.top + 2, r.right - 2, r.bottom - 2});
            },
            Any, kMark);
    }

    // Opens the category list with a click and reads each row as it opens
    // (the first one chosen), then with the mouse over the last row, which
    // takes the highlight.
    static void ReadRows(MCLayoutDialog& dialog, std::map<std::string, TextContrast>& seen) {
        const HWindow window = dialog.GetHWND();
        auto* combo = dialog.FindAs<ZRCombo>(kCategories);
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->GetItemCount(), 2);
        // Where the list will open, as the screen shows it before.
        const ZRRect box = combo->GetPos();
        platform::Point anchor{box.left, box.bottom};
        platform::ClientToScreen(window, &anchor);
        const ZRSize size = combo->GetDropBoxSize();
        const ScreenPixels before = testsupport::ReadScreen(anchor.x, anchor.y, size.cx, size.cy);

        Click(dialog, kCategories);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return combo->GetDropWnd() &&
                       platform::IsWindowVisible(combo->GetDropWnd()->GetHWND());
            },
            kLoadedWaitMs));
        ZRComboWnd* list = combo->GetDropWnd();
        const HWindow popup = list->GetHWND();
        platform::Rect at;
        platform::GetWindowRect(popup, &at);
        const bool inPlace = at.left == anchor.x && at.top == anchor.y;
        auto row = [&](int i) { return list->GetLayout()->GetItemAt(i); };
        auto rowPixels = [&](int i) {
            return [&, i] { return ReadScreenRect(popup, row(i)->GetPos()); };
        };
        // A row shows once its place on the screen is no longer the dialog
        // behind the list.
        auto changedFrom = [](ScreenPixels old) {
            return [old](const ScreenPixels& now) { return !old.Complete() || now != old; };
        };
        const int last = combo->GetItemCount() - 1;
        std::map<int, ScreenPixels> opened;
        for (int i = 0; i <= last; ++i) {
            const ZRRect r = row(i)->GetPos();
            const ScreenPixels under =
                inPlace ? Crop(before, r.left, r.top, r.Width(), r.Height()) : ScreenPixels{};
            const std::string name =
                "row " + std::to_string(i) + (i == combo->GetCurSel() ? ", chosen" : "");
            seen[name] = WaitContrast(rowPixels(i), changedFrom(under), kText);
            opened[i] = rowPixels(i)();
        }

        MoveMouseOver(popup, row(last)->GetPos());
        ASSERT_TRUE(PumpUntil(
            [&] {
                auto* option = row(last)->As<ZROption>();
                return option && option->IsSelected() && (row(last)->GetState() & UISTATE_HOT);
            },
            kLoadedWaitMs));
        seen["row " + std::to_string(last) + ", under the mouse"] =
            WaitContrast(rowPixels(last), changedFrom(opened[last]), kText);
        seen["row 0, highlight gone"] = WaitContrast(rowPixels(0), changedFrom(opened[0]), kText);

        // A click beside the list closes it.
        Click(dialog, kCover);
        ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWnd() == nullptr; }, kLoadedWaitMs));
    }

    std::map<std::string, TextContrast> ReadAddToShelf() {
        std::map<std::string, TextContrast> seen;
        RunDialog([&] { wnd_->ShowAddToShelf(); },
                  [&](MCLayoutDialog& dialog) {
                      ReadMarks(dialog, seen);
                      if (HasFatalFailure()) return;
                      ReadRows(dialog, seen);
                      if (HasFatalFailure()) return;
                      Click(dialog, kClose);
                  });
        return seen;
    }
};

TEST_F(DialogLists, AddToShelfCategoryRowsAndMarksReadInEveryScheme) {
    // A third category: two rows besides the chosen one.
    Db().SaveCategoryName(L"", L"言情");
    struct Case {
        const wchar_t* scheme;
        const char* what;
        double least;
    };
    const Case cases[] = {
        {L"夜间", "close mark", kMark},
        {L"夜间", "arrow", kMark},
        {L"夜间", "row 0, chosen", kText},
        {L"夜间", "row 1", kText},
        {L"夜间", "row 2", kText},
        {L"夜间", "row 2, under the mouse", kText},
        {L"夜间", "row 0, highlight gone", kText},
        {L"灰白", "close mark", kMark},
        {L"灰白", "arrow", kMark},
        {L"灰白", "row 0, chosen", kText},
        {L"灰白", "row 1", kText},
        {L"灰白", "row 2", kText},
        {L"灰白", "row 2, under the mouse", kText},
        {L"灰白", "row 0, highlight gone", kText},
        {L"水蓝", "close mark", kMark},
        {L"水蓝", "row 0, chosen", kText},
        {L"水蓝", "row 1", kText},
        {L"水蓝", "row 2, under the mouse", kText},
        {L"水蓝", "row 0, highlight gone", kText},
    };
    std::wstring scheme;
    std::map<std::string, TextContrast> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << testing::U(c.scheme) << ", " << c.what);
        if (scheme != c.scheme) {
            scheme = c.scheme;
            Db().SetColorType(scheme);
            seen = ReadAddToShelf();
        }
        const auto found = seen.find(c.what);
        ASSERT_NE(found, seen.end());
        EXPECT_TRUE(found->second.hasText && found->second.ratio >= c.least) << found->second;
    }
}

}  // namespace
}  // namespace Korvane
