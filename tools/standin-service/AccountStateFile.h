// The stand-in's accounts (categories, bookshelf, reading history, reading
// settings) kept in a state file (AccountState.h) across its runs: the file
// is put into the service's store in one transaction at the start, and the
// accounts are written back after a request that changed the store, never
// after one that changed nothing. A file that could not be read whole, or
// that was broken and of which no copy could be kept, is never written over.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Korvane::standin {

class AccountStateFile {
public:
    // Reads the file at `path` and puts what it holds of each user in place
    // of what `db` holds of them (a list the file does not hold well stays).
    // From now on the accounts are written to it after each change, unless
    // it could not be used: then it is left as it is for the whole run. A
    // file that was read whole but not used whole is copied beside it and
    // replaced by a whole one at once. The note says what was wrong with the
    // file and what was done about it; empty when nothing was.
    std::string Open(sqlite3* db, const std::string& path);

    // Writes the accounts of `db` when the store changed since the last call
    // and they differ from what was written last. A failure is said on the
    // error output, once until the next different one.
    void SaveIfChanged(sqlite3* db);

private:
    std::string path_;           // empty: the accounts are not kept in a file
    std::int64_t changes_ = -1;  // the store's count of changed rows at the last look
    std::string written_;        // the text last written
    std::string error_;          // the last failure said on the error output
};

}  // namespace Korvane::standin
