// The program's ZIP kit: a writer that adds files one after another
// (deflated with the program's own compressor, or stored) and a reader that
// lists and extracts entries (inflated with zlib). Both hand out the same
// handle and report failures with integer codes; each side keeps the code of
// its last operation. The kit is used from one thread at a time
// (AddFilesToZip starts and ends its own workers within the call).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane {

class ZRZipReader;
class ZRZipWriter;

inline constexpr int32_t kZipReaderKind = 1;
inline constexpr int32_t kZipWriterKind = 2;

// Result codes (0 is success).
inline constexpr int kZipOk = 0;
inline constexpr int kZipErrorOpen =
    0x200;  // archive, source or target file cannot be opened or made
inline constexpr int kZipErrorData =
    0x400;  // reading, writing, compressing or inflating data failed
inline constexpr int kZipErrorLocalHeader =
    0x700;  // local header does not match the central directory
inline constexpr int kZipErrorLocalExtra = 0x800;   // local extra field cannot be read
inline constexpr int kZipErrorArgument = 0x10000;   // null handle, bad name, index out of range
inline constexpr int kZipErrorWrongKind = 0x80000;  // a reader handle given to the writer or back
inline constexpr int kZipErrorNoEndRecord = -1;     // no end record, or a read failed while opening
inline constexpr int kZipErrorBadArchive = -103;    // multi-disk archive or inconsistent directory

// An open archive. Close a writer with CloseZipWriter, anything else with
// CloseZipReader.
struct ZRZipHandle {
    int32_t kind = 0;
    ZRZipReader* reader = nullptr;  // kind 1
    ZRZipWriter* writer = nullptr;  // kind 2
};

// ---- Writer ----

// Creates or truncates the archive file; null when it cannot be created.
ZRZipHandle* CreateZipFile(const std::wstring& path);

enum class ZipEntryMode {
    ByName,       // stored for compressed-archive extensions, else deflated
    StoredPlain,  // stored, without extra fields (EPUB's first entry "mimetype")
};

// Adds one file under `archiveName` ('\' becomes '/'; the name is stored in
// the ANSI code page and must be convertible and at most 259 bytes there).
// By name: names ending in ".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj",
// ".gz" or ".tgz" (any case) are stored, all others deflated.
int AddFileToZip(ZRZipHandle* handle, const std::wstring& archiveName,
                 const std::wstring& sourcePath, ZipEntryMode mode = ZipEntryMode::ByName);

// One file to add: its name in the archive, its path, how it is stored.
struct ZRZipSource {
    std::wstring archiveName;
    std::wstring sourcePath;
    ZipEntryMode mode = ZipEntryMode::ByName;
};

// Adds the files in list order, each entry exactly as AddFileToZip would
// write it, with several entries read and compressed at once on worker
// threads. Stops at the first entry that fails and returns its code (nothing
// of that entry is written), or when stop() (may be empty) returns true,
// with kZipErrorData; the entries before it stay in the archive.
int AddFilesToZip(ZRZipHandle* handle, const std::vector<ZRZipSource>& sources,
                  const std::function<bool()>& stop = {});

// Writes the central directory and the end record, closes the file and frees
// the handle (a wrong handle is not freed).
int CloseZipWriter(ZRZipHandle* handle);

int GetZipWriterLastError();

// ---- Reader ----

// Windows attribute bits of an entry.
inline constexpr uint32_t kZipAttrReadOnly = 0x01;
inline constexpr uint32_t kZipAttrHidden = 0x02;
inline constexpr uint32_t kZipAttrSystem = 0x04;
inline constexpr uint32_t kZipAttrDirectory = 0x10;
inline constexpr uint32_t kZipAttrArchive = 0x20;
inline constexpr uint32_t kZipAttrNormal = 0x80;

struct ZRZipItem {
    int32_t index = 0;  // for index -1: the number of entries
    std::wstring name;  // '/' separated
    uint32_t attributes = 0;
    // File times: 100 ns steps since 1601-01-01 UTC.
    uint64_t accessTime = 0;
    uint64_t creationTime = 0;
    uint64_t modificationTime = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

// Opens an archive (data in front of it is allowed); null on failure with
// the code in the reader's last error.
ZRZipHandle* ZipOpenForRead(const std::wstring& path);

// Describes entry `index`; index -1 gives the number of entries in
// item->index and an otherwise empty item.
int GetZipItem(ZRZipHandle* handle, int index, ZRZipItem* item);

// Extracts entry `index` to `targetPath` (a relative path is taken below the
// folder that was current when the archive was opened, and its folders are
// made). A directory entry makes its folder at the target path. Writing
// stops at the entry's declared size: an entry whose data holds more, or
// less, or another CRC, fails with kZipErrorData.
int UnzipItem(ZRZipReader* reader, int index, const std::wstring& targetPath);

// Bounds of an extraction, on the sizes the directory declares: of one
// entry and of all entries together. An entry can never write more than it
// declares (data beyond its declared size fails it), so the bounds hold for
// what reaches the disk.
struct ZRUnzipLimits {
    uint64_t maxEntryBytes = UINT32_MAX;
    uint64_t maxTotalBytes = UINT64_MAX;
};

// Extracts every entry below `folder` (which ends with '/'); stops at the
// first failure. Names that are absolute or climb out of the folder are
// refused, and so is a whole archive that passes `limits` (checked before
// anything is written; the last error is then kZipErrorData). `names`
// receives the paths written, in order.
bool UnzipToFolder(std::vector<std::wstring>& names, const std::wstring& folder,
                   const std::wstring& archivePath, const ZRUnzipLimits& limits = {});

// Closes the archive and frees the handle.
int CloseZipReader(ZRZipHandle* handle);

int GetZipReaderLastError();

}  // namespace Korvane
