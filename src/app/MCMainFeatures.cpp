#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"
#include "app/account/MCAccountFeature.h"
#include "app/commands/MCMainCommands.h"
#include "app/downloads/MCDownloadFeature.h"
#include "app/history/MCHistoryFeature.h"
#include "app/history/MCHistoryShelfJoin.h"
#include "app/maintenance/StartLeftovers.h"
#include "app/search/MCSearchFeature.h"
#include "app/search/MCSearchOpenJoin.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/sidepanel/MCSidePanelFeature.h"
#include "app/sync/MCShelfSyncJoin.h"
#include "app/sync/MCSyncFeature.h"
#include "app/timers/MCMainTimers.h"
#include "app/tray/MCTrayFeature.h"
#include "app/web/MCStorePages.h"

namespace Korvane {

// One line per feature, in the order their steps run.
void AttachMainFeatures(MCFeatureHost& host) {
    auto& shelf = host.Add<MCShelfMainFeature>();
    auto& sync = host.Add<MCSyncFeature>();
    host.Add<MCShelfSyncJoin>(shelf, sync);
    auto& downloads = host.Add<MCDownloadFeature>(shelf);
    host.Add<MCSearchOpenJoin>(shelf);
    host.Add<MCSearchFeature>(sync);
    host.Add<MCHistoryFeature>(sync);
    host.Add<MCHistoryShelfJoin>(shelf);
    host.Add<MCSidePanelFeature>(sync);
    host.Add<MCStorePages>();
    host.Add<MCAccountFeature>(sync, shelf);
    auto& timers = host.Add<MCMainTimers>();
    // The notice reply the timers fetch is the page the advert pop-up shows.
    timers.SetNoticeHandler([&downloads](const std::wstring& page) { downloads.ShowAdvert(page); });
    host.Add<MCMainCommands>(MCMainCommandActions::Program(&timers));
    host.Add<MCTrayFeature>();
    host.Add<MCStartLeftovers>();
}

}  // namespace Korvane
