// The store page's side panel: the service's hot books (container 250,
// asked for again by button 254) and the books related to the hot book
// last chosen (container 257), one name link each. A link puts its name
// into the search box and searches for exactly that book; choosing a book
// also asks the service for its related books. Each list keeps its empty
// state (shown while it has no link, as when the service cannot be
// reached) until the service sends one.
#pragma once

#include <string>
#include <vector>

#include "app/MCMainFeature.h"

namespace Korvane {

class MCSyncFeature;
class MCFeatureHost;
struct MCHotBook;
struct ZRNotifyMsg;

// The tag of a side-panel link: a click searches for its text.
inline constexpr int kBookLinkTag = 10001;

class MCSidePanelFeature : public MCMainFeature {
public:
    explicit MCSidePanelFeature(MCSyncFeature& sync);
    ~MCSidePanelFeature() override;

    void Attach(MCFeatureHost& host) override;

    // UI thread: the lists as the service sent them.
    void ShowHotBooks(const std::vector<MCHotBook>& books);
    void ShowRelatedBooks(const std::vector<std::wstring>& titles);

private:
    // The sync feature's lists no longer reach the panel.
    void Detach();
    void OnTaggedClick(ZRNotifyMsg& msg);
    // Replaces the links of container `listId`; the empty state shows while
    // there are none.
    void Fill(int listId, const wchar_t* emptyName, const std::vector<std::wstring>& texts,
              const std::vector<std::wstring>& userData);

    MCSyncFeature& sync_;
    MCFeatureHost* host_ = nullptr;
};

}  // namespace Korvane
