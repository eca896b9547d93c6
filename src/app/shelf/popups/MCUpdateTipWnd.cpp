#include "app/shelf/popups/MCUpdateTipWnd.h"

#include "app/shelf/MCShelfIds.h"
#include "app/shelf/MCShelfLayout.h"
#include "app/shelf/MCShelfOrder.h"
#include "base/Strings.h"
#include "database/BookPaths.h"
#include "platform/core/FileSystem.h"
#include "platform/gui/Window.h"
#include "shared/MCImageText.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr std::uint32_t kStylePopup = 0x80000000u;
constexpr std::uint32_t kExTopmostTool = 0x88u;  // WS_EX_TOPMOST | WS_EX_TOOLWINDOW

}  // namespace

std::wstring UpdateTipCover(const std::wstring& siteId, const std::wstring& storyId) {
    const std::wstring path = CoverFileOf(siteId, storyId);
    if (!ImageFileText(path).empty() && p::PathExists(path)) return ImageFileText(path);
    std::wstring image;
    FormatString(image, L"res='%d' restype='PNG'", kImgTipCover);
    return image;
}

HWindow MCUpdateTipWnd::CreateHidden() {
    return Create(nullptr, L"", kStylePopup, kExTopmostTool, p::CW_USEDEFAULT, p::CW_USEDEFAULT,
                  p::CW_USEDEFAULT, p::CW_USEDEFAULT);
}

void MCUpdateTipWnd::OnFinalMessage(HWindow) {
    delete this;
}

LResult MCUpdateTipWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    PaintManager().Init(window_);
    AttachShelfLayout(PaintManager(), "PopupForm");
    PaintManager().AddNotifier(this);
    handled = true;
    return 0;
}

LResult MCUpdateTipWnd::HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    // Clicked or not, the pop-up leaves the focus where the user types.
    if (message == p::WM_MOUSEACTIVATE) return p::MA_NOACTIVATE;
    return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
}

void MCUpdateTipWnd::ClearUpdates() {
    entries_.clear();
    current_ = 0;
}

void MCUpdateTipWnd::AddUpdate(const std::wstring& siteId, const std::wstring& storyId,
                               const std::wstring& bookName, const std::wstring& coverImage,
                               const std::wstring& latestChapter) {
    entries_.push_back({siteId, storyId, bookName, coverImage, latestChapter});
}

void MCUpdateTipWnd::ShowCurrentUpdate() {
    if (current_ < 0 || current_ >= static_cast<int>(entries_.size())) return;
    const Entry& entry = entries_[current_];
    shownSiteId_ = entry.siteId;
    shownStoryId_ = entry.storyId;
    if (ZRControl* name = PaintManager().FindControlById(kIdUpdateTipName))
        name->SetText(entry.bookName);
    if (ZRControl* chapter = PaintManager().FindControlById(kIdUpdateTipChapter)) {
        std::wstring text;
        FormatString(text, L"最新章节:%s", entry.latestChapter);
        chapter->SetText(text);
    }
    if (ZRControl* cover = PaintManager().FindControlById(kIdUpdateTipCover)) {
        cover->SetAttribute(L"bknormalimage", entry.coverImage);
    }
    PaintManager().Invalidate();
}

void MCUpdateTipWnd::SlideIn() {
    const ZRRect work = p::GetWorkArea(window_);
    const ZRSize size = PaintManager().GetMinInfo();
    p::SetWindowPos(window_, nullptr, work.right - size.cx, work.bottom, size.cx, 0,
                    p::SWP_SHOWWINDOW | p::SWP_NOACTIVATE | p::SWP_NOZORDER);
    p::SetTimer(window_, kTimerSlideIn, 10);
    p::SetTimer(window_, kTimerWatch, 200);
}

void MCUpdateTipWnd::OnSlideInTick() {
    ZRRect r{};
    p::GetWindowRect(window_, &r);
    const int full = PaintManager().GetMinInfo().cy;
    int height = r.Height() + 10;
    if (height >= full) {
        p::KillTimer(window_, kTimerSlideIn);
        height = full;
    }
    p::SetWindowPos(window_, nullptr, r.left, r.bottom - height, r.Width(), height,
                    p::SWP_NOACTIVATE | p::SWP_NOZORDER);
    PaintManager().Invalidate();
}

void MCUpdateTipWnd::OnWatchTick() {
    p::KillTimer(window_, kTimerWatch);
    ZRRect r{};
    p::GetWindowRect(window_, &r);
    p::Point cursor{};
    p::GetCursorPos(&cursor);
    if (r.Contains(cursor)) {
        p::KillTimer(window_, kTimerSlideOut);
        slideOut_ = false;
    } else if (!slideOut_) {
        p::SetTimer(window_, kTimerSlideOut, 5000);
        slideOut_ = true;
    }
    p::SetTimer(window_, kTimerWatch, 200);
}

void MCUpdateTipWnd::SlideOut() {
    p::KillTimer(window_, kTimerSlideOut);
    slideOut_ = false;
    ZRRect r{};
    p::GetWindowRect(window_, &r);
    for (int h = r.Height() - 2; h > 0; h -= 2) {
        p::SetWindowPos(window_, nullptr, r.left, r.bottom - h, r.Width(), h,
                        p::SWP_NOACTIVATE | p::SWP_NOZORDER);
    }
    p::ShowWindow(window_, p::SW_HIDE);
}

LResult MCUpdateTipWnd::OnTimer(std::uint32_t, WParam wParam, LParam, bool& handled) {
    switch (wParam) {
        case kTimerSlideIn:
            OnSlideInTick();
            break;
        case kTimerWatch:
            OnWatchTick();
            break;
        case kTimerSlideOut:
            SlideOut();
            break;
        default:
            handled = false;
            break;
    }
    return 0;
}

void MCUpdateTipWnd::Hide() {
    p::KillTimer(window_, kTimerSlideOut);
    slideOut_ = false;
    p::ShowWindow(window_, p::SW_HIDE);
}

void MCUpdateTipWnd::Notify(ZRNotifyMsg& msg) {
    if (msg.type != UINOTIFY_CLICK || !msg.sender) return;
    const int id = msg.sender->GetId();
    if (id == kIdUpdateTipShowShelf) {
        if (sink_) sink_->ShowShelf(this, shownSiteId_, shownStoryId_);
        Hide();
    } else if (id == kIdUpdateTipClose) {
        Hide();
    }
}

}  // namespace Korvane
