#include "app/search/MCSearchOpenJoin.h"

#include "app/MCFeatureHost.h"
#include "app/search/MCSearchFeature.h"
#include "app/search/MCSearchResultList.h"
#include "app/shelf/MCShelfActions.h"
#include "app/shelf/MCShelfMainFeature.h"

namespace Korvane {

void MCSearchOpenJoin::Attach(MCFeatureHost& host) {
    host_ = &host;
    host.OnNotify([this](ZRNotifyMsg& msg) {
        if (msg.type != kNotifyOpenSearchResult || !msg.sender) return;
        auto* row = msg.sender->As<MCSearchResultItem>();
        if (row) OpenInReader(row->GetHit());
    });
}

void MCSearchOpenJoin::OpenFoundBook(const MCSearchHit& hit) {
    if (auto* search = host_->Find<MCSearchFeature>()) search->OpenSearchBook(hit);
    OpenInReader(hit);
}

void MCSearchOpenJoin::OpenInReader(const MCSearchHit& hit) {
    MCFoundBook found;
    found.siteName = hit.siteName;
    found.name = hit.storyName;
    found.author = hit.author;
    found.lastInfo = hit.lastChapter;
    shelf_.Shelf().OpenBook(hit.siteId, hit.storyId, &found);
}

}  // namespace Korvane
