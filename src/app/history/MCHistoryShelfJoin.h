// History rows and the shelf's book actions and pop-ups: a row the user
// chose (a double click or its continue-reading button) opens its book
// through the shelf, which refreshes its reading time and hands it to the
// reader; the mouse over a failed row's sync state shows the sync tip
// beside the row (its text tells whether to try again or to check the
// network), leaving it or asking for a new synchronisation hides it.
#pragma once

#include "app/MCMainFeature.h"

namespace Korvane {

class MCHistoryListItem;
class MCShelfMainFeature;
class MCFeatureHost;

class MCHistoryShelfJoin : public MCMainFeature {
public:
    explicit MCHistoryShelfJoin(MCShelfMainFeature& shelf) : shelf_(shelf) {}

    void Attach(MCFeatureHost& host) override;

private:
    void ShowSyncTip(MCHistoryListItem* row);
    void HideSyncTip();

    MCShelfMainFeature& shelf_;
    MCFeatureHost* host_ = nullptr;
};

}  // namespace Korvane
