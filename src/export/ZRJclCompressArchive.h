// The EPUB exporter's handle on the program's ZIP writer: create an archive,
// add one file (or the stored "mimetype" entry), add a folder tree, close.
#pragma once

#include <atomic>
#include <string>

#include "base/zip/ZRZip.h"

namespace Korvane {

class ZRJclCompressArchive {
public:
    ZRJclCompressArchive() = default;
    virtual ~ZRJclCompressArchive();
    ZRJclCompressArchive(const ZRJclCompressArchive&) = delete;
    ZRJclCompressArchive& operator=(const ZRJclCompressArchive&) = delete;

    // Closes an open archive, then creates (or truncates) the one at path.
    bool Create(const std::wstring& path);
    // Adds one file; the writer deflates it unless its name calls for
    // storing. False without an open archive or when the add fails.
    bool AddFile(const std::wstring& entryName, const std::wstring& sourcePath);
    // Adds one file stored without compression and without extra fields, as
    // an EPUB's first entry "mimetype" must be.
    bool AddStoredFile(const std::wstring& entryName, const std::wstring& sourcePath);
    // Adds every file below folder, recursively, under entryPrefix + '/' +
    // the file's path below the folder, in the order the folder lists them;
    // several files are compressed at once. False without an open archive,
    // at the first file that fails, or when *cancel (may be null) turns
    // non-zero.
    bool AddFolder(const std::wstring& entryPrefix, const std::wstring& folder,
                   const std::atomic<int>* cancel = nullptr);
    // Writes the central directory and closes the file; true when all of the
    // archive was written. Nothing to close is a success.
    bool Close();

    bool IsOpen() const { return Handle != nullptr; }

private:
    ZRZipHandle* Handle = nullptr;
};

}  // namespace Korvane
