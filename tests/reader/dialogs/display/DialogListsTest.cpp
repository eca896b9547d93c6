// The drop-down lists and marks of the reader's dialogs read in the night
// scheme and in light ones: each list opened by a real click, each of its
// rows chosen or not and under the mouse or not, the caption's close mark and
// each list's arrow, measured on the screen against what is right behind
// them. The add-to-shelf dialog fills its category list itself; the theme
// dialog's lists come with its layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

// Text against its background, and a mark (the close mark, an arrow)
// against the caption or field behind it, as the guidelines ask.
constexpr double kText = 4.5;
constexpr double kMark = 3.0;
// Once a list shows, how long it may take to be painted as it should.
constexpr std::chrono::seconds kPaintedWait{10};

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

ZRControl* FindByName(ZRControl* control, const std::wstring& name) {
    if (!control || control->GetName() == name) return control;
    if (auto* container = control->As<ZRContainer>()) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (ZRControl* found = FindByName(container->GetItemAt(i), name)) return found;
        }
    }
    return nullptr;
}

// A scheme by its stored name, and a name for the test's report.
struct Scheme {
    const wchar_t* stored;
    const char* name;
};
constexpr Scheme kNight{L"夜间", "night"}, kGreyWhite{L"灰白", "grey-white"},
    kWaterBlue{L"水蓝", "water-blue"};

// A dialog of the reader with drop-down lists, a control beside them to
// rest the mouse on and click to close a list, and the schemes to read it in.
struct DialogWithLists {
    const char* name;
    std::vector<int> lists;
    const wchar_t* beside;
    std::vector<Scheme> schemes;
};

const DialogWithLists kAddToShelf{"AddToShelf", {105}, L"cover", {kNight, kGreyWhite, kWaterBlue}};
const DialogWithLists kTheme{"Theme", {106, 105}, L"schemelabel", {kNight, kGreyWhite}};

void PrintTo(const DialogWithLists* dialog, std::ostream* os) {
    *os << dialog->name;
}

class DialogLists : public ReaderDialogs,
                    public ::testing::WithParamInterface<const DialogWithLists*> {
protected:
    using Pixels = std::function<ScreenPixels()>;
    using Seen = std::map<std::string, TextContrast>;

    // What one reading of the screen gave: whether it shows what is waited
    // for, and whether that reads well enough to stop.
    struct Look {
        bool shows = false, reads = false;
    };
    // Reads the screen with `read` until `look` finds it reads well enough,
    // or for a while more once it first shows what is waited for.
    static void ReadUntilItReads(const Pixels& read,
                                 const std::function<Look(const ScreenPixels&)>& look) {
        std::optional<std::chrono::steady_clock::time_point> showing;
        PumpUntil(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                if (showing && now - *showing > kPaintedWait) return true;
                const Look seen = look(read());
                if (!seen.shows) return false;
                if (!showing) showing = now;
                return seen.reads;
            },
            kLoadedWaitMs);
    }
    // Waits until `read` shows what `shown` asks for and reads at `least`,
    // for a while more once it shows; gives what it shows then (or at the end
    // of the wait).
    static TextContrast WaitContrast(const Pixels& read,
                                     const std::function<bool(const ScreenPixels&)>& shown,
                                     double least) {
        TextContrast seen;
        ReadUntilItReads(read, [&](const ScreenPixels& pixels) {
            if (!pixels.Complete() || !shown(pixels)) return Look{};
            seen = testsupport::MeasureText(pixels);
            return Look{true, seen.hasText && seen.ratio >= least};
        });
        return seen;
    }
    static bool Any(const ScreenPixels&) { return true; }

    // Rectangles of one reading of the screen, each with what it showed
    // before (or nothing) and what it shows now.
    struct Part {
        ZRRect rect;
        ScreenPixels before, now;
        TextContrast contrast;

        static Part Of(const ZRRect& rect, ScreenPixels before) {
            Part part;
            part.rect = rect;
            part.before = std::move(before);
            return part;
        }
    };
    // Waits until every part shows another picture than before and reads at
    // `least`, for a while more once all have changed; each part keeps what
    // it shows then (or at the end of the wait).
    static void WaitParts(const Pixels& read, std::vector<Part>& parts, double least) {
        ReadUntilItReads(read, [&](const ScreenPixels& pixels) {
            std::vector<ScreenPixels> crops;
            for (const Part& part : parts) {
                const ZRRect& r = part.rect;
                crops.push_back(Crop(pixels, r.left, r.top, r.Width(), r.Height()));
                if (!crops.back().Complete() || crops.back() == part.before) return Look{};
            }
            bool all = true;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                parts[i].now = crops[i];
                parts[i].contrast = testsupport::MeasureText(crops[i]);
                all = all && parts[i].contrast.hasText && parts[i].contrast.ratio >= least;
            }
            return Look{true, all};
        });
    }
    // Keeps the lower of two readings under `name`.
    static void KeepWorst(Seen& seen, const std::string& name, const TextContrast& reading) {
        const auto at = seen.find(name);
        if (at == seen.end() || !reading.hasText ||
            (at->second.hasText && reading.ratio < at->second.ratio)) {
            seen[name] = reading;
        }
    }

    static platform::Point Middle(HWindow window, const ZRRect& r) {
        platform::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ClientToScreen(window, &p);
        return p;
    }
    static void MoveMouseOver(HWindow window, const ZRRect& r) {
        const platform::Point p = Middle(window, r);
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    static void ClickOn(HWindow window, const ZRRect& r) {
        const platform::Point p = Middle(window, r);
        Xdo(testsupport::At(p.x, p.y) + " click 1");
    }

    // The close mark on the caption and the arrow of each list, with the
    // mouse away from them.
    static void ReadMarks(MCLayoutDialog& dialog, const DialogWithLists& lists, ZRControl* beside,
                          Seen& seen) {
        const HWindow window = dialog.GetHWND();
        ZRControl* close = dialog.FindById(kClose);
        ASSERT_NE(close, nullptr);
        MoveMouseOver(window, beside->GetPos());
        ASSERT_TRUE(PumpUntil([&] { return !(close->GetState() & UISTATE_HOT); }, kLoadedWaitMs));
        seen["close mark"] =
            WaitContrast([&] { return ReadScreenRect(window, close->GetPos()); }, Any, kMark);
        for (int id : lists.lists) {
            ZRControl* combo = dialog.FindById(id);
            ASSERT_NE(combo, nullptr) << id;
            // The arrow is drawn in the last 32 pixels of the box, inside its
            // border.
            KeepWorst(seen, "arrow",
                      WaitContrast(
                          [&] {
                              const ZRRect r = combo->GetPos();
                              return ReadScreenRect(
                                  window, {r.right - 32, r.top + 2, r.right - 2, r.bottom - 2});
                          },
                          Any, kMark));
        }
    }

    // Opens a list with a click and reads each row it shows as it opens,
    // then with the mouse over another row than the chosen one, which takes
    // the highlight; a click beside the list closes it.
    static void ReadRows(MCLayoutDialog& dialog, int id, ZRControl* beside, Seen& seen) {
        const HWindow window = dialog.GetHWND();
        auto* combo = dialog.FindAs<ZRCombo>(id);
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->GetItemCount(), 2);
        // Where the list will open, as the screen shows it before.
        const ZRRect box = combo->GetPos();
        platform::Point anchor{box.left, box.bottom};
        platform::ClientToScreen(window, &anchor);
        const ZRSize size = combo->GetDropBoxSize();
        const ScreenPixels before = testsupport::ReadScreen(anchor.x, anchor.y, size.cx, size.cy);

        Click(dialog, id);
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
        ZRVerticalLayout* layout = list->GetLayout();
        // The rows the list shows whole (a long one scrolls).
        std::vector<int> shown;
        for (int i = 0; i < layout->GetCount(); ++i) {
            const ZRRect r = layout->GetItemAt(i)->GetPos();
            if (r.top >= layout->GetPos().top && r.bottom <= layout->GetPos().bottom) {
                shown.push_back(i);
            }
        }
        const int chosen = combo->GetCurSel();
        ASSERT_NE(std::find(shown.begin(), shown.end(), chosen), shown.end());
        ASSERT_GE(shown.size(), 2u);
        auto row = [&](int i) { return layout->GetItemAt(i); };
        // The whole list in one reading; its rows are parts of it.
        auto readList = [&] {
            return ReadScreenRect(popup, {0, 0, at.right - at.left, at.bottom - at.top});
        };
        std::map<int, Part> opened;
        std::vector<Part> rows;
        for (int i : shown) {
            const ZRRect r = row(i)->GetPos();
            rows.push_back(Part::Of(
                r, inPlace ? Crop(before, r.left, r.top, r.Width(), r.Height()) : ScreenPixels{}));
        }
        WaitParts(readList, rows, kText);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            KeepWorst(seen, shown[k] == chosen ? "chosen row" : "other rows", rows[k].contrast);
            opened[shown[k]] = rows[k];
        }

        const int hovered = shown.back() != chosen ? shown.back() : shown.front();
        MoveMouseOver(popup, row(hovered)->GetPos());
        ASSERT_TRUE(PumpUntil(
            [&] {
                auto* option = row(hovered)->As<ZROption>();
                return option && option->IsSelected() && (row(hovered)->GetState() & UISTATE_HOT);
            },
            kLoadedWaitMs));
        std::vector<Part> moved{Part::Of(opened[hovered].rect, opened[hovered].now),
                                Part::Of(opened[chosen].rect, opened[chosen].now)};
        WaitParts(readList, moved, kText);
        KeepWorst(seen, "row under the mouse", moved[0].contrast);
        KeepWorst(seen, "chosen row, highlight gone", moved[1].contrast);

        ClickOn(window, beside->GetPos());
        ASSERT_TRUE(PumpUntil([&] { return combo->GetDropWnd() == nullptr; }, kLoadedWaitMs));
    }

    Seen ReadDialog(const DialogWithLists& lists) {
        Seen seen;
        auto steps = [&](MCLayoutDialog& dialog) {
            ZRControl* beside = FindByName(dialog.GetRoot(), lists.beside);
            ASSERT_NE(beside, nullptr);
            ReadMarks(dialog, lists, beside, seen);
            if (HasFatalFailure()) return;
            for (int id : lists.lists) {
                SCOPED_TRACE(::testing::Message() << "list " << id);
                ReadRows(dialog, id, beside, seen);
                if (HasFatalFailure()) return;
            }
            Click(dialog, kClose);
        };
        if (&lists == &kAddToShelf) {
            RunDialog([&] { wnd_->ShowAddToShelf(); }, steps);
        } else {
            RunDialog([&] { wnd_->ShowCustomDialog(); }, steps);
        }
        return seen;
    }
};

TEST_P(DialogLists, RowsAndMarksReadInEachScheme) {
    const DialogWithLists& dialog = *GetParam();
    // A third category: two rows besides the chosen one.
    Db().SaveCategoryName(L"", L"言情");
    if (&dialog == &kTheme) {
        ASSERT_NO_FATAL_FAILURE(ShowChapterInSchemeColours(
            [](const std::wstring&, const std::wstring&) { return false; }));
    }
    const std::pair<const char*, double> readings[] = {
        {"close mark", kMark},          {"arrow", kMark},
        {"chosen row", kText},          {"other rows", kText},
        {"row under the mouse", kText}, {"chosen row, highlight gone", kText},
    };
    for (const Scheme& scheme : dialog.schemes) {
        SCOPED_TRACE(scheme.name);
        Db().SetColorType(scheme.stored);
        const Seen seen = ReadDialog(dialog);
        ASSERT_FALSE(HasFatalFailure());
        for (const auto& [what, least] : readings) {
            SCOPED_TRACE(what);
            const auto found = seen.find(what);
            ASSERT_NE(found, seen.end());
            EXPECT_TRUE(found->second.hasText && found->second.ratio >= least) << found->second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLists, ::testing::Values(&kAddToShelf, &kTheme),
                         [](const ::testing::TestParamInfo<const DialogWithLists*>& info) {
                             return std::string(info.param->name);
                         });

}  // namespace
}  // namespace Korvane
