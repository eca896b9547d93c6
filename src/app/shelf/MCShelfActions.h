// What the shelf's book actions do to the database, the book folders and the
// reader, apart from the windows that ask for them: opening a book for
// reading, deleting it from the shelf, moving it to another category.
#pragma once

#include <string>

#include "database/MCBookRecords.h"

namespace Korvane {

class IShelfSync;
class MCBookDataBase;

// What a search result knows of its book, stored before the reader opens it.
struct MCFoundBook {
    std::wstring siteName, name, author, intro, lastInfo, storyClass;
};

// Stores the book's information (a row is made when it has none, with a new
// record ID), clears its update mark and stamps its read time. `found` may
// be null (a shelf or history book). The name and author the reader shows
// come back in *name and *author.
void PrepareBookForReading(const std::wstring& siteId, const std::wstring& storyId,
                           const MCFoundBook* found, std::wstring* name, std::wstring* author);

// Hands a book to the reader: fills the hand-off block (the chapter list of
// the book, not continuing) and tells the running reader with message 2028,
// or starts the reader beside the program with "-readlist". False when the
// block cannot be written or the reader neither answers nor starts.
bool HandBookToReader(const std::wstring& siteId, const std::wstring& storyId,
                      const std::wstring& name, const std::wstring& author);

// Starts the reader beside the program with "-localread": it asks the user
// for a text file and shows it. False when it does not start.
bool StartReaderForLocalFile();

// The result of a change the service is told of: the book's new record ID
// (empty when it kept its ID) and whether the operation was sent.
struct MCBookSyncResult {
    std::wstring newId;
    bool sent = false;
    bool reportState = false;  // a history row shows the state (message 2026)
};

// Takes the book off the shelf. A book still in the history gets a new
// record ID and ModifyHistory; any other goes as DelHistory under its ID.
// The change and the operation's queue row are committed together (nothing
// of it when the commit fails: an empty result).
MCBookSyncResult RemoveBookFromShelf(const std::wstring& siteId, const std::wstring& storyId,
                                     IShelfSync& sync);
// The same on a database of the caller's.
MCBookSyncResult RemoveBookFromShelf(MCBookDataBase& db, const std::wstring& siteId,
                                     const std::wstring& storyId, IShelfSync& sync);

// Deletes the book's own folder in the download folder (never following a
// link). Nothing happens for empty keys.
void DeleteBookFolder(const std::wstring& siteId, const std::wstring& storyId);

// Puts the book into the category; it gets a new record ID and goes to the
// service as ModifyHistory, committed with the change.
MCBookSyncResult MoveBookToCategory(const std::wstring& siteId, const std::wstring& storyId,
                                    const std::wstring& category, IShelfSync& sync);

}  // namespace Korvane
