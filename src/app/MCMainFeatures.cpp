#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"
#include "app/shelf/MCShelfMainFeature.h"

namespace Korvane {

// One line per feature, in the order their steps run.
void AttachMainFeatures(MCFeatureHost& host) {
    host.Add<MCShelfMainFeature>();
}

}  // namespace Korvane
