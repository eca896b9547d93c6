// Opens the book of a search-result row the user chose: the shelf's book
// actions store what the search found about it and hand it to the reader.
#pragma once

#include "app/MCMainFeature.h"

namespace Korvane {

class MCShelfMainFeature;

class MCSearchOpenJoin : public MCMainFeature {
public:
    explicit MCSearchOpenJoin(MCShelfMainFeature& shelf) : shelf_(shelf) {}

    void Attach(MCFeatureHost& host) override;

private:
    MCShelfMainFeature& shelf_;
};

}  // namespace Korvane
