// Files of a book folder in the download folder.
#pragma once

#include <string>

#include "database/BookPaths.h"

namespace Korvane {

// Writes bytes to a temporary file beside `path` and renames it into place,
// so that readers never see a half-written file. True when all was written.
bool WriteBookFile(const std::wstring& path, const std::string& bytes);
// Converts a page to the ANSI code page and writes it.
bool WritePageFile(const std::wstring& path, const std::wstring& page);
// Stores an image of a chapter in the book folder (ending with '/') under the
// file name made from its address. The stored file's path, or the address
// when nothing was stored (no bytes, no download folder, a failed write).
std::wstring StoreChapterImage(const std::wstring& bookFolder, const std::string& bytes,
                               const std::wstring& address);

// Removes what writes ended between their temporary file and its rename (a
// killed download) left in a book folder (ending with '/'): hidden files
// ".<name>.XXXXXX" of WriteBookFile, for a name it writes there, untouched
// for at least kWriteLeftoverAge, so that a write still in progress, of this
// program or the other, keeps its file. Only regular files of this user
// with the mode such a file has go: folders, links, FIFOs, sockets, devices,
// other names and look-alikes of the user's own are left alone.
inline constexpr int kWriteLeftoverAgeSeconds = 60;
void RemoveWriteLeftovers(const std::wstring& bookFolder);
// True when the file is an image that can be decoded.
bool IsDecodableImageFile(const std::wstring& path);

}  // namespace Korvane
