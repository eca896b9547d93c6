#include "ui/hosting/ZRActiveX.h"

#include <algorithm>
#include <cwctype>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

using namespace platform;

// The child window that shows a windowed object.
class ZRActiveXWnd : public ZRWindowWnd {
public:
    explicit ZRActiveXWnd(ZRActiveX* owner) : owner_(owner) {}

    std::wstring GetWindowClassName() const override { return L"ZRActiveXWnd"; }
    std::uint32_t GetClassStyle() const override { return 0; }
    void OnFinalMessage(HWindow) override {}  // the owner deletes the object

    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        switch (message) {
            case WM_SETFOCUS:
                // The view took the keyboard focus: its control becomes the
                // focused one of the window without taking the focus back.
                if (owner_ && owner_->GetManager()) owner_->GetManager()->SetFocus(owner_, false);
                break;
            case WM_PAINT: {
                PaintStruct ps;
                BeginPaint(window_, &ps);
                EndPaint(window_, &ps);
                return 1;
            }
            case WM_ERASEBKGND:
                return 1;
            default:
                break;
        }
        return ZRWindowWnd::HandleMessage(message, wParam, lParam);
    }

    ZRActiveX* owner_;
};

namespace {

constexpr int kVkF5 = VK_F1 + 4;

bool IsTrueText(const std::wstring& v) {
    return v == L"true";
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

// The program ids the host knows, with their classes.
std::wstring ClsidOfProgId(const std::wstring& progId) {
    static const struct {
        const wchar_t* progId;
        const wchar_t* clsid;
    } kProgIds[] = {
        {L"Shell.Explorer", kWebBrowserClsid},
        {L"Shell.Explorer.2", kWebBrowserClsid},
        {L"ShockwaveFlash.ShockwaveFlash", kFlashPlayerClsid},
    };
    for (const auto& p : kProgIds) {
        if (EqualsNoCase(progId, p.progId)) return p.clsid;
    }
    return L"";
}

}  // namespace

std::wstring ZRActiveX::ParseClsid(const std::wstring& text) {
    // {8-4-4-4-12} hexadecimal digits.
    static const int kGroups[] = {8, 4, 4, 4, 12};
    if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') return L"";
    std::size_t at = 1;
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < kGroups[g]; ++i, ++at) {
            if (platform::HexDigitValue(text[at]) < 0) return L"";
        }
        if (g < 4) {
            if (text[at] != L'-') return L"";
            ++at;
        }
    }
    return Upper(text);
}

ZRActiveX::ZRActiveX() = default;

ZRActiveX::~ZRActiveX() {
    ZRActiveX::ReleaseControl();
}

int ZRActiveX::GetClass() const {
    return UICLASS_ACTIVEX;
}

void* ZRActiveX::GetInterface(int id) {
    if (id == UICLASS_ACTIVEX) return this;
    return ZRControl::GetInterface(id);
}

bool ZRActiveX::CreateControl(const std::wstring& text) {
    const std::wstring cut = text.substr(0, 99);
    const std::wstring clsid =
        !cut.empty() && cut[0] == L'{' ? ParseClsid(cut) : ClsidOfProgId(cut);
    if (clsid.empty()) return false;
    clsid_ = clsid;
    created_ = false;
    if (!delayCreate_) DoCreateControl();
    return true;
}

void ZRActiveX::SetDelayCreate(bool delay) {
    if (delayCreate_ == delay) return;
    if (!delay && !created_ && !clsid_.empty()) DoCreateControl();
    delayCreate_ = delay;
}

WebViewOptions ZRActiveX::GetWebViewOptions() const {
    WebViewOptions o;
    o.contextMenu = enableContextMenu_;
    o.scrollBars = enableScrollBar_;
    o.ownEngine = ownEngine_;
    return o;
}

void ZRActiveX::ApplyHostSettings() {
    if (webView_) webView_->SetOptions(GetWebViewOptions());
    if (hostWindow_) {
        const ZRRect r = GetObjectRect();
        MoveWindow(hostWindow_, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
    }
    Invalidate();
}

ZRRect ZRActiveX::GetObjectRect() const {
    ZRRect r = pos_;
    if (enable3DBorder_ && r.right - r.left > 4 && r.bottom - r.top > 4) {
        r.left += 2;
        r.top += 2;
        r.right -= 2;
        r.bottom -= 2;
    }
    return r;
}

bool ZRActiveX::DoCreateControl() {
    ReleaseControl();
    created_ = true;
    // The web browser is the one class that can be created; a module named
    // by the layout is never loaded.
    if (clsid_ != kWebBrowserClsid) return false;
    if (!manager_ || !manager_->GetPaintWindow()) {
        // The view needs the window: a control not yet in one (attributes
        // applied by the layout builder) is created at its first layout.
        created_ = false;
        return false;
    }
    auto* site = new ZRActiveXWnd(this);
    const ZRRect r = GetObjectRect();
    const std::uint32_t style =
        WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (IsVisible() ? WS_VISIBLE : 0);
    HWindow wnd = site->Create(manager_->GetPaintWindow(), L"UIActiveX", style, 0, r.left, r.top,
                               r.right - r.left, r.bottom - r.top);
    if (!wnd) {
        delete site;
        return false;
    }
    std::unique_ptr<WebView> view = WebView::Create(wnd, GetWebViewOptions());
    if (!view) {
        DestroyWindow(wnd);
        delete site;
        return false;
    }
    site_ = site;
    hostWindow_ = wnd;
    webView_ = std::move(view);
    SetNativeWindow(wnd);
    InvalidateRect(manager_->GetPaintWindow(), &pos_, true);
    return true;
}

void ZRActiveX::ReleaseControl() {
    const HWindow wnd = hostWindow_;
    hostWindow_ = nullptr;
    // The view lets go of its widget first; the window then destroys it.
    webView_.reset();
    if (wnd) {
        SetNativeWindow(nullptr);
        if (IsWindow(wnd)) DestroyWindow(wnd);
    }
    delete site_;
    site_ = nullptr;
}

void ZRActiveX::SetPos(const ZRRect& pos) {
    ZRControl::SetPos(pos);
    // Creation happens at the first layout at the latest.
    if (!created_) DoCreateControl();
    if (!hostWindow_) return;
    const ZRRect r = GetObjectRect();
    MoveWindow(hostWindow_, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
}

void ZRActiveX::SetVisible(bool visible) {
    ZRControl::SetVisible(visible);
    if (hostWindow_) ShowWindow(hostWindow_, IsVisible() ? SW_SHOW : SW_HIDE);
}

void ZRActiveX::SetInternVisible(bool visible) {
    ZRControl::SetInternVisible(visible);
    if (hostWindow_) ShowWindow(hostWindow_, IsVisible() ? SW_SHOW : SW_HIDE);
}

void ZRActiveX::DoPaint(DeviceContext& dc, const ZRRect& update) {
    if (IntersectRects(update, pos_).IsEmpty()) return;
    if (webView_ && enable3DBorder_ && GetObjectRect() != pos_) {
        // A sunken edge of two lines around the view.
        const ZRRect& r = pos_;
        const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
        dc.DrawLine({l, t}, {rr, t}, 1, 0xFFA0A0A0u);
        dc.DrawLine({l, t}, {l, b}, 1, 0xFFA0A0A0u);
        dc.DrawLine({l, b}, {rr + 1, b}, 1, 0xFFFFFFFFu);
        dc.DrawLine({rr, t}, {rr, b}, 1, 0xFFFFFFFFu);
        dc.DrawLine({l + 1, t + 1}, {rr - 1, t + 1}, 1, 0xFF696969u);
        dc.DrawLine({l + 1, t + 1}, {l + 1, b - 1}, 1, 0xFF696969u);
        dc.DrawLine({l + 1, b - 1}, {rr, b - 1}, 1, 0xFFE3E3E3u);
        dc.DrawLine({rr - 1, t + 1}, {rr - 1, b - 1}, 1, 0xFFE3E3E3u);
    }
    if (firstPaint_) {
        firstPaint_ = false;
        if (manager_) manager_->SendNotifyEvent(this, UINOTIFY_SHOWACTIVEX, 0, 0);
    }
}

void ZRActiveX::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"clsid") {
        CreateControl(value);
    } else if (name == L"modulename") {
        moduleName_ = value;
    } else if (name == L"delaycreate") {
        SetDelayCreate(IsTrueText(value));
    } else if (name == L"enable3dborder") {
        enable3DBorder_ = IsTrueText(value);
        ApplyHostSettings();
    } else if (name == L"enablescrollbar") {
        enableScrollBar_ = IsTrueText(value);
        ApplyHostSettings();
    } else if (name == L"enablecontextmenu") {
        enableContextMenu_ = IsTrueText(value);
        ApplyHostSettings();
    } else if (name == L"ownengine") {
        ownEngine_ = IsTrueText(value);  // a view made from now on
    } else if (name == L"windowless") {
        windowless_ = IsTrueText(value);
    } else if (name == L"enablejsmsgbox") {
        enableJsMsgBox_ = IsTrueText(value);
    } else if (name == L"enablef5") {
        enableF5_ = IsTrueText(value);
    } else {
        ZRControl::SetAttribute(name, value);
    }
}

void ZRActiveX::TranslateAccelerator(const Msg& msg) {
    if (msg.message != WM_KEYDOWN || static_cast<int>(LoWord(msg.wParam)) != kVkF5) return;
    if (enableF5_ && webView_) webView_->Reload();
}

}  // namespace Korvane
