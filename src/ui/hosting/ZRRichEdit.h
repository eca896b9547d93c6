// The framework's multi-line text box. It has no native window: it hosts
// windowless text services through ZRTxtWinHost, feeds them the window
// messages that concern it through the paint manager's message filters and
// lets them draw into the window's surface. The text services are our own
// (platform/gui/TextServices.h: plain text, one format for the whole text,
// a caret they draw themselves); they run the same on the offscreen and the
// GTK window systems, take typed text - input-method commits included - as
// WM_CHAR, and scroll through the container's own scroll bars.
//
// Notifications: 14 Return pressed (with "wantreturn" false), 17 Ctrl+Return
// pressed (with "wantctrlreturn" false), 18 text changed (with
// "event_change"), 19 the character limit was reached.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/TextServices.h"
#include "ui/core/ZRContainer.h"
#include "ui/core/ZRUIEvents.h"

namespace Korvane {

class ZRRichEdit;

// Result codes of ZRRichEdit::TxSendMessage.
inline constexpr long kTxOk = 0;
inline constexpr long kTxFalse = 1;

// Creation settings of a host.
struct ZRTxtHostCreate {
    std::uint32_t style = platform::ES_MULTILINE;
    std::wstring text;
};

// The text-services host of one rich edit: it answers the services'
// questions from the control's settings and carries out their requests on
// the control, its scroll bars and its window. Reference counted: deleted
// when the count reaches 0.
class ZRTxtWinHost final : public platform::ITextHost {
public:
    // Null when the services cannot be made or refuse the text.
    static ZRTxtWinHost* Create(ZRRichEdit* owner, const ZRTxtHostCreate* create);

    int AddRef() { return ++refCount_; }
    int Release();

    platform::TextServices* GetTextServices() const { return textServices_.get(); }
    void SetClientRect(const ZRRect& rect);
    ZRRect GetClientRect() const { return clientRect_; }
    std::uint32_t GetStyle() const { return style_; }
    void SetStyle(std::uint32_t style) { style_ = style; }
    void SetRich(bool rich) { rich_ = rich; }
    bool IsRich() const { return rich_; }
    bool IsWordWrap() const { return wordWrap_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    void SetInplaceActive(bool active) { inplaceActive_ = active; }
    bool IsInplaceActive() const { return inplaceActive_; }
    bool IsCaptured() const { return captured_; }
    void SetMaxLength(int length) { maxLength_ = length; }
    int GetMaxLength() const { return maxLength_; }
    void SetTextColor(std::uint32_t argb) { charFormat_.color = argb; }
    std::uint32_t GetTextColor() const { return charFormat_.color; }
    int GetAlignment() const { return paraFormat_.alignment; }
    bool IsCaretShown() const { return caretShown_; }
    ZRPoint GetCaretPos() const { return caretPos_; }

    // platform::ITextHost
    void TxShowScrollBar(int bar, bool show) override;
    void TxEnableScrollBar(int bar, int arrows) override;
    void TxSetScrollRange(int bar, int minPos, int maxPos, bool redraw) override;
    void TxSetScrollPos(int bar, int pos, bool redraw) override;
    void TxInvalidateRect(const platform::Rect* rect) override;
    void TxViewChange(bool update) override;
    bool TxCreateCaret(int width, int height) override;
    bool TxShowCaret(bool show) override;
    bool TxSetCaretPos(int x, int y) override;
    bool TxSetTimer(unsigned id, unsigned ms) override;
    void TxKillTimer(unsigned id) override;
    void TxSetCapture(bool capture) override;
    void TxSetFocus() override;
    void TxSetCursor(platform::HCursor cursor) override;
    platform::Rect TxGetClientRect() override { return clientRect_; }
    const platform::TextCharFormat& TxGetCharFormat() override { return charFormat_; }
    const platform::TextParaFormat& TxGetParaFormat() override { return paraFormat_; }
    bool TxGetBackTransparent() override { return transparent_; }
    int TxGetMaxLength() override { return maxLength_; }
    std::uint32_t TxGetScrollBars() override;
    wchar_t TxGetPasswordChar() override { return passwordChar_; }
    std::uint32_t TxGetPropertyBits(std::uint32_t mask) override;
    void TxNotify(std::uint32_t code, void* data) override;

private:
    explicit ZRTxtWinHost(ZRRichEdit* owner);
    ~ZRTxtWinHost();
    bool Init(const ZRTxtHostCreate* create);

    ZRRichEdit* owner_;
    int refCount_ = 1;
    std::unique_ptr<platform::TextServices> textServices_;
    std::uint32_t style_ = platform::ES_MULTILINE;
    bool wordWrap_ = false;
    bool rich_ = false;
    bool inplaceActive_ = false;
    bool transparent_ = false;
    bool captured_ = false;
    int maxLength_ = 0x7FFF;
    ZRRect clientRect_;
    platform::TextCharFormat charFormat_;
    platform::TextParaFormat paraFormat_;
    wchar_t passwordChar_ = 0;
    bool caretShown_ = false;
    ZRPoint caretPos_;
    ZRSize caretSize_;
};

class ZRRichEdit : public ZRContainer, public IMessageFilterUI, public ITabKeyTarget {
public:
    ZRRichEdit();
    ~ZRRichEdit() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    ZRControl* FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) override;
    void OnMouseEnter(ZREventMsg& event) override;
    void OnMouseLeave(ZREventMsg& event) override;
    void OnMouseMove(ZREventMsg& event) override;
    void OnSetFocus(ZREventMsg& event) override;
    void OnKillFocus(ZREventMsg& event) override;
    void OnSetCursor(ZREventMsg& event) override;
    void OnTimer(ZREventMsg& event) override;
    void OnLButtonDown(ZREventMsg& event) override;
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override;
    void PaintStatusImage(platform::DeviceContext& dc) override;
    void PaintText(platform::DeviceContext& dc) override;
    void SetPos(const ZRRect& pos) override;
    void SetEnabled(bool enabled) override;
    void Init() override;
    std::wstring GetText() const override;
    void SetText(const std::wstring& text) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetTextColor(std::uint32_t color) override;
    void SetScrollPos(ZRSize pos) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void HomeUp() override;
    void EndDown() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void HomeLeft() override;
    void EndRight() override;

    // Every message given to the text services passes here: Return and
    // Ctrl+Return become notifications 14 and 17 when they are not wanted.
    virtual long TxSendMessage(std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam, platform::LResult* result);
    virtual bool OnTxViewChanged();
    virtual void OnTxNotify(std::uint32_t code, void* data);

    // IMessageFilterUI
    platform::LResult MessageHandler(std::uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam, bool& handled) override;
    // ITabKeyTarget
    bool WantsTab() const override { return wantTab_; }

    void SetRich(bool rich);
    bool IsRich() const { return rich_; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return password_; }
    void SetLimitText(int limit);
    int GetLimitText() const { return limitText_; }
    void SetEventChange(bool on);
    bool IsWantTab() const { return wantTab_; }
    bool IsWantReturn() const { return wantReturn_; }
    bool IsWantCtrlReturn() const { return wantCtrlReturn_; }
    std::uint32_t GetTextHostStyle() const { return textHostStyle_; }
    ZRTxtWinHost* GetHost() const { return host_; }
    bool IsVScrollBarFixing() const { return vScrollBarFixing_; }

private:
    void SendEditNotify(int type);
    void SendScroll(std::uint32_t message, int code);
    void ApplyEventMask();

    std::wstring reportedText_;
    bool eventChange_ = false;
    bool textColorDirty_ = true;
    ZRTxtWinHost* host_ = nullptr;
    bool vScrollBarFixing_ = false;
    bool wantTab_ = true;
    bool wantReturn_ = true;
    bool wantCtrlReturn_ = true;
    bool rich_ = true;
    bool readOnly_ = false;
    bool password_ = false;
    int limitText_ = 0x7FFF;
    std::uint32_t textHostStyle_ = platform::ES_MULTILINE;
    bool filterAdded_ = false;
};

}  // namespace Korvane
