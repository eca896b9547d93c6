#include "app/history/MCHistoryOpenJoin.h"

#include "app/MCFeatureHost.h"
#include "app/history/MCHistoryList.h"
#include "app/shelf/MCShelfMainFeature.h"

namespace Korvane {

void MCHistoryOpenJoin::Attach(MCFeatureHost& host) {
    host.OnNotify([this](ZRNotifyMsg& msg) {
        if (msg.type != kNotifyHistoryOpen || !msg.sender) return;
        auto* row = msg.sender->As<MCHistoryListItem>();
        if (!row) return;
        const MCHistoryItemRecord record = row->GetRecord();
        shelf_.Shelf().OpenBook(record.SiteID, record.StoryID);
    });
}

}  // namespace Korvane
