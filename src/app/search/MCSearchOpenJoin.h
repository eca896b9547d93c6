// Opens the book of a search-result row the user chose, or one a start page
// names as found (OpenFoundBook): the shelf's book actions store what the
// search found about it and hand it to the reader.
#pragma once

#include "app/MCMainFeature.h"

namespace Korvane {

class MCShelfMainFeature;
struct MCSearchHit;

class MCSearchOpenJoin : public MCMainFeature {
public:
    explicit MCSearchOpenJoin(MCShelfMainFeature& shelf) : shelf_(shelf) {}

    void Attach(MCFeatureHost& host) override;

    // A book found without a result row: it joins the search's books (whose
    // information and cover are fetched, then uploaded) and opens.
    void OpenFoundBook(const MCSearchHit& hit);

private:
    void OpenInReader(const MCSearchHit& hit);

    MCFeatureHost* host_ = nullptr;
    MCShelfMainFeature& shelf_;
};

}  // namespace Korvane
