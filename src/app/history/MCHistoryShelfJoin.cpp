#include "app/history/MCHistoryShelfJoin.h"

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/history/MCHistoryList.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/shelf/popups/MCSyncTipWnd.h"

namespace Korvane {

namespace p = platform;

void MCHistoryShelfJoin::Attach(MCFeatureHost& host) {
    host_ = &host;
    host.OnNotify([this](ZRNotifyMsg& msg) {
        if (!msg.sender) return;
        auto* row = msg.sender->As<MCHistoryListItem>();
        if (!row) return;
        switch (msg.type) {
            case kNotifyHistoryOpen: {
                const MCHistoryItemRecord record = row->GetRecord();
                shelf_.Shelf().OpenBook(record.SiteID, record.StoryID);
                break;
            }
            case UINOTIFY_MOUSEENTER:
                ShowSyncTip(row);
                break;
            case UINOTIFY_MOUSELEAVE:
            case kNotifyHistoryResync:
                HideSyncTip();
                break;
            default:
                break;
        }
    });
}

void MCHistoryShelfJoin::ShowSyncTip(MCHistoryListItem* row) {
    MCSyncTipWnd* tip = shelf_.Shelf().SyncTip();
    const HWindow window = host_->Handle();
    // Only over the program's own active window.
    if (!tip || p::GetFocus() != window) return;
    tip->SetText(SyncTipText(row->GetSyncFailureCount()));
    const ZRRect pos = row->GetPos();
    p::Point at{pos.right - 261, pos.bottom - 17};
    p::ClientToScreen(window, &at);
    p::SetWindowPos(tip->GetHWND(), nullptr, at.x, at.y, 0, 0,
                    p::SWP_NOSIZE | p::SWP_NOZORDER | p::SWP_NOACTIVATE | p::SWP_SHOWWINDOW);
}

void MCHistoryShelfJoin::HideSyncTip() {
    if (MCSyncTipWnd* tip = shelf_.Shelf().SyncTip()) p::ShowWindow(tip->GetHWND(), p::SW_HIDE);
}

}  // namespace Korvane
