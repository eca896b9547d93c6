#include "app/downloads/MCDownloadTipWnd.h"

#include <utility>

#include "app/shelf/MCShelfLayout.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/gui/Window.h"
#include "ui/controls/ZROption.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr std::uint32_t kStyleTip = 0x86000000u;    // WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
constexpr std::uint32_t kExStyleTip = 0x00080088u;  // layered, top-most tool window
constexpr std::uint32_t kStyleCaption = 0x00C00000u;

}  // namespace

MCDownloadTipWnd::MCDownloadTipWnd(std::wstring siteId, std::wstring storyId)
    : siteId_(std::move(siteId)), storyId_(std::move(storyId)) {}

HWindow MCDownloadTipWnd::CreateAtCorner(HWindow mainWindow) {
    const ZRRect work = p::GetWorkArea(mainWindow);
    return Create(nullptr, L"", kStyleTip, kExStyleTip, work.right - (kWidth + 10),
                  work.bottom - kHeight, kWidth, kHeight);
}

void MCDownloadTipWnd::OnFinalMessage(HWindow) {
    delete this;
}

LResult MCDownloadTipWnd::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    p::SetWindowStyle(window_, p::GetWindowStyle(window_) & ~kStyleCaption);
    PaintManager().Init(window_);
    AttachShelfLayout(PaintManager(), "DownloadTip");
    PaintManager().AddNotifier(this);
    if (ZRControl* name = PaintManager().FindControlById(kIdDownloadTipName)) {
        name->SetText(MCBookDataBase::Instance().GetStoryName(siteId_, storyId_));
    }
    handled = true;
    return 0;
}

LResult MCDownloadTipWnd::OnClose(std::uint32_t, WParam, LParam, bool& handled) {
    IDownloadTip* sink = std::exchange(sink_, nullptr);
    if (sink) sink->RemoveTip(this);
    handled = false;  // destroyed, then the object deletes itself
    return 0;
}

void MCDownloadTipWnd::StoreFinishTip() {
    auto* never = PaintManager().FindControl<ZROption>(kIdDownloadTipNever);
    MCSettings::SetFinishTip(!(never && never->IsSelected()));
}

void MCDownloadTipWnd::Notify(ZRNotifyMsg& msg) {
    if (msg.type != UINOTIFY_CLICK || !msg.sender) return;
    switch (msg.sender->GetId()) {
        case kIdDownloadTipClose:
            Close();
            break;
        case kIdDownloadTipRead:
            StoreFinishTip();
            if (sink_) sink_->StartRead(siteId_, storyId_);
            Close();
            break;
        case kIdDownloadTipShelf:
            StoreFinishTip();
            if (sink_) sink_->ShowShelf();
            Close();
            break;
        default:
            break;
    }
}

}  // namespace Korvane
