#include "app/shelf/MCBookShelfItem.h"

#include <cmath>

#include "app/shelf/MCShelfOrder.h"
#include "base/Strings.h"
#include "database/BookPaths.h"
#include "platform/gui/Render.h"
#include "ui/controls/ZRButton.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageDraw.h"

namespace Korvane {

namespace p = platform;

namespace {

// What the bar and its buttons pass up to the item.
constexpr const wchar_t* kButtonDispatch =
    L"setfocus killfocus mouseenter mousemove mouseleave mousewheel activate contextmenu";

std::wstring ImageText(const wchar_t* format, int id) {
    std::wstring text;
    FormatString(text, format, id);
    return text;
}

ZRButton* MakeButton(const wchar_t* tooltip, int width, const wchar_t* padding,
                     const wchar_t* source) {
    auto* button = new ZRButton;
    button->SetNotify(UINOTIFY_CLICK, false);
    button->SetFlag(UIFLAG_FOCUSABLE, false);
    button->SetAttribute(L"flags", L"setcursor");
    button->SetAttribute(L"dispatch", kButtonDispatch);
    button->SetAttribute(L"tooltipdelaytime", L"400");
    button->SetAttribute(L"height", L"16");
    button->SetAttribute(L"tooltip", tooltip);
    button->SetAttribute(L"width", std::to_wstring(width));
    button->SetAttribute(L"padding", padding);
    std::wstring image;
    FormatString(image, L"res='%d' restype='PNG' source='%s'", kImgItemButtons,
                 std::wstring(source));
    button->SetAttribute(L"normalimage", image);
    return button;
}

}  // namespace

MCBookShelfItem::MCBookShelfItem(const MCShelfBookRecord& record)
    : record_(record), bookKey_(MakeBookKey(record.SiteID, record.StoryID)) {}

MCBookShelfItem::~MCBookShelfItem() {
    if (manager_) manager_->KillTimer(this, kProgressTimer);
}

int MCBookShelfItem::GetClass() const {
    return kClassId;
}

void* MCBookShelfItem::GetInterface(int id) {
    if (id == kClassId) return this;
    return ZRVerticalLayout::GetInterface(id);
}

void MCBookShelfItem::Init() {
    if (!bar_) {
        SetAttribute(L"dispatch", L"mousewheel");
        SetAttribute(L"notify", L"contextmenu mouseenter mouseleave");
        SetAttribute(L"width", L"107");
        SetAttribute(L"height", L"145");
        SetAttribute(L"bknormalimage",
                     ImageText(L"res='%d' restype='PNG' dest='5,5,107,140'", kImgCoverFrame));
        SetAttribute(L"focusedimage",
                     ImageText(L"res='%d' restype='PNG' dest='0,0,105,145'", kImgCoverFocus));
        // The name sits inside the dark band at the cover's foot (113-140),
        // centred both ways, so it neither spills below the cover nor loses
        // its lower edge.
        SetAttribute(L"normaltextpadding", L"5,116,7,5");
        SetTextStyle(p::DT_CENTER | p::DT_VCENTER | p::DT_SINGLELINE);
        SetAttribute(L"normaltextcolor", L"#FFFFFFFF");
        SetFlag(UIFLAG_TABSTOP, true);
        // The full name; the caption is cut to the cover's width when it is
        // first painted.
        SetText(record_.StoryName);
        SetToolTip(record_.StoryName);

        bar_ = new ZRHorizontalLayout;
        bar_->SetAttribute(L"dispatch",
                           L"setfocus killfocus mouseenter mousemove mouseleave mousewheel "
                           L"activate lbuttondblclk contextmenu");
        bar_->SetAttribute(L"normalbkcolor", L"#993689BE");
        bar_->SetAttribute(L"visible", L"false");
        bar_->SetAttribute(L"padding", L"5,94,0,0");
        bar_->SetAttribute(L"width", L"95");
        bar_->SetAttribute(L"height", L"22");
        openButton_ = MakeButton(L"打开阅读", 18, L"25,3,0,0", L"18,0,36,16");
        exportButton_ = MakeButton(L"下载导出", 18, L"7,3,0,0", L"0,0,17,16");
        deleteButton_ = MakeButton(L"删除书籍", 15, L"7,3,0,0", L"37,0,52,16");
        Add(bar_);
        bar_->Add(openButton_);
        bar_->Add(exportButton_);
        bar_->Add(deleteButton_);
    }
    ZRVerticalLayout::Init();
}

const std::wstring& MCBookShelfItem::Caption() {
    if (captionFitted_) return text_;
    captionFitted_ = true;
    std::wstring name = record_.StoryName;
    if (name.empty()) return text_ = name;
    p::DeviceContext dc;
    p::IFontSource& fonts = FontsOf(manager_);
    auto width = [&](std::size_t n) {
        return p::DrawTextMeasure(fonts, L"", nullptr, dc, std::wstring_view(name).substr(0, n))
            .Width();
    };
    if (width(name.size()) > kCaptionWidth) {
        // Widths grow with the length: the longest start that fits, found
        // by halving (as dropping one character at a time would find it).
        std::size_t fits = 0, tooWide = name.size();
        while (tooWide - fits > 1) {
            const std::size_t mid = (fits + tooWide) / 2;
            if (width(mid) <= kCaptionWidth) {
                fits = mid;
            } else {
                tooWide = mid;
            }
        }
        name.resize(fits);
    }
    text_ = name;
    return text_;
}

void MCBookShelfItem::PaintText(p::DeviceContext& dc) {
    Caption();
    ZRVerticalLayout::PaintText(dc);
}

void MCBookShelfItem::LoadCover() {
    if (coverLoaded_) return;
    coverLoaded_ = true;
    const std::wstring path = CoverFileOf(record_.SiteID, record_.StoryID);
    if (!path.empty()) cover_ = ZRResourceManager::Instance().GetImage(path, 0, false);
}

void MCBookShelfItem::ReloadCover() {
    const std::wstring path = CoverFileOf(record_.SiteID, record_.StoryID);
    if (!path.empty()) ZRResourceManager::Instance().RemoveImage(path);
    cover_.reset();
    coverLoaded_ = false;
    Invalidate();
}

void MCBookShelfItem::PaintBkImage(p::DeviceContext& dc) {
    LoadCover();
    const ZRRect coverRect{pos_.left + 5, pos_.top + 5, pos_.left + 100, pos_.top + 140};
    if (cover_ && cover_->bitmap) {
        DrawImageNineGrid(dc, cover_->bitmap.get(), coverRect, paintRect_,
                          {0, 0, cover_->width, cover_->height}, {}, cover_->hasAlpha, 255, false);
    } else {
        // A drawn cover with the book's title on it.
        DrawImage(dc, ImageText(L"res='%d' restype='PNG'", kImgNoCover), L"dest='5,5,100,140'");
        const ZRRect titleRect{coverRect.left + 12, coverRect.top + 36, coverRect.right - 8,
                               coverRect.top + 98};
        p::DrawUIText(dc, FontsOf(manager_), titleRect, record_.StoryName, 0xFF2C4A6B, L"",
                      p::DT_CENTER | p::DT_WORDBREAK, 2, false);
    }
    switch (downState_) {
        case kDownFailed:
            DrawImage(dc, ImageText(L"res='%d' restype='PNG' dest='5,5,100,116'", kImgDownFailed));
            break;
        case kDownRunning: {
            DrawImage(dc, ImageText(L"res='%d' restype='PNG' dest='5,5,100,116'", kImgDownRunning));
            DrawImage(dc, ImageText(L"res='%d' restype='PNG' source='0,0,66,18' dest='5,12,71,30'",
                                    kImgProgressLabel));
            const int percent = static_cast<int>(progress_);
            std::wstring text;
            FormatString(text, L"%d%%", percent);
            const ZRRect r{pos_.left, pos_.top + 52, pos_.right, pos_.bottom};
            p::DrawUIText(dc, FontsOf(manager_), r, text, 0xFFFFFFFF, L"normal17", p::DT_CENTER, 0,
                          false);
            break;
        }
        case kDownWaiting:
            DrawImage(dc, ImageText(L"res='%d' restype='PNG' dest='5,5,100,116'", kImgDownWaiting));
            break;
        default:
            if (record_.HaveUpdate) {
                DrawImage(dc,
                          ImageText(L"res='%d' restype='PNG' dest='5,17,59,35'", kImgUpdateBadge));
            }
            break;
    }
    ZRVerticalLayout::PaintBkImage(dc);
}

void MCBookShelfItem::Notify(int type) {
    if (manager_) manager_->SendNotifyEvent(this, type, 0, 0);
}

void MCBookShelfItem::OnMouseEnter(ZREventMsg& event) {
    if (bar_ && !bar_->IsVisible()) bar_->SetVisible(true);
    ZRVerticalLayout::OnMouseEnter(event);
}

void MCBookShelfItem::OnMouseLeave(ZREventMsg& event) {
    // Leaving for the bar or a button is not leaving the item.
    if (bar_ && manager_) {
        const ZRPoint at = manager_->GetLastMousePos();
        if (pos_.Contains(at) && event.other != nullptr) {
            ZRControl* to = event.other;
            while (to && to != this) to = to->GetParent();
            if (to == this) return;
        }
    }
    if (bar_) bar_->SetVisible(false);
    ZRVerticalLayout::OnMouseLeave(event);
}

void MCBookShelfItem::OnSetFocus(ZREventMsg& event) {
    Notify(kNotifyShelfItemFocus);
    ZRVerticalLayout::OnSetFocus(event);
}

void MCBookShelfItem::OnKillFocus(ZREventMsg& event) {
    Notify(kNotifyShelfItemBlur);
    ZRVerticalLayout::OnKillFocus(event);
}

void MCBookShelfItem::OnLButtonDblClk(ZREventMsg&) {
    Notify(kNotifyShelfItemOpen);
}

void MCBookShelfItem::OnKeyDown(ZREventMsg& event) {
    // Return opens the focused book, as a double click does.
    if (event.character == p::VK_RETURN && IsVisible() && IsEnabled()) {
        Notify(kNotifyShelfItemOpen);
        return;
    }
    ZRVerticalLayout::OnKeyDown(event);
}

void MCBookShelfItem::OnTimer(ZREventMsg& event) {
    if (static_cast<int>(event.wParam) == kProgressTimer) Invalidate();
}

bool MCBookShelfItem::Activate(ZREventMsg& event) {
    if (!IsVisible() || !IsEnabled()) return false;
    ZRControl* sender = event.child;
    if (sender && sender == exportButton_) {
        Notify(kNotifyShelfItemExport);
    } else if (sender && sender == openButton_) {
        Notify(kNotifyShelfItemOpen);
    } else if (sender && sender == deleteButton_) {
        Notify(kNotifyShelfItemDelete);
    }
    return true;
}

}  // namespace Korvane
