#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"
#include "app/account/MCAccountFeature.h"
#include "app/history/MCHistoryFeature.h"
#include "app/search/MCSearchOpenJoin.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/sync/MCShelfSyncJoin.h"
#include "app/sync/MCSyncFeature.h"
#include "app/web/MCStorePages.h"

namespace Korvane {

// One line per feature, in the order their steps run.
void AttachMainFeatures(MCFeatureHost& host) {
    auto& shelf = host.Add<MCShelfMainFeature>();
    auto& sync = host.Add<MCSyncFeature>();
    host.Add<MCShelfSyncJoin>(shelf, sync);
    host.Add<MCSearchOpenJoin>(shelf);
    host.Add<MCHistoryFeature>(sync);
    host.Add<MCStorePages>();
    host.Add<MCAccountFeature>(sync, shelf);
}

}  // namespace Korvane
