// The change on the service when a book has left the local reading history:
// a book still on the shelf stays in the service's list under a new record
// identifier with its history mark cleared (ModifyHistory); any other leaves
// the list (DelHistory). Clearing the whole history is such a change for each
// book, never one operation that would empty the service's list, shelf
// included.
#pragma once

#include <string>

#include "database/MCBookRecords.h"

namespace Korvane {

class MCBookDataBase;
class MCSyncQueue;

// `book` is the book's record as it was in the history; it comes back as the
// service is told to hold it (a shelf book with its new identifier, which is
// also stored locally). userId as for MCSyncQueue::SyncBook. True when the
// operation was sent.
bool SyncLeftHistory(MCBookDataBase& db, MCSyncQueue& queue, const std::wstring& userId,
                     MCBookRecord& book);

}  // namespace Korvane
