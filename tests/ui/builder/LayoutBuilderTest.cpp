#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Text.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/controls/ZRButton.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRProgress.h"
#include "ui/controls/ZRSlide.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/core/ZRContainer.h"
#include "ui/core/ZRLayouts.h"
#include "ui/support/ControlsTestUtil.h"
#include "ui/support/UiTestUtil.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

// The application's own container, as the programs' shelves and lists are.
class AppShelf : public ZRContainer {
public:
    int GetClass() const override { return 21; }
};

// Records its attributes in one log shared by every probe, so that the order
// of configuration across the tree can be checked.
class OrderProbe : public ZRContainer {
public:
    explicit OrderProbe(std::vector<std::wstring>* log) : log_(log) {}
    void SetAttribute(const std::wstring& name, const std::wstring& value) override {
        if (name == L"name") log_->push_back(value + (GetManager() ? L"+manager" : L"-manager"));
        ZRContainer::SetAttribute(name, value);
    }

private:
    std::vector<std::wstring>* log_;
};

class Callback : public IDialogBuilderCallback {
public:
    ZRControl* CreateControl(const std::wstring& tag) override {
        asked.push_back(tag);
        if (tag == L"BookShelf") return new AppShelf;
        if (tag == L"Probe") return new OrderProbe(&order);
        return nullptr;
    }
    std::vector<std::wstring> asked;
    std::vector<std::wstring> order;
};

// Layout text as the programs store it: code page 936.
std::string Gbk(const std::wstring& text) {
    return platform::WideToGbk(text);
}

std::wstring WriteLayout(const uitest::TempDir& dir, const std::string& name,
                         const std::wstring& layout) {
    const std::string bytes = Gbk(layout);
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return dir.File(name);
}

ZRControl* Find(ZRControl* root, const std::wstring& name) {
    struct Search {
        std::wstring name;
        static ZRControl* Proc(ZRControl* c, void* data) {
            return c->GetName() == static_cast<Search*>(data)->name ? c : nullptr;
        }
    } search{name};
    return root ? root->FindControl(&Search::Proc, &search, UIFIND_ALL | UIFIND_ME_FIRST) : nullptr;
}

// Every tag of the framework, the application's tags through the callback,
// fonts, defaults and images, from one file in code page 936.
const wchar_t kEveryTag[] =
    LR"(<Root>
<Window name="Other"><Label name="wrong"/></Window>
<Window name="主窗口" size="800,600">
  <Font font="bold12" name="宋体" size="12" bold="true"/>
  <Font name="黑体" size="14" default="true"/>
  <Font size="9"/>
  <Default name="Option" value="width=&quot;184&quot; height=&quot;20&quot;"/>
  <Image name="bk.png" restype="PNG" mask="#FF00FF"/>
  <VerticalLayout name="root" inset="1,2,3,4">
    <Control name="control"/>
    <Container name="container"><Image name="ignored.png"/></Container>
    <HorizontalLayout name="row" childpadding="3"/>
    <GridLayout name="grid" column="2"/>
    <Label name="label" text="书名：斗罗大陆" normalfont="bold12"/>
    <Button name="button" text="确定"/>
    <Option name="option1" group="7" selected="true"/>
    <Option name="option2" group="7" width="50"/>
    <Progress name="progress" step="5"/>
    <Slide name="slide" hor="true" thumbsize="10" value="30"/>
    <TabCtrl name="tabs" group="101" item="height=&quot;30&quot;">
      <TabItem name="tab1" controlid="244" text="书架"/>
      <TabItem name="tab2" controlid="245" text="历史"/>
    </TabCtrl>
    <Edit name="edit"/>
    <RichEdit name="richedit"/>
    <Combo name="combo"/>
    <ComboElement name="comboelement"/>
    <Menu name="menu"/>
    <MenuElement name="menuelement"/>
    <Picture name="picture"/>
    <ActiveX name="activex"/>
    <WebBrowser name="webbrowser"/>
    <Advert name="advert"/>
    <DrawWnd name="drawwnd"/>
    <BookShelf name="shelf"><Label name="inshelf"/></BookShelf>
    <Unknown name="gone"><Label name="gonechild"/></Unknown>
  </VerticalLayout>
</Window>
</Root>)";

TEST(LayoutBuilder, EveryTagAndTheCallbackFromCodePage936) {
    uitest::TempDir dir;
    const std::wstring file = WriteLayout(dir, "every.xml", kEveryTag);
    {
        // Really code page 936 on disk: 宋 is CB CE there.
        std::ifstream in(dir.path() / "every.xml", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_NE(std::string::npos, bytes.find("\xCB\xCE"));
    }
    ZRPaintManager pm;
    Callback callback;
    ZRLayoutBuilder builder;
    ZRControl* root =
        builder.Create(&callback, file, Gbk(L"主窗口").c_str(), UIBUILD_FILE, L"", &pm);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(L"root", root->GetName());
    EXPECT_EQ(nullptr, Find(root, L"wrong"));

    // Built-in tags: the framework's class.
    struct TagCase {
        const char* tag;
        const wchar_t* name;
        int classId;
    } tags[] = {
        {"Control", L"control", 1},
        {"Container", L"container", 4},
        {"HorizontalLayout", L"row", 4},
        {"GridLayout", L"grid", 4},
        {"Label", L"label", 6},
        {"Button", L"button", 5},
        {"Option", L"option1", 9},
        {"Progress", L"progress", 7},
        {"Slide", L"slide", 12},
        {"TabCtrl", L"tabs", 13},
        {"TabItem", L"tab1", 14},
        {"Edit", L"edit", 8},
        {"RichEdit", L"richedit", 10},
        {"Combo", L"combo", 16},
        {"ComboElement", L"comboelement", 17},
        {"Menu", L"menu", 2},
        {"MenuElement", L"menuelement", 3},
        {"Picture", L"picture", 18},
        {"ActiveX", L"activex", 15},
        {"WebBrowser", L"webbrowser", 19},
        {"Advert", L"advert", 20},
        {"DrawWnd", L"drawwnd", 4},
    };
    for (const auto& t : tags) {
        SCOPED_TRACE(t.tag);
        std::unique_ptr<ZRControl> probe(CreateBuiltinControl(t.tag));
        ASSERT_NE(nullptr, probe);
        EXPECT_EQ(t.classId, probe->GetClass());
        ZRControl* built = Find(root, t.name);
        ASSERT_NE(nullptr, built);
        EXPECT_EQ(t.classId, built->GetClass());
        EXPECT_EQ(&pm, built->GetManager());
    }
    for (const char* never : {"Image", "Font", "Default", "Window", "Root"}) {
        EXPECT_EQ(nullptr, CreateBuiltinControl(never));
    }
    EXPECT_EQ(4, root->GetClass());
    EXPECT_EQ((ZRRect{1, 2, 3, 4}), static_cast<ZRContainer*>(root)->GetInset());

    // The application's tag was created by the callback, with its child; the
    // unknown tag vanished with its child. Setting elements never reach it.
    ZRControl* shelf = Find(root, L"shelf");
    ASSERT_NE(nullptr, shelf);
    EXPECT_EQ(21, shelf->GetClass());
    ASSERT_NE(nullptr, Find(root, L"inshelf"));
    EXPECT_EQ(shelf, Find(root, L"inshelf")->GetParent());
    EXPECT_EQ(nullptr, Find(root, L"gone"));
    EXPECT_EQ(nullptr, Find(root, L"gonechild"));
    // Only the tags the framework does not know reach the callback.
    EXPECT_EQ((std::vector<std::wstring>{L"BookShelf", L"Unknown"}), callback.asked);

    // Text in code page 936 arrives as the same characters.
    EXPECT_EQ(L"书名：斗罗大陆", Find(root, L"label")->GetText());
    EXPECT_EQ(L"书架", Find(root, L"tab1")->GetText());

    // Fonts: by key, bold; without a key by the face; the default one.
    ZRFontInfo* bold = pm.GetFont(L"bold12");
    ASSERT_NE(nullptr, bold);
    EXPECT_TRUE(bold->bold);
    EXPECT_EQ(L"宋体", bold->face);
    EXPECT_EQ(12, bold->size);
    ZRFontInfo* hei = pm.GetFont(L"黑体");
    ASSERT_NE(nullptr, hei);
    EXPECT_EQ(14, hei->size);
    EXPECT_EQ(hei, pm.GetDefaultFont());
    EXPECT_EQ(L"bold12", Find(root, L"label")->GetFontKey(0));

    // The tag's default list first, the element's own attributes over it.
    EXPECT_EQ(184, Find(root, L"option1")->GetFixedWidth());
    EXPECT_EQ(20, Find(root, L"option1")->GetFixedHeight());
    EXPECT_EQ(50, Find(root, L"option2")->GetFixedWidth());

    // Groups were joined at attribute time: the manager was bound before.
    auto* option1 = static_cast<ZROption*>(Find(root, L"option1"));
    auto* option2 = static_cast<ZROption*>(Find(root, L"option2"));
    EXPECT_TRUE(option1->IsSelected());
    EXPECT_EQ(2u, pm.GetOptionGroup(7)->size());
    option2->Selected(true);
    EXPECT_FALSE(option1->IsSelected());

    // The tab items were built before the bar's own attributes and still
    // joined its group and took its item attributes.
    auto* tabs = static_cast<ZRTabCtrl*>(Find(root, L"tabs"));
    EXPECT_EQ(2, tabs->GetCount());
    EXPECT_EQ(2u, pm.GetOptionGroup(101)->size());
    EXPECT_EQ(30, Find(root, L"tab2")->GetFixedHeight());
    static_cast<ZRTabItem*>(Find(root, L"tab2"))->Selected(true);
    EXPECT_EQ(Find(root, L"tab2"), tabs->GetCurItem());

    EXPECT_EQ(5, static_cast<ZRProgress*>(Find(root, L"progress"))->GetStep());
    EXPECT_EQ(30, static_cast<ZRSlide*>(Find(root, L"slide"))->GetValue());
    EXPECT_EQ(3, static_cast<ZRContainer*>(Find(root, L"row"))->GetChildPadding());
    delete root;
}

TEST(LayoutBuilder, ChildrenAreConfiguredBeforeTheirParent) {
    ZRPaintManager pm;
    Callback callback;
    ZRLayoutBuilder builder;
    ZRControl* root =
        builder.Create(&callback,
                       L"<Probe name=\"outer\"><Probe name=\"a\"><Probe name=\"a1\"/></Probe>"
                       L"<Probe name=\"b\"/></Probe>",
                       nullptr, UIBUILD_TEXT, L"", &pm);
    // The first element is not a Window: its children are built.
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(L"a", root->GetName());
    EXPECT_EQ((std::vector<std::wstring>{L"a1+manager", L"a+manager", L"b+manager"}),
              callback.order);
    // Only the first top-level control is handed back; "b" was not kept.
    EXPECT_EQ(nullptr, Find(root, L"b"));
    delete root;
}

TEST(LayoutBuilder, ChoosingTheWindow) {
    const std::wstring layout =
        L"<Root><Window><Label name=\"unnamed\"/></Window>"
        L"<Window name=\"Tip\"><Label name=\"first\"/></Window>"
        L"<Window name=\"Msg\"><Label name=\"second\"/></Window>"
        L"<Window name=\"Msg\"><Label name=\"third\"/></Window></Root>";
    struct Case {
        const char* window;
        const wchar_t* root;  // null: nothing built
    } cases[] = {
        {"Msg", L"second"}, {"Tip", L"first"}, {"msg", nullptr}, {"", nullptr}, {"None", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        ZRLayoutBuilder builder;
        std::unique_ptr<ZRControl> root(
            builder.Create(nullptr, layout, c.window, UIBUILD_TEXT, L"", nullptr));
        if (!c.root) {
            EXPECT_EQ(nullptr, root);
        } else {
            ASSERT_NE(nullptr, root);
            EXPECT_EQ(c.root, root->GetName());
            EXPECT_EQ(nullptr, root->GetManager());
        }
    }
}

TEST(LayoutBuilder, FailuresGiveNoTree) {
    uitest::TempDir dir;
    const std::wstring broken = WriteLayout(dir, "broken.xml", L"<Window><Label></Window>");
    struct Case {
        const char* what;
        std::wstring source;
        int kind;
        std::wstring type;
    } cases[] = {
        {"unparsable text", L"<Window><Label></Window>", UIBUILD_TEXT, L""},
        {"empty text", L"", UIBUILD_TEXT, L""},
        {"unparsable file", broken, UIBUILD_FILE, L""},
        {"missing file", dir.File("none.xml"), UIBUILD_FILE, L""},
        {"missing resource", L"NOSUCH", UIBUILD_RESOURCE, L"XML"},
        {"resource of another type", L"WINDOWS", UIBUILD_RESOURCE, L"HTML"},
        {"unknown kind", L"<Window><Label/></Window>", 4, L""},
        {"kind zero", L"<Window><Label/></Window>", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZRLayoutBuilder builder;
        EXPECT_EQ(nullptr, builder.Create(nullptr, c.source, nullptr, c.kind, c.type, nullptr));
    }
    ZRLayoutBuilder byId;
    EXPECT_EQ(nullptr, byId.Create(nullptr, 999u, nullptr, UIBUILD_RESOURCE, L"XML", nullptr));
    ZRLayoutBuilder wrongKind;
    EXPECT_EQ(nullptr, wrongKind.Create(nullptr, 129u, nullptr, UIBUILD_TEXT, L"XML", nullptr));
}

TEST(LayoutBuilder, ChildrenOfNonContainersAndRefusedChildrenAreDropped) {
    ZRLayoutBuilder builder;
    std::unique_ptr<ZRControl> root(
        builder.Create(nullptr,
                       L"<Window><VerticalLayout name=\"root\">"
                       L"<Control name=\"plain\"><Label name=\"lost\"/></Control>"
                       L"<TabCtrl name=\"tabs\"><Button name=\"refused\"/>"
                       L"<TabItem name=\"kept\"/></TabCtrl>"
                       L"<Label name=\"after\"/></VerticalLayout></Window>",
                       nullptr, UIBUILD_TEXT, L"", nullptr));
    ASSERT_NE(nullptr, root);
    EXPECT_NE(nullptr, Find(root.get(), L"plain"));
    EXPECT_EQ(nullptr, Find(root.get(), L"lost"));
    EXPECT_EQ(nullptr, Find(root.get(), L"refused"));
    EXPECT_NE(nullptr, Find(root.get(), L"kept"));
    EXPECT_NE(nullptr, Find(root.get(), L"after"));
    EXPECT_EQ(3, static_cast<ZRContainer*>(root.get())->GetCount());
}

TEST(LayoutBuilder, TextOutsideGbkComesThroughWhole) {
    ZRLayoutBuilder builder;
    std::unique_ptr<ZRControl> root(
        builder.Create(nullptr, L"<Window><Label name=\"l\" text=\"书\U0001F600ü\"/></Window>",
                       nullptr, UIBUILD_TEXT, L"", nullptr));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(L"书\U0001F600ü", root->GetText());
}

TEST(LayoutBuilder, EmbeddedResourceByIdAndByName) {
    for (bool byId : {true, false}) {
        SCOPED_TRACE(byId ? "id" : "name");
        ZRPaintManager pm;
        ZRLayoutBuilder builder;
        const std::string window = Gbk(L"书架窗口");
        ZRControl* root =
            byId ? builder.Create(nullptr, 129u, window.c_str(), UIBUILD_RESOURCE, L"XML", &pm)
                 : builder.Create(nullptr, L"WINDOWS", window.c_str(), UIBUILD_RESOURCE, L"xml",
                                  &pm);
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(L"shelfroot", root->GetName());
        EXPECT_EQ(0xFFEEEEEEu, root->GetBkColor());
        ZRControl* button = Find(root, L"shelfbutton");
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(L"书架", button->GetText());
        ASSERT_NE(nullptr, pm.GetFont(L"f12"));
        EXPECT_EQ(pm.GetFont(L"f12"), pm.GetDefaultFont());
        // No window yet: the Window's settings were skipped.
        EXPECT_EQ((ZRSize{0, 0}), pm.GetInitSize());
        EXPECT_EQ((ZRRect{0, 0, 0, 0}), pm.GetCaptionRect());
        delete root;
    }
}

class LayoutBuilderWindowTest : public uitest::OffscreenTest {};

TEST_F(LayoutBuilderWindowTest, WindowAttributesReachThePaintManager) {
    const std::wstring layout =
        L"<Root><Window name=\"Main\" size=\"640,480\" caption=\"0,0,0,32\" roundcorner=\"5,6\" "
        L"roundcornerimage=\"corner.png\" sizebox=\"4,5,6,7,8\" mininfo=\"320,200\" "
        L"maxinfo=\"1024,768\" "
        L"layeredwindow=\"true\" layeredwindowalpha=\"200\" focus=\"false\" unknown=\"1\">"
        L"<VerticalLayout name=\"root\"><Button name=\"ok\" "
        L"text=\"好\"/></VerticalLayout></Window></Root>";
    uitest::TestWindow w;
    ZRControl* built = nullptr;
    w.beforeAttach = [&](uitest::TestWindow& tw) {
        ZRLayoutBuilder builder;
        built = builder.Create(nullptr, layout, "Main", UIBUILD_TEXT, L"", &tw.PaintManager());
        ASSERT_NE(nullptr, built);
        delete tw.root;
        tw.root = built;
    };
    Open(w);
    ZRPaintManager& pm = w.PaintManager();
    EXPECT_EQ(built, pm.GetRoot());
    EXPECT_EQ((ZRSize{640, 480}), pm.GetInitSize());
    EXPECT_EQ((ZRRect{0, 0, 0, 32}), pm.GetCaptionRect());
    EXPECT_EQ((ZRSize{5, 6}), pm.GetRoundCorner());
    EXPECT_EQ((ZRRect{4, 5, 6, 7}), pm.GetSizeBox());
    EXPECT_EQ((ZRSize{320, 200}), pm.GetMinInfo());
    EXPECT_EQ((ZRSize{1024, 768}), pm.GetMaxInfo());
    EXPECT_TRUE(pm.IsLayered());
    EXPECT_EQ(200, pm.GetLayeredAlpha());
    // Names registered when the root was attached.
    ASSERT_NE(nullptr, pm.FindControlByName(L"ok"));
    EXPECT_EQ(L"好", pm.FindControlByName(L"ok")->GetText());
}

}  // namespace
}  // namespace Korvane

namespace Korvane {
namespace {

TEST_F(LayoutBuilderWindowTest, FocusFalseKeepsTheKeyboardFocusAway) {
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "focus true" : "focus false");
        const std::wstring layout =
            std::wstring(L"<Window focus=\"") + (allow ? L"true" : L"false") +
            L"\"><VerticalLayout><Button name=\"ok\"/></VerticalLayout></Window>";
        uitest::TestWindow w;
        w.beforeAttach = [&](uitest::TestWindow& tw) {
            ZRLayoutBuilder builder;
            ZRControl* built =
                builder.Create(nullptr, layout, nullptr, UIBUILD_TEXT, L"", &tw.PaintManager());
            ASSERT_NE(nullptr, built);
            delete tw.root;
            tw.root = built;
        };
        HWindow h = Open(w);
        platform::SetFocus(nullptr);
        Pump();
        ZRControl* ok = w.PaintManager().FindControlByName(L"ok");
        ASSERT_NE(nullptr, ok);
        w.PaintManager().SetFocus(ok, true);
        Pump();
        EXPECT_EQ(ok, w.PaintManager().GetFocus());
        EXPECT_EQ(allow, platform::GetFocus() == h);
        platform::DestroyWindow(h);
        Pump();
    }
}

}  // namespace
}  // namespace Korvane
