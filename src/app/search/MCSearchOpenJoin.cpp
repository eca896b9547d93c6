#include "app/search/MCSearchOpenJoin.h"

#include "app/MCFeatureHost.h"
#include "app/search/MCSearchResultList.h"
#include "app/shelf/MCShelfActions.h"
#include "app/shelf/MCShelfMainFeature.h"

namespace Korvane {

void MCSearchOpenJoin::Attach(MCFeatureHost& host) {
    host.OnNotify([this](ZRNotifyMsg& msg) {
        if (msg.type != kNotifyOpenSearchResult || !msg.sender) return;
        auto* row = static_cast<MCSearchResultItem*>(
            msg.sender->GetInterface(MCSearchResultItem::kClassId));
        if (!row) return;
        const MCSearchHit hit = row->GetHit();
        MCFoundBook found;
        found.siteName = hit.siteName;
        found.name = hit.storyName;
        found.author = hit.author;
        found.lastInfo = hit.lastChapter;
        shelf_.Shelf().OpenBook(hit.siteId, hit.storyId, &found);
    });
}

}  // namespace Korvane
