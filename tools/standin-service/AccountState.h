// The accounts' data that the stand-in keeps between its runs, in one JSON
// file:
//   {"version": 1, "users": {"<user id>": {"categories": [...],
//     "shelf": [...], "history": [...], "settings": {...} or null}}}
// with the entries as the service stores them. The file is written whole
// into a temporary file beside it and renamed over it, so a reader (or the
// next run after a crash) sees the old text or the new one, never a part.
#pragma once

#include <json/value.h>

#include <string>

namespace Korvane::standin {

struct AccountStateRead {
    // The usable part, in the file's shape: only well-formed users, and of
    // each only the lists (and settings) that are well-formed, each list
    // holding only its well-formed entries.
    Json::Value users = Json::Value(Json::objectValue);
    bool found = false;  // the file exists
    // It exists but its bytes could not all be read (no regular file, no
    // permission, an error of the disc, too large): what it holds is unknown.
    bool unreadable = false;
    // Something of the file was left out (or the file could not be read):
    // why, for the service's log; empty when the whole file was used.
    std::string problem;
};

// Reads the file at `path`; a file that is missing, unreadable, too large,
// no JSON or not of the shape above gives what of it is usable (possibly
// nothing) and says why. It never waits for a writer (a pipe in its place).
AccountStateRead ReadAccountState(const std::string& path);

// Writes `text` to `path` through a temporary file in the same folder that
// is synced and renamed over it. False, with `error` set, when that fails
// (the file at `path` is then left as it was).
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

// Copies the file at `path` beside it as "<path>.broken-<seconds since the
// epoch>"; the copy's path, or empty when there is nothing to copy or the
// copy fails.
std::string KeepBrokenCopy(const std::string& path);

}  // namespace Korvane::standin
