// The fields of the reader's dialogs (add to shelf, theme) read in the night
// scheme and in a light one: clicked for real, typed into, and left again,
// each field's text stands out from the field behind it on the screen,
// whether its native box is open or the control paints it, read-only or not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Window.h"
#include "reader/dialogs/display/ReaderDialogsFixture.h"
#include "support/RealDisplay.h"
#include "support/ScreenContrast.h"
#include "ui/controls/ZREdit.h"

namespace Korvane {
namespace {

using namespace readerdialogs;
using testsupport::kLoadedWaitMs;
using testsupport::TextContrast;

constexpr int kClose = 100;
constexpr int kCover = 102;
constexpr int kBookName = 103;     // read-only
constexpr int kNewCategory = 104;  // typed into
constexpr int kNewMode = 106;
constexpr int kPicture = 103;  // the theme dialog's, read-only

// The text of a field against the field behind it, as the guidelines for
// body text ask.
constexpr double kReadable = 4.5;

// How a field shows: painted by its control (unfocused), or its native box
// open over it (focused), with nothing or all of its text selected.
enum class Shown { Painted, Box, BoxSelected };

const char* ShownName(Shown shown) {
    const char* const names[] = {"painted", "box", "box, all selected"};
    return names[static_cast<int>(shown)];
}

bool Readable(const TextContrast& seen) {
    return seen.hasText && seen.ratio >= kReadable;
}

class DialogFields : public ReaderDialogs {
protected:
    // The pixels of an edit's text area (where its box opens) on the screen.
    static testsupport::ScreenPixels Pixels(MCLayoutDialog& dialog, int id) {
        auto* edit = dialog.FindAs<ZREdit>(id);
        if (!edit) return {};
        const ZRRect r = edit->GetTextRect();
        platform::Point p{r.left, r.top};
        platform::ClientToScreen(dialog.GetHWND(), &p);
        return testsupport::ReadScreen(p.x, p.y, r.Width(), r.Height());
    }
    // The box of the edit is open and has the keyboard.
    static bool BoxOpen(MCLayoutDialog& dialog, int id) {
        auto* edit = dialog.FindAs<ZREdit>(id);
        return edit && edit->GetEditWnd() && platform::GetFocus() == edit->GetEditWnd()->GetHWND();
    }
    static bool BoxClosed(MCLayoutDialog& dialog, int id) {
        auto* edit = dialog.FindAs<ZREdit>(id);
        return edit && !edit->GetEditWnd();
    }
    // Waits until the field reads, and gives what it shows then (or at the
    // end of the wait). `shown` tells the state the reading is for.
    static TextContrast WaitReadable(
        MCLayoutDialog& dialog, int id,
        const std::function<bool(const testsupport::ScreenPixels&)>& shown) {
        TextContrast seen;
        PumpUntil(
            [&] {
                const testsupport::ScreenPixels pixels = Pixels(dialog, id);
                if (!pixels.Complete() || !shown(pixels)) return false;
                seen = testsupport::MeasureText(pixels);
                return Readable(seen);
            },
            kLoadedWaitMs);
        return seen;
    }

    struct Seen {
        int field;
        Shown shown;
        TextContrast contrast;
    };
    // Each reading of an open box waits for the box to show a change.
    static std::function<bool(const testsupport::ScreenPixels&)> Changed(MCLayoutDialog& dialog,
                                                                         int field) {
        const testsupport::ScreenPixels before = Pixels(dialog, field);
        return [before](const testsupport::ScreenPixels& now) { return now != before; };
    }
    // A read-only field as the dialog opens, painted by its control; clicked:
    // its box over it, the text selected; then the caret moved to the end,
    // nothing selected.
    static void ReadReadOnlyField(MCLayoutDialog& dialog, int id, std::vector<Seen>& seen) {
        seen.push_back({id, Shown::Painted, WaitReadable(dialog, id, Any)});
        auto painted = Changed(dialog, id);
        Click(dialog, id);
        ASSERT_TRUE(PumpUntil([&] { return BoxOpen(dialog, id); }, kLoadedWaitMs));
        seen.push_back({id, Shown::BoxSelected, WaitReadable(dialog, id, painted)});
        auto selected = Changed(dialog, id);
        Xdo("key End");
        seen.push_back({id, Shown::Box, WaitReadable(dialog, id, selected)});
    }
    static bool Any(const testsupport::ScreenPixels&) { return true; }
    // The reading of a field in a state.
    static const Seen* Find(const std::vector<Seen>& seen, int field, Shown shown) {
        for (const Seen& s : seen) {
            if (s.field == field && s.shown == shown) return &s;
        }
        return nullptr;
    }
    // Clicks through both fields of the dialog in the stored scheme and reads
    // each in every state it goes through.
    std::vector<Seen> ReadFields() {
        std::vector<Seen> seen;
        RunDialog(
            [&] { wnd_->ShowAddToShelf(); },
            [&](MCLayoutDialog& dialog) {
                ReadReadOnlyField(dialog, kBookName, seen);
                if (HasFatalFailure()) return;

                // A new category typed, then all of it selected.
                Click(dialog, kNewMode);
                Click(dialog, kNewCategory);
                ASSERT_TRUE(
                    PumpUntil([&] { return BoxOpen(dialog, kNewCategory); }, kLoadedWaitMs));
                Xdo("type --delay 20 'Night Reads'");
                ASSERT_TRUE(PumpUntil(
                    [&] { return dialog.FindById(kNewCategory)->GetText() == L"Night Reads"; },
                    kLoadedWaitMs));
                seen.push_back({kNewCategory, Shown::Box, WaitReadable(dialog, kNewCategory, Any)});
                auto typed = Changed(dialog, kNewCategory);
                Xdo("key ctrl+a");
                seen.push_back(
                    {kNewCategory, Shown::BoxSelected, WaitReadable(dialog, kNewCategory, typed)});

                // A click beside the fields closes the box; the control paints
                // what was typed.
                Click(dialog, kCover);
                ASSERT_TRUE(
                    PumpUntil([&] { return BoxClosed(dialog, kNewCategory); }, kLoadedWaitMs));
                seen.push_back(
                    {kNewCategory, Shown::Painted, WaitReadable(dialog, kNewCategory, Any)});
                Click(dialog, kClose);
            });
        return seen;
    }
};

TEST_F(DialogFields, AddToShelfFieldsReadInEverySchemeFocusedOrNot) {
    struct Case {
        const wchar_t* scheme;
        int field;
        Shown shown;
    };
    const Case cases[] = {
        {L"夜间", kBookName, Shown::Painted},
        {L"夜间", kBookName, Shown::BoxSelected},
        {L"夜间", kBookName, Shown::Box},
        {L"夜间", kNewCategory, Shown::Box},
        {L"夜间", kNewCategory, Shown::BoxSelected},
        {L"夜间", kNewCategory, Shown::Painted},
        {L"灰白", kBookName, Shown::Painted},
        {L"灰白", kBookName, Shown::BoxSelected},
        {L"灰白", kBookName, Shown::Box},
        {L"灰白", kNewCategory, Shown::Box},
        {L"灰白", kNewCategory, Shown::BoxSelected},
        {L"灰白", kNewCategory, Shown::Painted},
    };
    std::wstring scheme;
    std::vector<Seen> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << testing::U(c.scheme) << " field " << c.field << ", " << ShownName(c.shown));
        if (scheme != c.scheme) {
            scheme = c.scheme;
            Db().SetColorType(scheme);
            seen = ReadFields();
        }
        const Seen* found = Find(seen, c.field, c.shown);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(Readable(found->contrast)) << found->contrast;
    }
}

// The theme dialog's read-only picture field, in the scheme it opens on.
TEST_F(DialogFields, ThemeDialogPictureFieldReadsInEveryScheme) {
    ASSERT_NO_FATAL_FAILURE(
        ShowChapterInSchemeColours([](const std::wstring&, const std::wstring&) { return false; }));
    struct Case {
        const wchar_t* scheme;
        Shown shown;
    };
    const Case cases[] = {
        {L"夜间", Shown::Painted}, {L"夜间", Shown::BoxSelected}, {L"夜间", Shown::Box},
        {L"灰白", Shown::Painted}, {L"灰白", Shown::BoxSelected}, {L"灰白", Shown::Box},
    };
    std::wstring scheme;
    std::vector<Seen> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << testing::U(c.scheme) << ", " << ShownName(c.shown));
        if (scheme != c.scheme) {
            scheme = c.scheme;
            Db().SetColorType(scheme);
            seen.clear();
            RunDialog([&] { wnd_->ShowCustomDialog(); },
                      [&](MCLayoutDialog& dialog) {
                          ReadReadOnlyField(dialog, kPicture, seen);
                          Click(dialog, kClose);
                      });
        }
        const Seen* found = Find(seen, kPicture, c.shown);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(Readable(found->contrast)) << found->contrast;
    }
}

}  // namespace
}  // namespace Korvane
