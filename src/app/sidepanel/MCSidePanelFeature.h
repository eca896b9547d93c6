// The store page's side panel: the service's hot books (container 250,
// asked for again by button 254) and the books related to the hot book
// last chosen (container 257), one name link each. A link puts its name
// into the search box and searches for exactly that book; choosing a book
// also asks the service for its related books.
//
// While the hot books are asked for (from the window's start, and again
// after each 换一批) their box says so ("hotloading"); when the request
// ends, it shows the books, or its empty state ("hotempty") when the
// request failed or brought none. The related books keep their empty state
// until the service sends some.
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
    // Asks for other hot books; an empty box shows that it waits for them.
    void AskHotBooks();
    int HotBookCount() const;
    // Replaces the links of container `listId`.
    void Fill(int listId, const std::vector<std::wstring>& texts,
              const std::vector<std::wstring>& userData);
    void SetVisible(const wchar_t* name, bool visible);

    MCSyncFeature& sync_;
    MCFeatureHost* host_ = nullptr;
};

}  // namespace Korvane
