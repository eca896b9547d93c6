// The host of a native object embedded in the control tree, chosen by class
// id ("clsid": a braced GUID or a program id). The one class that can be
// created here is the web browser, which becomes a web view in a child window
// of its own that follows the control's position and visibility. Any other
// class (the Flash player among them) cannot be created: the control stays
// empty and draws nothing. Objects are always activated in a window of their
// own (the "windowless" attribute is kept but has no effect), and the
// "modulename" attribute never loads anything.
//
// The control also carries the host settings of the web view it shows:
// context menu, scroll bars, the F5 key, the 3-D border, and the object that
// pages reach as window.external.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Messages.h"
#include "platform/web/ScriptValue.h"
#include "platform/web/WebView.h"
#include "ui/core/ZRControl.h"
#include "ui/core/ZRUIEvents.h"

namespace Korvane {

// Result codes of the hosting and scripting calls.
inline constexpr std::int32_t UI_S_OK = 0;
inline constexpr std::int32_t UI_E_NOTIMPL = static_cast<std::int32_t>(0x80004001u);
inline constexpr std::int32_t UI_E_POINTER = static_cast<std::int32_t>(0x80004003u);
inline constexpr std::int32_t UI_E_FAIL = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t UI_E_PENDING = static_cast<std::int32_t>(0x8000000Au);

// How a window.external access reaches its owner.
inline constexpr std::uint16_t UI_DISPATCH_METHOD = 0x1;
inline constexpr std::uint16_t UI_DISPATCH_PROPERTYGET = 0x2;

using ZRScriptValue = platform::ScriptValue;

// The object a web view's pages reach as window.external. The owner resolves
// a name with its own table and rule, then runs the identifier.
class IZRExternal {
public:
    // False when the name is not the owner's: the page gets an exception.
    virtual bool GetIdOfName(const std::wstring& name, int* id) = 0;
    // Runs `id` with the page's arguments (in the page's order); a value put
    // into *result goes back to the page (left undefined, the page gets
    // undefined). A failure code (negative) gives the page an exception.
    virtual std::int32_t Invoke(int id, std::uint16_t flags,
                                const std::vector<ZRScriptValue>& arguments,
                                ZRScriptValue* result) = 0;

protected:
    ~IZRExternal() = default;
};

// Class ids the host knows.
inline constexpr const wchar_t* kWebBrowserClsid = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";
inline constexpr const wchar_t* kFlashPlayerClsid = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";

class ZRActiveXWnd;

class ZRActiveX : public ZRControl, public IAcceleratorTranslator {
public:
    ZRActiveX();
    ~ZRActiveX() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override;
    void SetPos(const ZRRect& pos) override;
    void SetVisible(bool visible) override;
    void SetInternVisible(bool visible) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    virtual void ReleaseControl();

    // A braced GUID or a program id, at most 99 characters; text that names
    // no class leaves the class unset and returns false.
    bool CreateControl(const std::wstring& text);
    void SetDelayCreate(bool delay);
    bool IsDelayCreate() const { return delayCreate_; }
    // Creation has been attempted (it is not retried by layout).
    bool IsCreated() const { return created_; }
    // The class in canonical form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
    // upper case), empty when none is set.
    const std::wstring& GetClsid() const { return clsid_; }
    // The hosted web view, null while there is none (E_PENDING of old).
    platform::WebView* GetWebView() const { return webView_.get(); }
    platform::HWindow GetHostWindow() const { return hostWindow_; }

    void SetExternal(IZRExternal* external) { external_ = external; }
    IZRExternal* GetExternal() const { return external_; }

    bool IsEnable3DBorder() const { return enable3DBorder_; }
    bool IsEnableF5() const { return enableF5_; }
    bool IsEnableScrollBar() const { return enableScrollBar_; }
    bool IsEnableContextMenu() const { return enableContextMenu_; }
    bool IsWindowless() const { return windowless_; }
    bool IsEnableJsMsgBox() const { return enableJsMsgBox_; }
    const std::wstring& GetModuleName() const { return moduleName_; }

    // Keys of the focused object (the message loop offers them): F5 reloads
    // the page unless "enablef5" is off.
    void TranslateAccelerator(const platform::Msg& msg) override;

    // Canonical form of a braced GUID; empty when the text is not one.
    static std::wstring ParseClsid(const std::wstring& text);

protected:
    virtual bool DoCreateControl();
    // The rectangle the object's window takes inside the control (inside the
    // 3-D border when it is drawn).
    ZRRect GetObjectRect() const;
    platform::WebViewOptions GetWebViewOptions() const;
    void ApplyHostSettings();

    std::wstring clsid_;
    bool created_ = false;
    bool delayCreate_ = true;
    std::unique_ptr<platform::WebView> webView_;
    ZRActiveXWnd* site_ = nullptr;
    platform::HWindow hostWindow_ = nullptr;
    std::wstring moduleName_;
    bool enable3DBorder_ = true;
    bool enableF5_ = true;
    bool enableScrollBar_ = true;
    bool enableContextMenu_ = true;
    bool ownEngine_ = false;  // "ownengine": pages apart from the program's own
    bool firstPaint_ = true;
    bool windowless_ = false;
    IZRExternal* external_ = nullptr;
    bool enableJsMsgBox_ = true;

    friend class ZRActiveXWnd;
};

}  // namespace Korvane
