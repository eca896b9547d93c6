#include "ui/hosting/ZRRichEdit.h"

#include <algorithm>
#include <vector>

#include "platform/gui/Render.h"
#include "platform/gui/Window.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

using namespace platform;

namespace {

// The edit style bits the text services read as scroll-bar settings.
constexpr std::uint32_t kScrollBarStyles =
    WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

// Help requests (F1) are passed on but left to the window.
constexpr std::uint32_t kWmHelp = 0x0053;

bool IsKeyMessage(std::uint32_t m) {
    return m >= WM_KEYDOWN && m <= 0x0108;
}
bool IsMouseMessage(std::uint32_t m) {
    return m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL + 3;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZRTxtWinHost
// ---------------------------------------------------------------------------

ZRTxtWinHost::ZRTxtWinHost(ZRRichEdit* owner) : owner_(owner) {}

ZRTxtWinHost::~ZRTxtWinHost() {
    if (textServices_) textServices_->OnTxInPlaceDeactivate();
    textServices_.reset();
}

ZRTxtWinHost* ZRTxtWinHost::Create(ZRRichEdit* owner, const ZRTxtHostCreate* create) {
    auto* host = new ZRTxtWinHost(owner);
    if (!host->Init(create)) {
        host->Release();
        return nullptr;
    }
    return host;
}

int ZRTxtWinHost::Release() {
    const int count = --refCount_;
    if (count == 0) delete this;
    return count;
}

bool ZRTxtWinHost::Init(const ZRTxtHostCreate* create) {
    // The character format from the control's font and text colour.
    ZRPaintManager* manager = owner_->GetManager();
    FontDesc font = GetDefaultGuiFontDesc();
    if (manager) {
        if (ZRFontInfo* info = manager->GetFont(owner_->GetFontKey(0))) {
            if (info->font) font = info->font->Desc();
            font.face = info->face.empty() ? font.face : info->face;
            if (info->size > 0) font.height = info->size;
            font.bold = info->bold;
            font.weight = info->bold ? 700 : 0;
            font.italic = info->italic;
            font.underline = info->underline;
        }
    }
    charFormat_.font = font;
    charFormat_.color = owner_->GetTextColor();
    paraFormat_ = TextParaFormat{};

    style_ = ES_MULTILINE;
    rich_ = owner_->IsRich();
    maxLength_ = owner_->GetLimitText();
    if (create) {
        style_ = create->style;
        wordWrap_ = !(style_ & (ES_AUTOHSCROLL | WS_HSCROLL));
        if (style_ & ES_CENTER) {
            paraFormat_.alignment = PFA_CENTER;
        } else if (style_ & ES_RIGHT) {
            paraFormat_.alignment = PFA_RIGHT;
        }
    }
    inplaceActive_ = true;
    textServices_ = TextServices::Create(this);
    if (!textServices_) return false;
    if (create && !create->text.empty() && !textServices_->TxSetText(create->text)) return false;
    return true;
}

void ZRTxtWinHost::SetClientRect(const ZRRect& rect) {
    clientRect_ = rect;
    if (textServices_) {
        textServices_->OnTxPropertyBitsChange(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
    }
}

void ZRTxtWinHost::TxShowScrollBar(int bar, bool show) {
    ZRScrollbar* v = owner_->GetVerticalScrollBar();
    ZRScrollbar* h = owner_->GetHorizontalScrollBar();
    if ((bar == SB_VERT || bar == SB_BOTH) && v) v->SetVisible(show);
    if ((bar == SB_HORZ || bar == SB_BOTH) && h) h->SetVisible(show);
}

void ZRTxtWinHost::TxEnableScrollBar(int bar, int arrows) {
    const bool shown = arrows != ESB_DISABLE_BOTH;
    if (bar == SB_VERT) {
        owner_->EnableScrollBar(true, owner_->GetHorizontalScrollBar() != nullptr);
        owner_->GetVerticalScrollBar()->SetVisible(shown);
    } else if (bar == SB_HORZ) {
        owner_->EnableScrollBar(owner_->GetVerticalScrollBar() != nullptr, true);
        owner_->GetHorizontalScrollBar()->SetVisible(shown);
    } else if (bar == SB_BOTH) {
        owner_->EnableScrollBar(true, true);
        owner_->GetVerticalScrollBar()->SetVisible(shown);
        owner_->GetHorizontalScrollBar()->SetVisible(shown);
    }
}

void ZRTxtWinHost::TxSetScrollRange(int bar, int minPos, int maxPos, bool) {
    if (bar == SB_VERT) {
        if (ZRScrollbar* v = owner_->GetVerticalScrollBar()) {
            const int range = maxPos - minPos - clientRect_.Height();
            if (range <= 0) {
                v->SetVisible(false);
            } else {
                v->SetVisible(true);
                v->SetScrollRange(range);
            }
        }
    } else if (bar == SB_HORZ) {
        if (ZRScrollbar* h = owner_->GetHorizontalScrollBar()) {
            const int range = maxPos - minPos - clientRect_.Width();
            if (range <= 0) {
                h->SetVisible(false);
            } else {
                h->SetVisible(true);
                h->SetScrollRange(range);
            }
        }
    }
}

void ZRTxtWinHost::TxSetScrollPos(int bar, int pos, bool) {
    ZRScrollbar* b =
        bar == SB_VERT ? owner_->GetVerticalScrollBar() : owner_->GetHorizontalScrollBar();
    if (b) b->SetScrollPos(pos);
}

void ZRTxtWinHost::TxInvalidateRect(const Rect* rect) {
    ZRPaintManager* manager = owner_->GetManager();
    if (!manager || !manager->GetPaintWindow()) return;
    if (manager->IsLayered()) {
        manager->Invalidate();
        return;
    }
    const Rect r = rect ? *rect : clientRect_;
    if (!r.IsEmpty()) InvalidateRect(manager->GetPaintWindow(), &r, false);
}

void ZRTxtWinHost::TxViewChange(bool) {
    if (owner_->OnTxViewChanged()) owner_->Invalidate();
}

bool ZRTxtWinHost::TxCreateCaret(int width, int height) {
    caretSize_ = {width, height};
    return true;
}

bool ZRTxtWinHost::TxShowCaret(bool show) {
    caretShown_ = show;
    return true;
}

bool ZRTxtWinHost::TxSetCaretPos(int x, int y) {
    caretPos_ = {x, y};
    return true;
}

bool ZRTxtWinHost::TxSetTimer(unsigned id, unsigned ms) {
    ZRPaintManager* manager = owner_->GetManager();
    return manager && manager->SetTimer(owner_, static_cast<int>(id), ms);
}

void ZRTxtWinHost::TxKillTimer(unsigned id) {
    if (ZRPaintManager* manager = owner_->GetManager()) {
        manager->KillTimer(owner_, static_cast<int>(id));
    }
}

void ZRTxtWinHost::TxSetCapture(bool capture) {
    if (ZRPaintManager* manager = owner_->GetManager()) {
        if (capture) {
            manager->SetCapture();
        } else {
            manager->ReleaseCapture();
        }
    }
    captured_ = capture;
}

void ZRTxtWinHost::TxSetFocus() {
    owner_->SetFocus();
}

void ZRTxtWinHost::TxSetCursor(HCursor cursor) {
    SetCursor(cursor);
}

std::uint32_t ZRTxtWinHost::TxGetScrollBars() {
    return style_ & kScrollBarStyles;
}

std::uint32_t ZRTxtWinHost::TxGetPropertyBits(std::uint32_t mask) {
    std::uint32_t bits = 0;
    if (rich_) bits |= TXTBIT_RICHTEXT;
    if (style_ & ES_MULTILINE) bits |= TXTBIT_MULTILINE;
    if (style_ & ES_READONLY) bits |= TXTBIT_READONLY;
    if (style_ & ES_PASSWORD) bits |= TXTBIT_USEPASSWORD;
    if (!(style_ & ES_NOHIDESEL)) bits |= TXTBIT_HIDESELECTION;
    if (wordWrap_) bits |= TXTBIT_WORDWRAP;
    return bits & mask;
}

void ZRTxtWinHost::TxNotify(std::uint32_t code, void* data) {
    owner_->OnTxNotify(code, data);
}

// ---------------------------------------------------------------------------
// ZRRichEdit
// ---------------------------------------------------------------------------

ZRRichEdit::ZRRichEdit() {
    SetFlag(UIFLAG_SETCURSOR, true);
    SetFlag(UIFLAG_TABSTOP, true);
}

ZRRichEdit::~ZRRichEdit() {
    if (host_) {
        if (host_->IsCaptured() && manager_) manager_->ReleaseCapture();
        if (manager_) manager_->KillTimer(this, static_cast<int>(kCaretTimerId));
        ZRTxtWinHost* host = host_;
        host_ = nullptr;
        host->Release();
    }
    if (manager_ && filterAdded_) manager_->RemoveMessageFilter(this);
}

int ZRRichEdit::GetClass() const {
    return UICLASS_RICHEDIT;
}

void* ZRRichEdit::GetInterface(int id) {
    if (id == UICLASS_RICHEDIT || id == UICLASS_CONTAINER || id == UICLASS_CONTROL) return this;
    return nullptr;
}

ZRControl* ZRRichEdit::FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) {
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) {
        // A disabled rich edit is still found itself.
        if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
        if ((flags & UIFIND_HITTEST) && !pos_.Contains(*static_cast<ZRPoint*>(data))) {
            return nullptr;
        }
        return proc(this, data);
    }
    return ZRContainer::FindControl(proc, data, flags);
}

void ZRRichEdit::Init() {
    if (!host_) {
        ZRTxtHostCreate create;
        create.style = textHostStyle_;
        create.text = text_;
        host_ = ZRTxtWinHost::Create(this, &create);
        if (host_) {
            TextServices* ts = host_->GetTextServices();
            host_->SetTransparent(true);
            ts->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
            LResult ignored = 0;
            ts->TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &ignored);
            if (eventChange_) ApplyEventMask();
            host_->SetInplaceActive(true);
            if (!ts->OnTxInPlaceActivate()) host_->SetInplaceActive(false);
            reportedText_ = ts->TxGetText();
        }
    }
    if (manager_ && !filterAdded_) filterAdded_ = manager_->AddMessageFilter(this);
    ZRContainer::Init();
}

void ZRRichEdit::ApplyEventMask() {
    if (!host_) return;
    TextServices* ts = host_->GetTextServices();
    LResult mask = 0;
    ts->TxSendMessage(EM_GETEVENTMASK, 0, 0, &mask);
    LResult ignored = 0;
    const LResult next =
        eventChange_ ? (mask | ENM_CHANGE) : (mask & ~static_cast<LResult>(ENM_CHANGE));
    ts->TxSendMessage(EM_SETEVENTMASK, 0, next, &ignored);
}

std::wstring ZRRichEdit::GetText() const {
    if (!host_) return text_;
    return host_->GetTextServices()->TxGetText();
}

void ZRRichEdit::SetText(const std::wstring& text) {
    text_ = text;
    if (!host_) return;
    TextRange all{0, -1};
    LResult ignored = 0;
    TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LParam>(&all), &ignored);
    TxSendMessage(EM_REPLACESEL, 0, reinterpret_cast<LParam>(text.c_str()), &ignored);
}

void ZRRichEdit::SetRich(bool rich) {
    rich_ = rich;
    if (host_) {
        host_->SetRich(rich);
        host_->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_RICHTEXT,
                                                         rich ? TXTBIT_RICHTEXT : 0);
    }
}

void ZRRichEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (readOnly) {
        textHostStyle_ |= ES_READONLY;
    } else {
        textHostStyle_ &= ~ES_READONLY;
    }
    if (host_) {
        std::uint32_t style = host_->GetStyle();
        host_->SetStyle(readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY));
        host_->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_READONLY,
                                                         readOnly ? TXTBIT_READONLY : 0);
    }
}

void ZRRichEdit::SetPasswordMode(bool password) {
    password_ = password;
    if (password) {
        textHostStyle_ |= ES_PASSWORD;
    } else {
        textHostStyle_ &= ~ES_PASSWORD;
    }
    if (host_) {
        std::uint32_t style = host_->GetStyle();
        host_->SetStyle(password ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
        host_->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_USEPASSWORD,
                                                         password ? TXTBIT_USEPASSWORD : 0);
    }
}

void ZRRichEdit::SetLimitText(int limit) {
    limitText_ = limit;
    if (host_) {
        host_->SetMaxLength(limit <= 0 ? 0x7FFF : limit);
        host_->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE,
                                                         TXTBIT_MAXLENGTHCHANGE);
    }
}

void ZRRichEdit::SetEventChange(bool on) {
    eventChange_ = on;
    ApplyEventMask();
}

void ZRRichEdit::SetTextColor(std::uint32_t color) {
    ZRContainer::SetTextColor(color);
    if (host_) {
        host_->SetTextColor(color);
        host_->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE,
                                                         TXTBIT_CHARFORMATCHANGE);
    }
}

void ZRRichEdit::SetAttribute(const std::wstring& name, const std::wstring& value) {
    const bool isTrue = value == L"true";
    if (name == L"vscrollbar") {
        if (isTrue) textHostStyle_ |= WS_VSCROLL | ES_DISABLENOSCROLL;
        ZRContainer::SetAttribute(name, value);
    } else if (name == L"autovscroll") {
        if (isTrue) textHostStyle_ |= ES_AUTOVSCROLL;
        ZRContainer::SetAttribute(name, value);
    } else if (name == L"hscrollbar") {
        if (isTrue) textHostStyle_ |= WS_HSCROLL | ES_DISABLENOSCROLL;
        ZRContainer::SetAttribute(name, value);
    } else if (name == L"autohscroll") {
        if (isTrue) textHostStyle_ |= ES_AUTOHSCROLL;
    } else if (name == L"wanttab") {
        wantTab_ = isTrue;
    } else if (name == L"wantreturn") {
        wantReturn_ = isTrue;
    } else if (name == L"wantctrlreturn") {
        wantCtrlReturn_ = isTrue;
    } else if (name == L"rich") {
        SetRich(isTrue);
    } else if (name == L"readonly") {
        SetReadOnly(isTrue);
    } else if (name == L"password") {
        SetPasswordMode(isTrue);
    } else if (name == L"multiline") {
        if (value == L"false") textHostStyle_ &= ~ES_MULTILINE;
    } else if (name == L"limittext") {
        SetLimitText(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"align") {
        if (value.find(L"left") != std::wstring::npos) textHostStyle_ &= ~(ES_CENTER | ES_RIGHT);
        if (value.find(L"center") != std::wstring::npos) {
            textHostStyle_ |= ES_CENTER;
            textHostStyle_ &= ~ES_RIGHT;
        }
        if (value.find(L"right") != std::wstring::npos) {
            textHostStyle_ |= ES_RIGHT;
            textHostStyle_ &= ~ES_CENTER;
        }
    } else if (name == L"event_change") {
        SetEventChange(isTrue);
    } else {
        ZRContainer::SetAttribute(name, value);
    }
}

long ZRRichEdit::TxSendMessage(std::uint32_t message, WParam wParam, LParam lParam,
                               LResult* result) {
    if (!host_) return kTxFalse;
    if (message == WM_KEYDOWN && wParam == static_cast<WParam>(VK_RETURN)) {
        const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (ctrl && !wantCtrlReturn_) {
            SendEditNotify(UINOTIFY_CTRLRETURN);
            return kTxOk;
        }
        if (!wantReturn_) {
            SendEditNotify(UINOTIFY_RETURN);
            return kTxOk;
        }
    }
    return host_->GetTextServices()->TxSendMessage(message, wParam, lParam, result) ? kTxOk
                                                                                    : kTxFalse;
}

bool ZRRichEdit::OnTxViewChanged() {
    return true;
}

void ZRRichEdit::OnTxNotify(std::uint32_t code, void*) {
    if (code == EN_CHANGE) {
        const std::wstring text = GetText();
        if (text != reportedText_) {
            reportedText_ = text;
            SendEditNotify(UINOTIFY_TEXTCHANGED);
        }
    } else if (code == EN_MAXTEXT) {
        SendEditNotify(UINOTIFY_MAXTEXT);
    }
}

void ZRRichEdit::SendEditNotify(int type) {
    if (manager_) manager_->SendNotifyEvent(this, type, 0, 0);
}

LResult ZRRichEdit::MessageHandler(std::uint32_t message, WParam wParam, LParam lParam,
                                   bool& handled) {
    handled = false;
    if (!IsVisible() || !IsEnabled() || !manager_) return 0;
    if (message == WM_MOUSEWHEEL && !(LoWord(wParam) & MK_CONTROL)) return 0;

    bool wasHandled = true;
    const bool captured = host_ && host_->IsCaptured();
    if (IsMouseMessage(message) || message == WM_SETCURSOR) {
        if (!captured) {
            Point pt = PointFromLParam(lParam);
            if (message == WM_SETCURSOR) {
                // Its lParam is no point: the pointer's place now.
                GetCursorPos(&pt);
                ScreenToClient(manager_->GetPaintWindow(), &pt);
            } else if (message == WM_MOUSEWHEEL) {
                ScreenToClient(manager_->GetPaintWindow(), &pt);
            }
            switch (message) {
                case WM_LBUTTONDOWN:
                case WM_LBUTTONUP:
                case WM_LBUTTONDBLCLK:
                case WM_RBUTTONDOWN:
                case WM_RBUTTONUP:
                    if (manager_->FindControlAt(pt.x, pt.y) != this) return 0;
                    break;
                default:
                    break;
            }
            const ZRRect client = host_ ? host_->GetClientRect() : ZRRect{};
            if (!client.Contains(pt) || manager_->IsCaptured()) return 0;
        }
        if (message == WM_SETCURSOR || message == WM_MOUSEMOVE) {
            wasHandled = false;
        } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                   message == WM_RBUTTONDOWN) {
            ZREventMsg empty;
            OnLButtonDown(empty);
            SetFocus();
        }
    } else if (IsKeyMessage(message)) {
        if (!IsFocused()) return 0;
    } else if (message == WM_CONTEXTMENU) {
        Point pt = PointFromLParam(lParam);
        ScreenToClient(manager_->GetPaintWindow(), &pt);
        if (manager_->FindControlAt(pt.x, pt.y) != this) return 0;
    } else if (message == kWmHelp) {
        wasHandled = false;
    } else {
        return 0;
    }

    LResult result = 0;
    const long hr = TxSendMessage(message, wParam, lParam, &result);
    if (hr == kTxOk || IsKeyMessage(message) ||
        (IsMouseMessage(message) && host_ && host_->IsCaptured())) {
        handled = wasHandled;
    }
    return result;
}

void ZRRichEdit::SetPos(const ZRRect& pos) {
    ZRScrollbar* vbar = verticalScrollBar_;
    ZRScrollbar* hbar = horizontalScrollBar_;
    const bool vbarWasVisible = IsBarShown(vbar);
    ZRRect inner = BeginLayout(pos);
    if (host_) {
        const ZRRect padding = GetTextPadding(0);
        host_->SetClientRect({inner.left + padding.left, inner.top + padding.top,
                              inner.right - padding.right, inner.bottom - padding.bottom});
        if (vbar && ((vbarWasVisible && !vbar->IsVisible()) || vScrollBarFixing_)) {
            const int height =
                host_->GetTextServices()->TxGetNaturalHeight(inner.Width() + vbar->GetFixedWidth());
            if (height > inner.Height()) {
                vbar->SetVisible(true);
                vbar->SetScrollPos(0);
                vScrollBarFixing_ = true;
            } else if (vScrollBarFixing_) {
                vbar->SetVisible(false);
                vScrollBarFixing_ = false;
            }
        }
    }
    // Bars along the right and bottom edges.
    const ZRRect edge{pos_.left + inset_.left, pos_.top + inset_.top, pos_.right - inset_.right,
                      pos_.bottom - inset_.bottom};
    const bool vShown = IsBarShown(vbar), hShown = IsBarShown(hbar);
    if (vShown) {
        vbar->SetPos({edge.right - vbar->GetFixedWidth(), edge.top, edge.right,
                      edge.bottom - (hShown ? hbar->GetFixedHeight() : 0)});
    }
    if (hShown) {
        hbar->SetPos({edge.left, edge.bottom - hbar->GetFixedHeight(),
                      edge.right - (vShown ? vbar->GetFixedWidth() : 0), edge.bottom});
    }
    for (ZRControl* c : items_) {
        if (!c->IsVisible()) continue;
        if (IsFloating(c)) {
            SetFloatPos(c, pos_);
        } else {
            c->SetPos(inner);
        }
    }
}

void ZRRichEdit::DoPaint(DeviceContext& dc, const ZRRect& update) {
    if (!IsVisible()) return;
    const ZRRect visiblePart = IntersectRects(update, pos_);
    if (visiblePart.IsEmpty()) return;
    ZRRenderClip outerClip;
    GenerateClip(dc, visiblePart, outerClip);
    ZRControl::DoPaint(dc, update);
    const ZRRect inner = InnerRect();
    if (host_) {
        TextServices* ts = host_->GetTextServices();
        ts->TxDraw(dc, host_->GetClientRect(), visiblePart, true);
        if (vScrollBarFixing_ && verticalScrollBar_) {
            const int width = host_->GetClientRect().Width() + verticalScrollBar_->GetFixedWidth();
            if (ts->TxGetNaturalHeight(width) <= inner.Height()) NeedUpdate();
        }
    }
    const ZRRect paintArea = IntersectRects(update, inner);
    const std::vector<ZRControl*> items = items_;
    for (ZRControl* c : items) {
        if (GetItemIndex(c) < 0 || !c->IsVisible()) continue;
        if (IntersectRects(update, c->GetPos()).IsEmpty()) continue;
        if (IsFloating(c)) {
            c->DoPaint(dc, update);
        } else if (!paintArea.IsEmpty() && !IntersectRects(paintArea, c->GetPos()).IsEmpty()) {
            ZRRenderClip innerClip;
            GenerateClip(dc, paintArea, innerClip);
            c->DoPaint(dc, update);
            RestoreClip(innerClip);
        }
    }
    for (ZRScrollbar* bar : {verticalScrollBar_, horizontalScrollBar_}) {
        if (IsBarShown(bar) && !IntersectRects(update, bar->GetPos()).IsEmpty()) {
            bar->DoPaint(dc, update);
        }
    }
    RestoreClip(outerClip);
}

void ZRRichEdit::PaintText(DeviceContext&) {
    if (!textColorDirty_ || !host_) return;
    textColorDirty_ = false;
    std::uint32_t color = 0;
    if (!IsEnabled()) color = disabledTextColor_;
    if (!color && (state_ & UISTATE_SELECTED)) color = selectedTextColor_;
    if (!color && (state_ & UISTATE_PUSHED)) color = pushedTextColor_;
    if (!color && (state_ & UISTATE_HOT)) color = hotTextColor_;
    if (!color) color = textColor_;
    if (host_->GetTextColor() == color) return;
    host_->SetTextColor(color);
    host_->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE,
                                                     TXTBIT_CHARFORMATCHANGE);
}

void ZRRichEdit::PaintStatusImage(DeviceContext& dc) {
    // normal 0, hot 1, pushed 2, selected 3, focused 4, disabled 5
    std::vector<int> order;
    if (state_ & UISTATE_SELECTED) order.push_back(3);
    if (!IsEnabled() || readOnly_) order.push_back(5);
    if (state_ & UISTATE_PUSHED) order.push_back(2);
    if (state_ & UISTATE_HOT) order.push_back(1);
    if (state_ & UISTATE_FOCUSED) order.push_back(4);
    order.push_back(0);
    for (int which : order) {
        std::wstring& image = statusImages_[which];
        if (image.empty()) continue;
        if (DrawImage(dc, image)) return;
        image.clear();
    }
}

void ZRRichEdit::SetEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        if (!enabled_) state_ = 0;
        Invalidate();
    }
    textColorDirty_ = true;
}

void ZRRichEdit::OnSetFocus(ZREventMsg& event) {
    if (host_) {
        host_->SetInplaceActive(true);
        if (!host_->GetTextServices()->OnTxInPlaceActivate()) host_->SetInplaceActive(false);
        LResult ignored = 0;
        host_->GetTextServices()->TxSendMessage(WM_SETFOCUS, 0, 0, &ignored);
    }
    state_ |= UISTATE_SELECTED;
    textColorDirty_ = true;
    ZRContainer::OnSetFocus(event);
}

void ZRRichEdit::OnKillFocus(ZREventMsg& event) {
    if (host_) {
        host_->SetInplaceActive(true);
        if (!host_->GetTextServices()->OnTxInPlaceActivate()) host_->SetInplaceActive(false);
        LResult ignored = 0;
        host_->GetTextServices()->TxSendMessage(WM_KILLFOCUS, 0, 0, &ignored);
    }
    state_ &= ~UISTATE_SELECTED;
    textColorDirty_ = true;
    ZRContainer::OnKillFocus(event);
}

void ZRRichEdit::OnMouseEnter(ZREventMsg&) {
    if (!IsEnabled()) return;
    state_ |= UISTATE_HOT;
    if (!(state_ & UISTATE_SELECTED)) textColorDirty_ = true;
    Invalidate();
}

void ZRRichEdit::OnMouseLeave(ZREventMsg&) {
    if (!(state_ & UISTATE_HOT)) return;
    state_ &= ~UISTATE_HOT;
    if (!(state_ & UISTATE_SELECTED)) textColorDirty_ = true;
    Invalidate();
}

void ZRRichEdit::OnMouseMove(ZREventMsg&) {}

void ZRRichEdit::OnSetCursor(ZREventMsg& event) {
    if (host_ && host_->GetClientRect().Contains({event.x, event.y}) &&
        host_->GetTextServices()->OnTxSetCursor(event.x, event.y)) {
        return;
    }
    ZRContainer::OnSetCursor(event);
}

void ZRRichEdit::OnTimer(ZREventMsg& event) {
    if (host_) {
        LResult ignored = 0;
        host_->GetTextServices()->TxSendMessage(WM_TIMER, event.wParam, 0, &ignored);
    }
    ZRContainer::OnTimer(event);
}

void ZRRichEdit::OnLButtonDown(ZREventMsg&) {
    if (!IsEnabled()) return;
    state_ |= UISTATE_FOCUSED;
}

void ZRRichEdit::SendScroll(std::uint32_t message, int code) {
    LResult ignored = 0;
    TxSendMessage(message, static_cast<WParam>(code), 0, &ignored);
}

void ZRRichEdit::SetScrollPos(ZRSize pos) {
    const ZRSize before = GetScrollPos();
    ZRContainer::SetScrollPos(pos);
    const ZRSize after = GetScrollPos();
    LResult ignored = 0;
    if (after.cy != before.cy) {
        TxSendMessage(WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, after.cy & 0xFFFF), after.cy,
                      &ignored);
    }
    if (after.cx != before.cx) {
        TxSendMessage(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, after.cx & 0xFFFF), after.cx,
                      &ignored);
    }
}

void ZRRichEdit::LineUp() {
    SendScroll(WM_VSCROLL, SB_LINEUP);
}
void ZRRichEdit::LineDown() {
    SendScroll(WM_VSCROLL, SB_LINEDOWN);
}
void ZRRichEdit::PageUp() {
    SendScroll(WM_VSCROLL, SB_PAGEUP);
}
void ZRRichEdit::PageDown() {
    SendScroll(WM_VSCROLL, SB_PAGEDOWN);
}
void ZRRichEdit::HomeUp() {
    SendScroll(WM_VSCROLL, SB_TOP);
}
void ZRRichEdit::EndDown() {
    SendScroll(WM_VSCROLL, SB_BOTTOM);
}
void ZRRichEdit::LineLeft() {
    SendScroll(WM_HSCROLL, SB_LINELEFT);
}
void ZRRichEdit::LineRight() {
    SendScroll(WM_HSCROLL, SB_LINERIGHT);
}
void ZRRichEdit::PageLeft() {
    SendScroll(WM_HSCROLL, SB_PAGELEFT);
}
void ZRRichEdit::PageRight() {
    SendScroll(WM_HSCROLL, SB_PAGERIGHT);
}
void ZRRichEdit::HomeLeft() {
    SendScroll(WM_HSCROLL, SB_LEFT);
}
void ZRRichEdit::EndRight() {
    SendScroll(WM_HSCROLL, SB_RIGHT);
}

}  // namespace Korvane
