#include "app/MCFeatureHost.h"
#include "app/MCMainFeature.h"

namespace Korvane {

// One line per feature, in the order their steps run.
void AttachMainFeatures(MCFeatureHost& host) {
    (void)host;
}

}  // namespace Korvane
