#include "ui/controls/ZRLabel.h"

#include "platform/gui/Render.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

namespace {

bool IsZero(const ZRRect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

}  // namespace

int ZRLabel::GetClass() const {
    return UICLASS_LABEL;
}

void* ZRLabel::GetInterface(int id) {
    if (id == UICLASS_LABEL) return this;
    return ZRContainer::GetInterface(id);
}

void ZRLabel::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"text_antialias") {
        textAntialias_ = value == L"true";
    } else {
        ZRControl::SetAttribute(name, value);
    }
}

void ZRLabel::PaintText(platform::DeviceContext& dc) {
    if (textAntialias_) {
        PaintAntialiasedText(dc);
    } else {
        ZRControl::PaintText(dc);
    }
}

void ZRLabel::PaintAntialiasedText(platform::DeviceContext& dc) {
    if (text_.empty()) return;
    // disabled, selected, pushed, hot; the normal settings last.
    const std::uint32_t states[] = {UISTATE_DISABLED, UISTATE_SELECTED, UISTATE_PUSHED,
                                    UISTATE_HOT};
    const int slots[] = {4, 3, 2, 1};
    const std::uint32_t colours[] = {disabledTextColor_, selectedTextColor_, pushedTextColor_,
                                     hotTextColor_};
    ZRRect padding = textPadding_[0];
    std::uint32_t colour = textColor_;
    const std::wstring* font = &fonts_[0];
    bool havePadding = false, haveColour = false, haveFont = false;
    for (int i = 0; i < 4; ++i) {
        if (!(state_ & states[i])) continue;
        if (!havePadding && !IsZero(textPadding_[slots[i]])) {
            padding = textPadding_[slots[i]];
            havePadding = true;
        }
        if (!haveColour && colours[i] != 0) {
            colour = colours[i];
            haveColour = true;
        }
        if (!haveFont && !fonts_[slots[i]].empty()) {
            font = &fonts_[slots[i]];
            haveFont = true;
        }
    }

    const int width = GetWidth() - padding.left - padding.right;
    const int height = GetHeight() - padding.top - padding.bottom;
    platform::ZRMemoryDIB dib;
    if (!platform::MakeMemoryDIB(dib, width, height)) return;
    platform::IFontSource& fonts = FontsOf(manager_);
    // The surface starts fully transparent; the text leaves each pixel
    // premultiplied by its coverage, which is the per-pixel alpha to blend
    // with.
    dib.dc->SelectFont(fonts.GetFontByName(*font));
    dib.dc->SetTextColor(colour | 0xFF000000u);
    dib.dc->SetBkTransparent(true);
    ZRRect rc{0, 0, width, height};
    dib.dc->DrawText(text_, rc, textStyle_ | platform::DT_NOPREFIX);  // as DrawUIText
    dc.AlphaBlend({pos_.left + padding.left, pos_.top + padding.top,
                   pos_.left + padding.left + width, pos_.top + padding.top + height},
                  *dib.bitmap, {0, 0, width, height}, 255, true);
    platform::FreeMemoryDIB(dib);
}

}  // namespace Korvane
