// Typed look-up of controls: by class id through GetInterface, checked.
#include <gtest/gtest.h>

#include "ui/controls/ZRButton.h"
#include "ui/controls/ZRLabel.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRLayouts.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

using namespace uitest;

// A control of the application's kind: its own class id, answered on top of
// its layout's.
class ShelfRow : public ZRHorizontalLayout {
public:
    static constexpr int kClassId = 34;
    void* GetInterface(int id) override {
        return id == kClassId ? this : ZRHorizontalLayout::GetInterface(id);
    }
};

class ControlCast : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        button_ = Add(new ZRButton, 1);
        option_ = Add(new ZROption, 2);
        layout_ = Add(new ZRVerticalLayout, 3);
        row_ = Add(new ShelfRow, 4);
        label_ = Add(new ZRLabel, 5);
        label_->SetName(L"title");
        Open(win_);
    }
    template <class T>
    T* Add(T* control, int id) {
        control->SetId(id);
        win_.Root()->Add(control, {0, 0, 10, 10});
        return control;
    }
    TestWindow win_;
    ZRButton* button_ = nullptr;
    ZROption* option_ = nullptr;
    ZRVerticalLayout* layout_ = nullptr;
    ShelfRow* row_ = nullptr;
    ZRLabel* label_ = nullptr;
};

TEST_F(ControlCast, FindsControlsOfTheirClassAndItsBasesOnly) {
    const ZRPaintManager& pm = win_.PaintManager();
    struct Case {
        const char* what;
        void* found;
        void* expected;
    };
    const Case cases[] = {
        {"button as itself", pm.FindControl<ZRButton>(1), button_},
        {"button as its base", pm.FindControl<ZRLabel>(1), button_},
        {"button as any control", pm.FindControl<ZRControl>(1), button_},
        {"button is no option", pm.FindControl<ZROption>(1), nullptr},
        {"option as a button", pm.FindControl<ZRButton>(2), option_},
        {"option as itself", pm.FindControl<ZROption>(2), option_},
        {"layout as a container", pm.FindControl<ZRContainer>(3), layout_},
        {"layout as itself", pm.FindControl<ZRVerticalLayout>(3), layout_},
        {"vertical layout is no horizontal one", pm.FindControl<ZRHorizontalLayout>(3), nullptr},
        {"application control by its own id", pm.FindControl<ShelfRow>(4), row_},
        {"application control as its layout", pm.FindControl<ZRHorizontalLayout>(4), row_},
        {"layout is no application control", pm.FindControl<ShelfRow>(3), nullptr},
        {"label is no button", pm.FindControl<ZRButton>(5), nullptr},
        {"no such id", pm.FindControl<ZRControl>(99), nullptr},
        {"by name", pm.FindControl<ZRLabel>(L"title"), label_},
        {"by name, other class", pm.FindControl<ZRButton>(L"title"), nullptr},
        {"no such name", pm.FindControl<ZRLabel>(L"none"), nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
}

// A control may answer for an id of a class it does not derive from (the
// test root answers for the container): the cast gives null, never a
// pointer of the wrong type.
TEST_F(ControlCast, AnsweringForAnIdIsNotEnough) {
    ZRControl* root = win_.Root();
    ASSERT_NE(root->GetInterface(UICLASS_CONTAINER), nullptr);
    EXPECT_EQ(root->As<ZRContainer>(), nullptr);
    EXPECT_EQ(root->As<ZRControl>(), root);
    ZRControl* asControl = row_;
    EXPECT_EQ(asControl->As<ShelfRow>(), row_);
    EXPECT_EQ(asControl->As<ZRVerticalLayout>(), nullptr);
}

// A child by index, checked the same way; out of range is null too.
TEST_F(ControlCast, ChildrenByIndexAreCheckedToo) {
    ZRVerticalLayout list;
    auto* row = new ShelfRow;
    list.Add(row);
    list.Add(new ZRLabel);
    EXPECT_EQ(list.GetItemAs<ShelfRow>(0), row);
    EXPECT_EQ(list.GetItemAs<ZRContainer>(0), row);
    EXPECT_EQ(list.GetItemAs<ShelfRow>(1), nullptr);
    EXPECT_NE(list.GetItemAs<ZRLabel>(1), nullptr);
    EXPECT_EQ(list.GetItemAs<ZRLabel>(2), nullptr);
    EXPECT_EQ(list.GetItemAs<ZRLabel>(-1), nullptr);
}

}  // namespace
}  // namespace Korvane
