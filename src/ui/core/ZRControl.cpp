#include "ui/core/ZRControl.h"

#include <algorithm>

#include "platform/gui/Render.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageDraw.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

using platform::DeviceContext;

namespace {

// Fonts for a control that is not (yet) in a window: the default font.
class DefaultFontSource : public platform::IFontSource {
public:
    platform::FontPtr GetFontByName(const std::wstring&) override {
        if (!font_) font_ = platform::Font::Create(platform::GetDefaultGuiFontDesc());
        return font_;
    }

private:
    platform::FontPtr font_;
};

bool Inside(const ZRRect& r, int x, int y) {
    return r.Contains({x, y});
}

bool IsZero(const ZRRect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

bool Has(const std::wstring& value, const wchar_t* keyword) {
    return value.find(keyword) != std::wstring::npos;
}

ZRRect ReadRect(const std::wstring& v) {
    int n[4];
    ParseNumberList(v, n, 4);
    return {n[0], n[1], n[2], n[3]};
}

ZRSize ReadPair(const std::wstring& v) {
    int n[2];
    ParseNumberList(v, n, 2);
    return {n[0], n[1]};
}

std::uint32_t ReadColor(const std::wstring& v) {
    return ParseHexColor(v);
}

// Background colours also skip leading control characters and blanks.
std::uint32_t ReadBkColor(const std::wstring& v) {
    std::size_t i = 0;
    while (i < v.size() && v[i] >= 1 && v[i] <= 32) ++i;
    return ParseHexColor(v, i);
}

int ReadInt(const std::wstring& v) {
    return static_cast<int>(ParseDecimalPrefix(v));
}

}  // namespace

platform::IFontSource& FontsOf(ZRPaintManager* manager) {
    if (manager) return *manager;
    static DefaultFontSource fallback;
    return fallback;
}

ZRControl::ZRControl() {
    flags_.set(UIFLAG_FOCUSABLE);
}

ZRControl::~ZRControl() {
    if (manager_) manager_->ReapControl(this);
}

int ZRControl::GetX() const {
    return pos_.left;
}
int ZRControl::GetY() const {
    return pos_.top;
}
int ZRControl::GetWidth() const {
    return pos_.right - pos_.left;
}
int ZRControl::GetHeight() const {
    return pos_.bottom - pos_.top;
}

bool ZRControl::HasFlag(int bit) const {
    return flags_.test(static_cast<std::size_t>(bit));
}
void ZRControl::SetFlag(int bit, bool value) {
    flags_.set(static_cast<std::size_t>(bit), value);
}
bool ZRControl::HasNotify(int bit) const {
    return notify_.test(static_cast<std::size_t>(bit));
}
void ZRControl::SetNotify(int bit, bool value) {
    notify_.set(static_cast<std::size_t>(bit), value);
}
bool ZRControl::HasDispatch(int bit) const {
    return dispatch_.test(static_cast<std::size_t>(bit));
}
void ZRControl::SetDispatch(int bit, bool value) {
    dispatch_.set(static_cast<std::size_t>(bit), value);
}

int ZRControl::GetClass() const {
    return UICLASS_CONTROL;
}

void* ZRControl::GetInterface(int id) {
    return id == UICLASS_CONTROL ? this : nullptr;
}

ZRControl* ZRControl::FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    if (flags & UIFIND_HITTEST) {
        const ZRPoint* pt = static_cast<const ZRPoint*>(data);
        const ZRRect r{pos_.left + cut_.left, pos_.top + cut_.top, pos_.right - cut_.right,
                       pos_.bottom - cut_.bottom};
        if (!pt || !r.Contains(*pt)) return nullptr;
    }
    return proc(this, data);
}

void ZRControl::HandleEvent(ZREventMsg& e) {
    switch (e.code) {
        case UIEVENT_KEYDOWN:
            OnKeyDown(e);
            break;
        case UIEVENT_KEYUP:
            OnKeyUp(e);
            break;
        case UIEVENT_CHAR:
            OnChar(e);
            break;
        case UIEVENT_SYSKEY:
            OnSysKeyDown(e);
            break;
        case UIEVENT_MOUSEMOVE:
            OnMouseMove(e);
            break;
        case UIEVENT_MOUSELEAVE:
            OnMouseLeave(e);
            break;
        case UIEVENT_MOUSEENTER:
            OnMouseEnter(e);
            break;
        case UIEVENT_MOUSEHOVER:
            OnMouseHover(e);
            break;
        case UIEVENT_SCROLLWHEEL:
            OnMouseWheel(e);
            break;
        case UIEVENT_BUTTONDOWN:
            OnLButtonDown(e);
            break;
        case UIEVENT_BUTTONUP:
            OnLButtonUp(e);
            break;
        case UIEVENT_RBUTTONDOWN:
            OnRButtonDown(e);
            break;
        case UIEVENT_DBLCLICK:
            OnLButtonDblClk(e);
            break;
        case UIEVENT_CONTEXTMENU:
            OnContextMenu(e);
            break;
        case UIEVENT_KILLFOCUS:
            OnKillFocus(e);
            break;
        case UIEVENT_SETFOCUS:
            OnSetFocus(e);
            break;
        case UIEVENT_SETCURSOR:
            OnSetCursor(e);
            break;
        case UIEVENT_TIMER:
            OnTimer(e);
            break;
        default:
            break;
    }
}

void ZRControl::PassUp(ZREventMsg& e, int bit, void (ZRControl::*handler)(ZREventMsg&)) {
    if (!parent_ || !HasDispatch(bit)) return;
    if (!e.child) e.child = this;
    (parent_->*handler)(e);
}

void ZRControl::SendNotifyIf(int type, const ZREventMsg& e) {
    if (manager_ && HasNotify(type)) manager_->SendNotifyEvent(this, type, e.wParam, e.lParam);
}

bool ZRControl::IsLayered() const {
    return manager_ && manager_->IsLayered();
}

void ZRControl::OnMouseEnter(ZREventMsg& e) {
    if (!IsEnabled()) return;
    if (Inside(pos_, e.x, e.y) && !(state_ & UISTATE_HOT)) {
        state_ |= UISTATE_HOT;
        Invalidate();
    }
    if (HasFlag(UIFLAG_ENTERROLLTEXT) && manager_) {
        manager_->GetAnimationManager().StartRollText(this);
    }
    SendNotifyIf(UINOTIFY_MOUSEENTER, e);
    PassUp(e, UIEVENT_MOUSEENTER, &ZRControl::OnMouseEnter);
}

void ZRControl::OnMouseHover(ZREventMsg& e) {
    SendNotifyIf(UINOTIFY_MOUSEHOVER, e);
    PassUp(e, UIEVENT_MOUSEHOVER, &ZRControl::OnMouseHover);
}

void ZRControl::OnMouseLeave(ZREventMsg& e) {
    if (state_ & UISTATE_HOT) {
        state_ &= ~UISTATE_HOT;
        Invalidate();
    }
    if (HasFlag(UIFLAG_ENTERROLLTEXT) && manager_) {
        manager_->GetAnimationManager().Stop(this, UIANIM_ROLLTEXT);
    }
    SendNotifyIf(UINOTIFY_MOUSELEAVE, e);
    PassUp(e, UIEVENT_MOUSELEAVE, &ZRControl::OnMouseLeave);
}

void ZRControl::OnMouseMove(ZREventMsg& e) {
    if (!IsEnabled()) return;
    if (state_ & UISTATE_CAPTURED) {
        const bool inside = Inside(pos_, e.x, e.y);
        const bool pushed = (state_ & UISTATE_PUSHED) != 0;
        if (inside != pushed) {
            state_ ^= UISTATE_PUSHED;
            Invalidate();
        }
    }
    PassUp(e, UIEVENT_MOUSEMOVE, &ZRControl::OnMouseMove);
}

void ZRControl::OnMouseWheel(ZREventMsg& e) {
    if (!IsEnabled()) return;
    PassUp(e, UIEVENT_SCROLLWHEEL, &ZRControl::OnMouseWheel);
}

void ZRControl::OnSetFocus(ZREventMsg& e) {
    focused_ = true;
    Invalidate();
    SendNotifyIf(UINOTIFY_SETFOCUS, e);
    PassUp(e, UIEVENT_SETFOCUS, &ZRControl::OnSetFocus);
}

void ZRControl::OnKillFocus(ZREventMsg& e) {
    focused_ = false;
    Invalidate();
    SendNotifyIf(UINOTIFY_KILLFOCUS, e);
    PassUp(e, UIEVENT_KILLFOCUS, &ZRControl::OnKillFocus);
}

void ZRControl::OnSetCursor(ZREventMsg& e) {
    platform::SetCursor(platform::LoadStandardCursor(platform::IDC_ARROW));
    PassUp(e, UIEVENT_SETCURSOR, &ZRControl::OnSetCursor);
}

void ZRControl::OnTimer(ZREventMsg& e) {
    PassUp(e, UIEVENT_TIMER, &ZRControl::OnTimer);
}

void ZRControl::OnContextMenu(ZREventMsg& e) {
    if (Inside(pos_, e.x, e.y) && IsEnabled() && manager_ && HasNotify(UINOTIFY_CONTEXTMENU)) {
        manager_->SendNotifyEvent(this, UINOTIFY_CONTEXTMENU, e.wParam, e.lParam);
    }
    PassUp(e, UIEVENT_CONTEXTMENU, &ZRControl::OnContextMenu);
}

void ZRControl::OnRButtonDown(ZREventMsg& e) {
    SendNotifyIf(UINOTIFY_RBUTTONDOWN, e);
    PassUp(e, UIEVENT_RBUTTONDOWN, &ZRControl::OnRButtonDown);
}

void ZRControl::OnLButtonDown(ZREventMsg& e) {
    if (!IsEnabled()) return;
    if (Inside(pos_, e.x, e.y)) {
        state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
    }
    SendNotifyIf(UINOTIFY_LBUTTONDOWN, e);
    PassUp(e, UIEVENT_BUTTONDOWN, &ZRControl::OnLButtonDown);
}

void ZRControl::OnLButtonUp(ZREventMsg& e) {
    if (!IsEnabled()) return;
    if (state_ & UISTATE_CAPTURED) {
        state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (Inside(pos_, e.x, e.y) && !e.child) Activate(e);
    }
    SendNotifyIf(UINOTIFY_LBUTTONUP, e);
    PassUp(e, UIEVENT_BUTTONUP, &ZRControl::OnLButtonUp);
}

void ZRControl::OnLButtonDblClk(ZREventMsg& e) {
    if (!IsEnabled()) return;
    PassUp(e, UIEVENT_DBLCLICK, &ZRControl::OnLButtonDblClk);
}

void ZRControl::OnKeyDown(ZREventMsg& e) {
    if (!IsEnabled()) return;
    if ((e.character == platform::VK_SPACE || e.character == platform::VK_RETURN) && spaceReturn_) {
        Activate(e);
    }
    PassUp(e, UIEVENT_KEYDOWN, &ZRControl::OnKeyDown);
}

void ZRControl::OnKeyUp(ZREventMsg& e) {
    if (!IsEnabled()) return;
    PassUp(e, UIEVENT_KEYUP, &ZRControl::OnKeyUp);
}

void ZRControl::OnChar(ZREventMsg& e) {
    if (!IsEnabled()) return;
    PassUp(e, UIEVENT_CHAR, &ZRControl::OnChar);
}

void ZRControl::OnSysKeyDown(ZREventMsg& e) {
    if (!IsEnabled()) return;
    PassUp(e, UIEVENT_SYSKEY, &ZRControl::OnSysKeyDown);
}

bool ZRControl::Activate(ZREventMsg& e) {
    if (!IsVisible() || !IsEnabled()) return false;
    if (parent_ && HasDispatch(UIEVENT_ACTIVATE)) {
        if (!e.child) e.child = this;
        parent_->Activate(e);
    }
    if (manager_ && HasNotify(UINOTIFY_CLICK)) {
        manager_->SendNotifyEvent(this, UINOTIFY_CLICK, 0, 0);
    }
    return true;
}

bool ZRControl::DrawImage(DeviceContext& dc, const std::wstring& image,
                          const std::wstring& modify) {
    return DrawImageString(&dc, pos_, paintRect_, image, modify);
}

ZRRect ZRControl::GetPadding() const {
    return padding_;
}
void ZRControl::SetPadding(const ZRRect& padding) {
    padding_ = padding;
}

ZRSize ZRControl::EstimateSize(ZRSize) {
    return {fixedWidth_, fixedHeight_};
}

void ZRControl::DoPaint(DeviceContext& dc, const ZRRect& update) {
    if (!IsVisible()) return;
    paintRect_ = platform::IntersectRects(update, pos_);
    if (paintRect_.IsEmpty()) return;
    if (IsFocused()) {
        state_ |= UISTATE_FOCUSED;
    } else {
        state_ &= ~UISTATE_FOCUSED;
    }
    if (!IsEnabled()) {
        state_ |= UISTATE_DISABLED;
    } else {
        state_ &= ~UISTATE_DISABLED;
    }
    ZRClipGuard clip(dc, pos_, roundCorner_.cx, roundCorner_.cy);
    PaintBkColor(dc);
    PaintBkImage(dc);
    PaintStatusImage(dc);
    PaintText(dc);
    PaintBorder(dc);
}

void ZRControl::PaintBkColor(DeviceContext& dc) {
    std::uint32_t color = 0;
    if ((state_ & UISTATE_DISABLED) && stateBkColors_[5]) {
        color = stateBkColors_[5];
    } else if ((state_ & UISTATE_SELECTED) && stateBkColors_[3]) {
        color = stateBkColors_[3];
    } else if ((state_ & UISTATE_PUSHED) && stateBkColors_[2]) {
        color = stateBkColors_[2];
    } else if ((state_ & UISTATE_HOT) && stateBkColors_[1]) {
        color = stateBkColors_[1];
    } else if ((state_ & UISTATE_FOCUSED) && stateBkColors_[4]) {
        color = stateBkColors_[4];
    } else {
        color = bkColor_;
    }
    if (color) DrawColor(dc, pos_, color, IsLayered());
}

void ZRControl::PaintBkImage(DeviceContext& dc) {
    struct Candidate {
        std::uint32_t state;
        int index;
    };
    // disabled, pushed, hot, focused, then normal (state 0 = always).
    const Candidate order[] = {
        {UISTATE_DISABLED, 5}, {UISTATE_PUSHED, 2}, {UISTATE_HOT, 1}, {UISTATE_FOCUSED, 4}, {0, 0}};
    for (const Candidate& c : order) {
        if (c.state && !(state_ & c.state)) continue;
        std::wstring& image = bkImages_[c.index];
        if (image.empty()) continue;
        if (DrawImage(dc, image)) return;
        image.clear();
    }
}

void ZRControl::PaintStatusImage(DeviceContext& dc) {
    struct Candidate {
        std::uint32_t state;
        int index;
    };
    const Candidate order[] = {{UISTATE_DISABLED, 5},
                               {UISTATE_SELECTED, 3},
                               {UISTATE_PUSHED, 2},
                               {UISTATE_HOT, 1},
                               {UISTATE_FOCUSED, 4}};
    for (const Candidate& c : order) {
        if (!(state_ & c.state)) continue;
        std::wstring& image = statusImages_[c.index];
        if (image.empty()) continue;
        if (DrawImage(dc, image)) return;
        image.clear();
    }
    std::wstring& normal = statusImages_[0];
    if (normal.empty()) return;
    std::wstring copy = normal;
    const double rotate = ImageStringGetRotate(animationState_);
    if (rotate != 0.0) ImageStringSetRotate(copy, rotate);
    const ZRRect source = ImageStringGetSource(animationState_);
    if (!IsZero(source)) ImageStringSetSource(copy, source);
    if (!DrawImage(dc, copy)) normal.clear();
}

void ZRControl::PaintText(DeviceContext& dc) {
    if (text_.empty()) return;
    const bool disabled = state_ & UISTATE_DISABLED, selected = state_ & UISTATE_SELECTED,
               pushed = state_ & UISTATE_PUSHED, hot = state_ & UISTATE_HOT;
    ZRRect padding = textPadding_[0];
    if (disabled && !IsZero(textPadding_[4])) {
        padding = textPadding_[4];
    } else if (selected && !IsZero(textPadding_[3])) {
        padding = textPadding_[3];
    } else if (pushed && !IsZero(textPadding_[2])) {
        padding = textPadding_[2];
    } else if (hot && !IsZero(textPadding_[1])) {
        padding = textPadding_[1];
    }

    std::uint32_t color = textColor_;
    if (disabled && disabledTextColor_) {
        color = disabledTextColor_;
    } else if (selected && selectedTextColor_) {
        color = selectedTextColor_;
    } else if (pushed && pushedTextColor_) {
        color = pushedTextColor_;
    } else if (hot && hotTextColor_) {
        color = hotTextColor_;
    }

    const std::wstring* font = &fonts_[0];
    if (disabled && !fonts_[4].empty()) {
        font = &fonts_[4];
    } else if (selected && !fonts_[3].empty()) {
        font = &fonts_[3];
    } else if (pushed && !fonts_[2].empty()) {
        font = &fonts_[2];
    } else if (hot && !fonts_[1].empty()) {
        font = &fonts_[1];
    }

    ZRRect rc{pos_.left + padding.left, pos_.top + padding.top, pos_.right - padding.right,
              pos_.bottom - padding.bottom};
    platform::IFontSource& fonts = FontsOf(manager_);

    const int offset = ImageStringGetRollText(animationState_);
    if (HasFlag(UIFLAG_ENTERROLLTEXT) && offset != 0) {
        const ZRRect measured = platform::DrawTextMeasure(fonts, *font, nullptr, dc, text_);
        const int width = measured.Width();
        if (width > rc.Width()) {
            platform::ZRRenderClip clip;
            platform::GenerateClip(dc, rc, clip);
            for (int x = rc.left - offset; x < rc.right; x += width + 10) {
                if (x + width <= rc.left) continue;
                ZRRect piece{x, rc.top, rc.right, rc.bottom};
                platform::DrawUIText(dc, fonts, piece, text_, color, *font, textStyle_, rowHeight_,
                                     IsLayered());
            }
            platform::RestoreClip(clip);
            return;
        }
        if (manager_) manager_->GetAnimationManager().Stop(this, UIANIM_ROLLTEXT);
    }
    if (htmlText_) {
        platform::DrawHtmlText(dc, manager_, rc, text_, color, *font, textStyle_);
    } else {
        platform::DrawUIText(dc, fonts, rc, text_, color, *font, textStyle_, rowHeight_,
                             IsLayered());
    }
}

void ZRControl::PaintBorder(DeviceContext& dc) {
    if (borderColor_ == 0 || borderSize_ <= 0) return;
    if (roundCorner_.cx != 0) {
        platform::DrawRoundBorder(dc, pos_, borderSize_, roundCorner_.cx, roundCorner_.cy,
                                  borderColor_);
    } else {
        platform::DrawBorder(dc, pos_, borderSize_, borderColor_);
    }
}

ZRRect ZRControl::GetPos() const {
    return pos_;
}

void ZRControl::SetPos(const ZRRect& r) {
    pos_ = {r.left, r.top, std::max(r.right, r.left), std::max(r.bottom, r.top)};
    needsUpdate_ = false;
}

ZRRect ZRControl::GetCut() const {
    return cut_;
}
void ZRControl::SetCut(const ZRRect& cut) {
    cut_ = cut;
}

bool ZRControl::IsVisible() const {
    return visible_ && internVisible_;
}

void ZRControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    if (focused_) focused_ = false;
    NeedParentUpdate();
}

bool ZRControl::IsInternVisible() const {
    return internVisible_;
}
void ZRControl::SetInternVisible(bool visible) {
    internVisible_ = visible;
}
void ZRControl::SetParent(ZRControl* parent) {
    parent_ = parent;
}
ZRControl* ZRControl::GetParent() const {
    return parent_;
}

int ZRControl::GetFixedWidth() const {
    return fixedWidth_;
}
void ZRControl::SetFixedWidth(int width) {
    if (width >= 0) fixedWidth_ = width;
}
int ZRControl::GetFixedHeight() const {
    return fixedHeight_;
}
void ZRControl::SetFixedHeight(int height) {
    if (height >= 0) fixedHeight_ = height;
}
ZRSize ZRControl::GetFixedXY() const {
    return fixedXY_;
}
void ZRControl::SetFixedXY(ZRSize xy) {
    fixedXY_ = xy;
}

int ZRControl::GetMinWidth() const {
    return minWidth_;
}
void ZRControl::SetMinWidth(int v) {
    if (v >= 0 && v != minWidth_) minWidth_ = v;
}
int ZRControl::GetMaxWidth() const {
    return maxWidth_;
}
void ZRControl::SetMaxWidth(int v) {
    if (v >= 0 && v != maxWidth_) maxWidth_ = v;
}
int ZRControl::GetMinHeight() const {
    return minHeight_;
}
void ZRControl::SetMinHeight(int v) {
    if (v >= 0 && v != minHeight_) minHeight_ = v;
}
int ZRControl::GetMaxHeight() const {
    return maxHeight_;
}
void ZRControl::SetMaxHeight(int v) {
    if (v >= 0 && v != maxHeight_) maxHeight_ = v;
}

bool ZRControl::IsEnabled() const {
    return enabled_;
}

void ZRControl::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled_) state_ = 0;
    Invalidate();
}

ZRPaintManager* ZRControl::GetManager() const {
    return manager_;
}
void ZRControl::SetManager(ZRPaintManager* manager) {
    manager_ = manager;
}
void ZRControl::Init() {}

bool ZRControl::IsFloat() const {
    return isFloat_;
}
void ZRControl::SetFloat(bool v) {
    isFloat_ = v;
}
bool ZRControl::IsAbsFloat() const {
    return isAbsFloat_;
}
void ZRControl::SetAbsFloat(bool v) {
    isAbsFloat_ = v;
}
bool ZRControl::IsRelFloat() const {
    return isRelFloat_;
}
void ZRControl::SetRelFloat(bool v) {
    isRelFloat_ = v;
}

std::wstring ZRControl::GetToolTip() const {
    return toolTip_;
}
void ZRControl::SetToolTip(const std::wstring& text) {
    toolTip_ = text;
}
std::wstring ZRControl::GetText() const {
    return text_;
}

void ZRControl::SetText(const std::wstring& text) {
    if (text_ == text) return;
    text_ = text;
    Invalidate();
}

std::wstring ZRControl::GetName() const {
    return name_;
}
void ZRControl::SetName(const std::wstring& name) {
    if (name_ != name) name_ = name;
}
int ZRControl::GetId() const {
    return id_;
}
void ZRControl::SetId(int id) {
    id_ = id;
}

bool ZRControl::IsFocused() const {
    return focused_;
}

void ZRControl::SetFocus() {
    if (manager_) manager_->SetFocus(this, true);
}

std::wstring ZRControl::GetUserData() const {
    return userData_;
}
void ZRControl::SetUserData(const std::wstring& text) {
    userData_ = text;
}
int ZRControl::GetTag() const {
    return tag_;
}
void ZRControl::SetTag(int tag) {
    tag_ = tag;
}
wchar_t ZRControl::GetShortcut() const {
    return shortcut_;
}
void ZRControl::SetShortcut(wchar_t c) {
    shortcut_ = c;
}

void ZRControl::SetTextColor(std::uint32_t c) {
    textColor_ = c;
}
std::uint32_t ZRControl::GetTextColor() const {
    return textColor_;
}
void ZRControl::SetHotTextColor(std::uint32_t c) {
    hotTextColor_ = c;
}
std::uint32_t ZRControl::GetHotTextColor() const {
    return hotTextColor_;
}
void ZRControl::SetPushedTextColor(std::uint32_t c) {
    pushedTextColor_ = c;
}
std::uint32_t ZRControl::GetPushedTextColor() const {
    return pushedTextColor_;
}
void ZRControl::SetSelectedTextColor(std::uint32_t c) {
    selectedTextColor_ = c;
}
std::uint32_t ZRControl::GetSelectedTextColor() const {
    return selectedTextColor_;
}
void ZRControl::SetDisabledTextColor(std::uint32_t c) {
    disabledTextColor_ = c;
}
std::uint32_t ZRControl::GetDisabledTextColor() const {
    return disabledTextColor_;
}
void ZRControl::SetNativeWindow(platform::HWindow window) {
    nativeWindow_ = window;
}

const std::wstring& ZRControl::GetFontKey(int which) const {
    return fonts_[std::clamp(which, 0, 4)];
}

std::uint32_t ZRControl::GetStateBkColor(int which) const {
    which = std::clamp(which, 0, 5);
    return which == 0 ? bkColor_ : stateBkColors_[which];
}

const std::wstring& ZRControl::GetBkImage(int which) const {
    return bkImages_[std::clamp(which, 0, 5)];
}
const std::wstring& ZRControl::GetStatusImage(int which) const {
    return statusImages_[std::clamp(which, 0, 5)];
}
ZRRect ZRControl::GetTextPadding(int which) const {
    return textPadding_[std::clamp(which, 0, 4)];
}

void ZRControl::Invalidate() {
    ZRControl* c = this;
    while (c->parent_ && c->parent_->needsUpdate_) c = c->parent_;
    if (!c->IsVisible() || !c->manager_) return;
    ZRPaintManager* m = c->manager_;
    if (m->IsLayered()) {
        m->PaintLayeredWindow(m->GetLayeredAlpha());
    } else {
        m->Invalidate(c->pos_);
    }
}

void ZRControl::NeedUpdate() {
    needsUpdate_ = true;
    if (manager_) {
        manager_->SetUpdateNeeded();
        // Without a repaint the pending layout would wait for some other
        // reason to paint.
        Invalidate();
    }
}

void ZRControl::NeedParentUpdate() {
    if (parent_) {
        parent_->NeedUpdate();
    } else {
        NeedUpdate();
    }
}

void ZRControl::SetBkColor(std::uint32_t color) {
    if (bkColor_ == color) return;
    bkColor_ = color;
    Invalidate();
}

void ZRControl::NotifyAnimationFinished() {
    if (manager_) manager_->SendNotifyEvent(this, UINOTIFY_ANIMATIONFINISHED, 0, 0);
}

void ZRControl::SetAttribute(const std::wstring& name, const std::wstring& value) {
    const bool isTrue = value == L"true";
    if (name == L"align") {
        std::uint32_t& s = textStyle_;
        using namespace platform;
        if (Has(value, L"left")) s &= ~(DT_CENTER | DT_RIGHT);
        if (Has(value, L"vcen")) {
            s &= ~DT_BOTTOM;
            s |= DT_VCENTER;
        }
        if (Has(value, L"center")) {
            s &= ~DT_RIGHT;
            s |= DT_CENTER;
        }
        if (Has(value, L"right")) {
            s &= ~DT_CENTER;
            s |= DT_RIGHT;
        }
        if (Has(value, L"top")) s &= ~(DT_VCENTER | DT_BOTTOM);
        if (Has(value, L"bottom")) {
            s &= ~DT_VCENTER;
            s |= DT_BOTTOM;
        }
        if (Has(value, L"singleline")) {
            s &= ~DT_WORDBREAK;
            s |= DT_SINGLELINE;
        }
        if (Has(value, L"wordbreak")) {
            s &= ~DT_SINGLELINE;
            s |= DT_WORDBREAK;
        }
    } else if (name == L"endellipsis") {
        textStyle_ = isTrue ? (textStyle_ | platform::DT_END_ELLIPSIS)
                            : (textStyle_ & ~platform::DT_END_ELLIPSIS);
    } else if (name == L"pathellipsis") {
        textStyle_ = isTrue ? (textStyle_ | platform::DT_PATH_ELLIPSIS)
                            : (textStyle_ & ~platform::DT_PATH_ELLIPSIS);
    } else if (name == L"normaltextcolor") {
        SetTextColor(ReadColor(value));
    } else if (name == L"hottextcolor") {
        SetHotTextColor(ReadColor(value));
    } else if (name == L"pushedtextcolor") {
        SetPushedTextColor(ReadColor(value));
    } else if (name == L"selectedtextcolor") {
        SetSelectedTextColor(ReadColor(value));
    } else if (name == L"disabledtextcolor") {
        SetDisabledTextColor(ReadColor(value));
    } else if (name == L"normalfont") {
        fonts_[0] = value;
    } else if (name == L"hotfont") {
        fonts_[1] = value;
    } else if (name == L"pushedfont") {
        fonts_[2] = value;
    } else if (name == L"selectedfont") {
        fonts_[3] = value;
    } else if (name == L"disabledfont") {
        fonts_[4] = value;
    } else if (name == L"rowheight") {
        rowHeight_ = ReadInt(value);
    } else if (name == L"normaltextpadding") {
        textPadding_[0] = ReadRect(value);
    } else if (name == L"hottextpadding") {
        textPadding_[1] = ReadRect(value);
    } else if (name == L"pushedtextpadding") {
        textPadding_[2] = ReadRect(value);
    } else if (name == L"selectedtextpadding") {
        textPadding_[3] = ReadRect(value);
    } else if (name == L"disabledtextpadding") {
        textPadding_[4] = ReadRect(value);
    } else if (name == L"normalimage") {
        statusImages_[0] = value;
    } else if (name == L"hotimage") {
        statusImages_[1] = value;
    } else if (name == L"pushedimage") {
        statusImages_[2] = value;
    } else if (name == L"focusedimage") {
        statusImages_[4] = value;
    } else if (name == L"disabledimage") {
        statusImages_[5] = value;
    } else if (name == L"selectedimage") {
        statusImages_[3] = value;
    } else if (name == L"bknormalimage") {
        bkImages_[0] = value;
        Invalidate();
    } else if (name == L"bkhotimage") {
        bkImages_[1] = value;
    } else if (name == L"bkpushedimage") {
        bkImages_[2] = value;
    } else if (name == L"bkfocusedimage") {
        bkImages_[4] = value;
    } else if (name == L"bkdisabledimage") {
        bkImages_[5] = value;
    } else if (name == L"bkselectedimage") {
        bkImages_[3] = value;
    } else if (name == L"pos") {
        const ZRRect r = ReadRect(value);
        SetFixedXY({r.left, r.top});
        SetFixedWidth(r.right - r.left);
        SetFixedHeight(r.bottom - r.top);
    } else if (name == L"flags") {
        if (Has(value, L"setcursor")) SetFlag(UIFLAG_SETCURSOR, true);
        if (Has(value, L"enterrolltext")) SetFlag(UIFLAG_ENTERROLLTEXT, true);
        if (Has(value, L"tabstop")) SetFlag(UIFLAG_TABSTOP, true);
        if (Has(value, L"notfocus")) SetFlag(UIFLAG_FOCUSABLE, false);
    } else if (name == L"notify") {
        static const std::pair<const wchar_t*, int> kNotify[] = {
            {L"click", 2},        {L"mouseenter", 3},  {L"mousehover", 4},  {L"mouseleave", 5},
            {L"setfocus", 7},     {L"killfocus", 8},   {L"lbuttondown", 9}, {L"lbuttonup", 10},
            {L"rbuttondown", 11}, {L"contextmenu", 12}};
        for (const auto& [word, bit] : kNotify) {
            if (Has(value, word)) SetNotify(bit, true);
        }
    } else if (name == L"dispatch") {
        static const std::pair<const wchar_t*, int> kDispatch[] = {
            {L"keydown", 1},        {L"keyup", 2},        {L"char", 3},       {L"syskeydown", 4},
            {L"mousemove", 5},      {L"mouseleave", 6},   {L"mouseenter", 7}, {L"mousehover", 8},
            {L"mousewheel", 9},     {L"lbuttondown", 10}, {L"lbuttonup", 11}, {L"rbuttondown", 12},
            {L"lbuttondblclk", 13}, {L"contextmenu", 14}, {L"killfocus", 15}, {L"setfocus", 16},
            {L"setcursor", 17},     {L"timer", 18},       {L"activate", 19}};
        for (const auto& [word, bit] : kDispatch) {
            if (Has(value, word)) SetDispatch(bit, true);
        }
    } else if (name == L"format") {
        if (Has(value, L"vcen")) floatFormat_ |= UIFLOAT_VCENTER;
        if (Has(value, L"center")) floatFormat_ |= UIFLOAT_CENTER;
        if (Has(value, L"right")) floatFormat_ |= UIFLOAT_RIGHT;
        if (Has(value, L"top")) floatFormat_ |= UIFLOAT_TOP;
        if (Has(value, L"bottom")) floatFormat_ |= UIFLOAT_BOTTOM;
        if (Has(value, L"topmost")) floatFormat_ |= UIFLOAT_TOPMOST;
    } else if (name == L"padding") {
        SetPadding(ReadRect(value));
    } else if (name == L"cut") {
        SetCut(ReadRect(value));
    } else if (name == L"normalbkcolor") {
        SetBkColor(ReadBkColor(value));
    } else if (name == L"hotbkcolor") {
        stateBkColors_[1] = ReadBkColor(value);
    } else if (name == L"pushedbkcolor") {
        stateBkColors_[2] = ReadBkColor(value);
    } else if (name == L"selectedbkcolor") {
        stateBkColors_[3] = ReadBkColor(value);
    } else if (name == L"focusedbkcolor") {
        stateBkColors_[4] = ReadBkColor(value);
    } else if (name == L"disabledbkcolor") {
        stateBkColors_[5] = ReadBkColor(value);
    } else if (name == L"bordercolor") {
        borderColor_ = ReadColor(value);
    } else if (name == L"bordersize") {
        borderSize_ = ReadInt(value);
    } else if (name == L"width") {
        SetFixedWidth(ReadInt(value));
    } else if (name == L"height") {
        SetFixedHeight(ReadInt(value));
    } else if (name == L"name") {
        SetName(value);
    } else if (name == L"text") {
        SetText(value);
    } else if (name == L"tooltip") {
        SetToolTip(value);
    } else if (name == L"customtooltip") {
        customToolTip_ = isTrue;
    } else if (name == L"enabled") {
        SetEnabled(isTrue);
    } else if (name == L"visible") {
        SetVisible(isTrue);
    } else if (name == L"relfloat") {
        SetRelFloat(isTrue);
    } else if (name == L"absfloat") {
        SetAbsFloat(isTrue);
    } else if (name == L"float") {
        SetFloat(isTrue);
    } else if (name == L"capture") {
        capture_ = isTrue;
    } else if (name == L"roundcorner") {
        roundCorner_ = ReadPair(value);
    } else if (name == L"userdata") {
        SetUserData(value);
    } else if (name == L"tag") {
        SetTag(ReadInt(value));
    } else if (name == L"shortcut") {
        SetShortcut(value.empty() ? L'\0' : value[0]);
    } else if (name == L"minwidth") {
        SetMinWidth(ReadInt(value));
    } else if (name == L"minheight") {
        SetMinHeight(ReadInt(value));
    } else if (name == L"maxwidth") {
        SetMaxWidth(ReadInt(value));
    } else if (name == L"maxheight") {
        SetMaxHeight(ReadInt(value));
    } else if (name == L"id") {
        SetId(ReadInt(value));
    } else if (name == L"tooltipdelaytime") {
        toolTipDelayTime_ = ReadInt(value);
    } else if (name == L"hasbeenhover") {
        hasBeenHover_ = isTrue;
    } else if (name == L"caption") {
        caption_ = isTrue;
    } else if (name == L"spacereturn") {
        spaceReturn_ = isTrue;
    } else if (name == L"htmltext") {
        htmlText_ = isTrue;
    }
}

void ZRControl::ApplyAttributeList(const std::wstring& list) {
    std::size_t pos = 0;
    const std::size_t n = list.size();
    while (pos < n) {
        const auto eq = list.find(L'=', pos);
        if (eq == std::wstring::npos) return;
        const std::wstring name = list.substr(pos, eq - pos);
        if (eq + 1 >= n || list[eq + 1] != L'"') return;
        const auto close = list.find(L'"', eq + 2);
        if (close == std::wstring::npos) return;
        SetAttribute(name, list.substr(eq + 2, close - eq - 2));
        pos = close + 1;
        if (pos >= n) return;
        if (list[pos] != L' ') return;
        ++pos;
    }
}

}  // namespace Korvane
