// The ActiveX host's class and attribute handling, and a control whose
// object cannot be made (offscreen: no view at all).
#include <gtest/gtest.h>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "ui/hosting/ZRActiveX.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane {
namespace {

class OffscreenHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
    }
    void TearDown() override { platform::ShutdownWindowSystem(); }
};

TEST_F(OffscreenHost, ClassTextsNameAClassOrNothing) {
    struct Case {
        const wchar_t* text;
        const wchar_t* clsid;  // empty: not a class
    };
    const Case cases[] = {
        {L"{8856F961-340A-11D0-A96B-00C04FD705A2}", kWebBrowserClsid},
        {L"{8856f961-340a-11d0-a96b-00c04fd705a2}", kWebBrowserClsid},
        {L"{D27CDB6E-AE6D-11CF-96B8-444553540000}", kFlashPlayerClsid},
        {L"Shell.Explorer.2", kWebBrowserClsid},
        {L"shell.explorer", kWebBrowserClsid},
        {L"ShockwaveFlash.ShockwaveFlash", kFlashPlayerClsid},
        {L"{8856F961-340A-11D0-A96B-00C04FD705A}", L""},
        {L"{8856F961-340A-11D0-A96B-00C04FD705AG}", L""},
        {L"{8856F961+340A-11D0-A96B-00C04FD705A2}", L""},
        {L"8856F961-340A-11D0-A96B-00C04FD705A2", L""},  // no brace: read as a program id
        {L"No.Such.Program", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        ZRActiveX x;
        EXPECT_EQ(x.CreateControl(c.text), *c.clsid != 0) << platform::WideToUtf8(c.text);
        EXPECT_EQ(x.GetClsid(), c.clsid);
        EXPECT_FALSE(x.IsCreated());  // creation waits (delayed)
    }
}

TEST_F(OffscreenHost, BooleanAttributesAreTrueOnlyForExactTrue) {
    struct Case {
        const wchar_t* value;
        bool expected;
    };
    const Case cases[] = {
        {L"true", true}, {L"True", false}, {L"TRUE", false}, {L"1", false}, {L"false", false}};
    for (const Case& c : cases) {
        ZRActiveX x;
        for (const wchar_t* name : {L"enable3dborder", L"enablef5", L"enablescrollbar",
                                    L"enablecontextmenu", L"windowless", L"enablejsmsgbox"}) {
            x.SetAttribute(name, c.value);
        }
        EXPECT_EQ(x.IsEnable3DBorder(), c.expected);
        EXPECT_EQ(x.IsEnableF5(), c.expected);
        EXPECT_EQ(x.IsEnableScrollBar(), c.expected);
        EXPECT_EQ(x.IsEnableContextMenu(), c.expected);
        EXPECT_EQ(x.IsWindowless(), c.expected);
        EXPECT_EQ(x.IsEnableJsMsgBox(), c.expected);
    }
}

TEST_F(OffscreenHost, DelayCreateOffCreatesAtOnceAndAFailedCreationIsNotRetried) {
    ZRActiveX x;
    x.SetAttribute(L"clsid", kFlashPlayerClsid);
    x.SetAttribute(L"modulename", L"/tmp/evil.so");
    EXPECT_FALSE(x.IsCreated());
    x.SetAttribute(L"delaycreate", L"False");  // not "true": stays... false, so creation runs now
    EXPECT_TRUE(x.IsCreated());
    EXPECT_EQ(x.GetWebView(), nullptr);  // the Flash player cannot be made
    x.SetPos({0, 0, 100, 100});
    EXPECT_EQ(x.GetWebView(), nullptr);
    EXPECT_EQ(x.GetModuleName(), L"/tmp/evil.so");  // kept, never loaded
    // A new class retries; a browser outside any window waits for one.
    EXPECT_TRUE(x.CreateControl(L"Shell.Explorer"));
    EXPECT_FALSE(x.IsCreated());
    x.SetPos({0, 0, 100, 100});
    EXPECT_FALSE(x.IsCreated());
}

TEST_F(OffscreenHost, FirstLayoutCreatesADelayedObject) {
    ZRActiveX x;
    x.CreateControl(kFlashPlayerClsid);
    EXPECT_TRUE(x.IsDelayCreate());
    EXPECT_FALSE(x.IsCreated());
    x.SetPos({0, 0, 50, 50});
    EXPECT_TRUE(x.IsCreated());
}

TEST_F(OffscreenHost, ABrowserWithoutAViewDoesNothing) {
    ZRWebBrowser b;
    EXPECT_EQ(b.GetClass(), UICLASS_WEBBROWSER);
    EXPECT_EQ(b.GetInterface(UICLASS_ACTIVEX), &b);
    EXPECT_EQ(b.GetInterface(UICLASS_WEBBROWSER), &b);
    EXPECT_EQ(b.GetInterface(UICLASS_CONTROL), &b);
    EXPECT_EQ(b.GetInterface(UICLASS_CONTAINER), nullptr);
    b.Init();
    EXPECT_EQ(b.GetClsid(), kWebBrowserClsid);
    EXPECT_EQ(b.GetWebView(), nullptr);
    b.Navigate(L"https://example.com/");
    EXPECT_EQ(b.GetLocationUrl(), L"");
    EXPECT_FALSE(b.HasDocument());
    EXPECT_EQ(b.CallScriptFunction(L"f", {L"a"}), UI_E_NOTIMPL);
}

TEST(ExternalNames, LookupRules) {
    const ZRExternalName table[] = {{L"PreviousPage", 300}, {L"Page", 301}, {L"FontSize", 302}};
    struct Case {
        ZRNameMatch rule;
        const wchar_t* name;
        int id;  // -1: none
    };
    const Case cases[] = {
        {ZRNameMatch::Exact, L"Page", 301},
        {ZRNameMatch::Exact, L"page", -1},
        {ZRNameMatch::NoCase, L"PAGE", 301},
        {ZRNameMatch::NoCase, L"fontsize", 302},
        {ZRNameMatch::NoCase, L"Font", -1},
        {ZRNameMatch::NoCaseShorter, L"Font", 302},
        {ZRNameMatch::NoCaseShorter, L"pageXYZ", 301},
        {ZRNameMatch::NoCaseShorter, L"previous", 300},
        {ZRNameMatch::NoCaseShorter, L"Zoom", -1},
    };
    for (const Case& c : cases) {
        int id = -1;
        EXPECT_EQ(ZRLookupExternalName(table, 3, c.rule, c.name, &id), c.id != -1)
            << platform::WideToUtf8(c.name);
        EXPECT_EQ(id, c.id) << platform::WideToUtf8(c.name);
    }
}

}  // namespace
}  // namespace Korvane
