// One synchronisation operation in flight: what the sync queue sends. Its
// row stays in the queue table, marked as on its way, until the service
// acknowledges it; when it cannot be sent the mark goes.
#pragma once

#include <cstdint>
#include <string>

#include "database/MCBookRecords.h"

namespace Korvane {

struct MCSyncRequest {
    std::int32_t Type = 0;  // MCSyncOperation
    std::wstring URL;       // the whole address ("path|body" for a POST)
    std::wstring Guid;      // the book's previous record identifier
    MCBookRecord Book;
    MCCategoryRecord Category;
    std::wstring UserID;  // the user the operation was made for
    int RowID = 0;        // its row in the queue table, marked as on its way
};

}  // namespace Korvane
