// Opens the book of a history row the user chose (a double click or the
// row's continue-reading button): the shelf's book actions refresh its
// reading time and hand it to the reader.
#pragma once

#include "app/MCMainFeature.h"

namespace Korvane {

class MCShelfMainFeature;

class MCHistoryOpenJoin : public MCMainFeature {
public:
    explicit MCHistoryOpenJoin(MCShelfMainFeature& shelf) : shelf_(shelf) {}

    void Attach(MCFeatureHost& host) override;

private:
    MCShelfMainFeature& shelf_;
};

}  // namespace Korvane
