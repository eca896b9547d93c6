#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/history/MCHistoryFeature.h"
#include "app/sync/MCSyncFeature.h"

namespace Korvane {

// One line per feature, in the order their steps run.
void AttachMainFeatures(MCFeatureHost& host) {
    host.Add<MCShelfMainFeature>();
    auto& sync = host.Add<MCSyncFeature>();
    host.Add<MCHistoryFeature>(sync);
}

}  // namespace Korvane
