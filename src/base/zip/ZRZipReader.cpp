#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

#include "base/zip/ZRZip.h"
#include "base/zip/ZRZipBytes.h"
#include "base/zip/ZRZipTime.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"

namespace Korvane {

namespace {

constexpr uint64_t kEndSearchSpan = 0xFFFF + kZipEndRecordSize;  // longest comment and the record
constexpr std::size_t kSearchStep = 1024;
constexpr std::size_t kStreamBufferSize = 16384;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8Name = 0x0800;

std::atomic<int> g_readerLastError{0};

int SetLastError(int code) {
    g_readerLastError = code;
    return code;
}

struct CentralHeader : ZipCentralFields {
    std::string name;
};

// Windows attributes of an entry. Read-only comes from the DOS bit, or from
// Unix permissions that deny the owner writing; an entry without Unix
// permissions is not read-only for lack of them.
uint32_t EntryAttributes(uint32_t external) {
    uint32_t a = kZipAttrNormal;
    if ((external & 0x40000000u) || (external & 0x10u)) a |= kZipAttrDirectory;
    if (external & 0x20u) a |= kZipAttrArchive;
    if (external & 0x02u) a |= kZipAttrHidden;
    const uint32_t unixMode = external >> 16;
    if ((external & 0x01u) || (unixMode != 0 && (unixMode & 0x0080u) == 0)) a |= kZipAttrReadOnly;
    if (external & 0x04u) a |= kZipAttrSystem;
    return a;
}

}  // namespace

class ZRZipReader {
public:
    ~ZRZipReader() { CloseEntry(); }

    int Open(const std::wstring& path);
    int Describe(int index, ZRZipItem& item);
    int Extract(int index, const std::wstring& targetPath);
    void CloseEntry();

    uint32_t EntryCount() const { return entryCount_; }

private:
    bool ReadAt(uint64_t pos, void* buffer, std::size_t size);
    int FindEndRecord(uint64_t fileSize, uint64_t& endPos);
    int ReadCentralHeader();
    int GoToEntry(int index);
    bool CheckLocalHeader(uint64_t& extraPos, uint16_t& extraLength);
    int OpenEntry();
    long ReadEntry(uint8_t* out, std::size_t size);
    bool HasMoreData();

    platform::File file_;
    bool diskFile_ = false;
    uint32_t entryCount_ = 0;
    uint64_t directoryOffset_ = 0;
    uint64_t directorySize_ = 0;
    uint64_t bytesInFront_ = 0;
    // The current entry of the directory walk.
    int currentIndex_ = -1;  // -1: not positioned on a readable entry
    uint64_t currentPos_ = 0;
    CentralHeader current_;
    // The open entry stream.
    int openEntry_ = -1;
    std::unique_ptr<std::array<uint8_t, kStreamBufferSize>> input_;
    uint64_t dataPos_ = 0;
    uint32_t remainingCompressed_ = 0;
    uint32_t remainingUncompressed_ = 0;
    bool inflating_ = false;
    bool streamEnded_ = false;
    bool streamFailed_ = false;
    z_stream zs_{};
    uint32_t crc_ = 0;

    ZRZipItem cachedItem_;
    int cachedIndex_ = -1;
    std::wstring baseFolder_;
};

bool ZRZipReader::ReadAt(uint64_t pos, void* buffer, std::size_t size) {
    if (file_.Seek(static_cast<int64_t>(pos), 0) != static_cast<int64_t>(pos)) return false;
    auto* p = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        int64_t n = file_.Read(p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The end record nearest to the end of the file, searched backwards in
// overlapping blocks.
int ZRZipReader::FindEndRecord(uint64_t fileSize, uint64_t& endPos) {
    if (fileSize < kZipEndRecordSize) return kZipErrorNoEndRecord;
    const uint64_t span = std::min(fileSize, kEndSearchSpan);
    const uint64_t lowest = fileSize - span;
    std::array<uint8_t, kSearchStep + 4> block{};
    uint64_t back = 4;
    while (back < span) {
        back = std::min(back + kSearchStep, span);
        const uint64_t readPos = fileSize - back;
        const std::size_t readSize =
            static_cast<std::size_t>(std::min<uint64_t>(kSearchStep + 4, fileSize - readPos));
        if (!ReadAt(readPos, block.data(), readSize)) return kZipErrorNoEndRecord;
        for (std::size_t i = readSize - 3; i-- > 0;) {
            const uint64_t at = readPos + i;
            if (at < lowest) break;
            if (ReadLe32(block.data() + i) == kZipEndSignature &&
                at + kZipEndRecordSize <= fileSize) {
                endPos = at;
                return kZipOk;
            }
        }
    }
    return kZipErrorNoEndRecord;
}

int ZRZipReader::Open(const std::wstring& path) {
    if (!file_.Open(path, platform::File::Access::Read, platform::File::Creation::OpenExisting)) {
        return kZipErrorOpen;
    }
    baseFolder_ = platform::GetCurrentFolder();
    if (baseFolder_.empty() || baseFolder_.back() != L'/') baseFolder_ += L'/';
    uint64_t fileSize = 0;
    diskFile_ = file_.GetSize(fileSize) && file_.Seek(0, 0) == 0;
    if (!diskFile_) return kZipErrorNoEndRecord;
    uint64_t endPos = 0;
    if (int rc = FindEndRecord(fileSize, endPos); rc != kZipOk) return rc;
    uint8_t end[kZipEndRecordSize];
    if (!ReadAt(endPos, end, sizeof end)) return kZipErrorNoEndRecord;
    const uint16_t disk = ReadLe16(end + 4);
    const uint16_t directoryDisk = ReadLe16(end + 6);
    const uint16_t entriesHere = ReadLe16(end + 8);
    const uint16_t entriesTotal = ReadLe16(end + 10);
    directorySize_ = ReadLe32(end + 12);
    directoryOffset_ = ReadLe32(end + 16);
    if (entriesHere != entriesTotal || disk != 0 || directoryDisk != 0) return kZipErrorBadArchive;
    if (endPos < directoryOffset_ + directorySize_) return kZipErrorBadArchive;
    bytesInFront_ = endPos - (directoryOffset_ + directorySize_);
    entryCount_ = entriesTotal;
    currentIndex_ = -1;
    if (entryCount_ > 0) {
        currentPos_ = directoryOffset_ + bytesInFront_;
        if (ReadCentralHeader() == kZipOk) currentIndex_ = 0;
    }
    return kZipOk;
}

int ZRZipReader::ReadCentralHeader() {
    uint8_t h[kZipCentralHeaderSize];
    if (!ReadAt(currentPos_, h, sizeof h)) return kZipErrorNoEndRecord;
    CentralHeader& c = current_;
    if (!ReadCentralFields(h, c)) return kZipErrorBadArchive;
    c.name.assign(c.nameLength, '\0');
    if (c.nameLength != 0 &&
        !ReadAt(currentPos_ + kZipCentralHeaderSize, c.name.data(), c.nameLength)) {
        return kZipErrorNoEndRecord;
    }
    return kZipOk;
}

// Walks the directory to entry `index`: forward from the current entry, or
// from the first one for an earlier index or after a failed read.
int ZRZipReader::GoToEntry(int index) {
    if (currentIndex_ < 0 || index < currentIndex_) {
        currentIndex_ = -1;
        currentPos_ = directoryOffset_ + bytesInFront_;
        if (int rc = ReadCentralHeader(); rc != kZipOk) return rc;
        currentIndex_ = 0;
    }
    while (currentIndex_ < index) {
        currentPos_ += kZipCentralHeaderSize + current_.nameLength + current_.extraLength +
                       current_.commentLength;
        int rc = ReadCentralHeader();
        if (rc != kZipOk) {
            currentIndex_ = -1;
            return rc;
        }
        ++currentIndex_;
    }
    return kZipOk;
}

bool ZRZipReader::CheckLocalHeader(uint64_t& extraPos, uint16_t& extraLength) {
    const CentralHeader& c = current_;
    const uint64_t pos = uint64_t(c.localHeaderOffset) + bytesInFront_;
    uint8_t h[kZipLocalHeaderSize];
    if (!ReadAt(pos, h, sizeof h)) return false;
    if (ReadLe32(h) != kZipLocalSignature) return false;
    const uint16_t flags = ReadLe16(h + 6);
    const uint16_t method = ReadLe16(h + 8);
    if (method != c.method || (method != 0 && method != 8)) return false;
    if ((flags & kZipFlagSizesFollow) == 0) {
        if (ReadLe32(h + 14) != c.crc || ReadLe32(h + 18) != c.compressedSize ||
            ReadLe32(h + 22) != c.uncompressedSize) {
            return false;
        }
    }
    if (ReadLe16(h + 26) != c.nameLength) return false;
    extraLength = ReadLe16(h + 28);
    extraPos = pos + kZipLocalHeaderSize + c.nameLength;
    return true;
}

int ZRZipReader::Describe(int index, ZRZipItem& item) {
    if (index == cachedIndex_ && index == currentIndex_) {
        item = cachedItem_;
        return kZipOk;
    }
    if (int rc = GoToEntry(index); rc != kZipOk) return rc;
    uint64_t extraPos = 0;
    uint16_t extraLength = 0;
    if (!CheckLocalHeader(extraPos, extraLength)) return kZipErrorLocalHeader;
    std::string extra(extraLength, '\0');
    if (extraLength != 0 && !ReadAt(extraPos, extra.data(), extraLength)) {
        return kZipErrorLocalExtra;
    }

    const CentralHeader& c = current_;
    ZRZipItem it;
    it.index = index;
    it.name = (c.flags & kFlagUtf8Name) ? platform::Utf8ToWide(c.name)
                                        : platform::CodePageToWide(platform::kAnsiCodePage, c.name);
    std::replace(it.name.begin(), it.name.end(), L'\\', L'/');
    it.attributes = EntryAttributes(c.externalAttributes);
    const uint64_t dosTime = UnixToFileTime(DosDateTimeToUnix(c.dosDateTime));
    it.accessTime = it.creationTime = it.modificationTime = dosTime;
    // The extended-timestamp block, when the local header has one.
    const auto* x = reinterpret_cast<const uint8_t*>(extra.data());
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        const uint16_t id = ReadLe16(x + pos);
        const std::size_t size = ReadLe16(x + pos + 2);
        const std::size_t dataEnd = std::min(pos + 4 + size, extra.size());
        if (id == 0x5455 && size >= 1) {
            const uint8_t flags = x[pos + 4];
            std::size_t at = pos + 5;
            uint64_t* slots[3] = {&it.modificationTime, &it.accessTime, &it.creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if ((flags & (1 << bit)) == 0) continue;
                if (at + 4 > dataEnd) break;
                *slots[bit] = UnixToFileTime(static_cast<int32_t>(ReadLe32(x + at)));
                at += 4;
            }
            break;
        }
        pos += 4 + size;
    }
    it.compressedSize = c.compressedSize;
    it.uncompressedSize = c.uncompressedSize;
    cachedItem_ = it;
    cachedIndex_ = index;
    item = it;
    return kZipOk;
}

int ZRZipReader::OpenEntry() {
    uint64_t extraPos = 0;
    uint16_t extraLength = 0;
    if (!CheckLocalHeader(extraPos, extraLength)) return kZipErrorData;
    if (current_.flags & kFlagEncrypted) return kZipErrorData;
    // A stored entry's data is its content: the two sizes must agree.
    if (current_.method == 0 && current_.compressedSize != current_.uncompressedSize) {
        return kZipErrorData;
    }
    if (!input_) input_ = std::make_unique<std::array<uint8_t, kStreamBufferSize>>();
    dataPos_ = extraPos + extraLength;
    remainingCompressed_ = current_.compressedSize;
    remainingUncompressed_ = current_.uncompressedSize;
    streamEnded_ = false;
    streamFailed_ = false;
    crc_ = crc32(0, nullptr, 0);
    zs_ = z_stream{};
    if (current_.method == 8) {
        if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK) return kZipErrorData;
        inflating_ = true;
    }
    openEntry_ = currentIndex_;
    return kZipOk;
}

void ZRZipReader::CloseEntry() {
    if (openEntry_ < 0) return;
    if (inflating_) inflateEnd(&zs_);
    inflating_ = false;
    openEntry_ = -1;
}

// Up to `size` bytes of the open entry; 0 at its end, -1 on an error.
long ZRZipReader::ReadEntry(uint8_t* out, std::size_t size) {
    if (streamFailed_) return -1;
    size = std::min<std::size_t>(size, remainingUncompressed_);
    if (size == 0 || streamEnded_) return 0;
    std::size_t produced = 0;
    if (!inflating_) {
        size = std::min<std::size_t>(size, remainingCompressed_);
        if (size == 0) return 0;
        if (!ReadAt(dataPos_, out, size)) {
            streamFailed_ = true;
            return -1;
        }
        dataPos_ += size;
        remainingCompressed_ -= static_cast<uint32_t>(size);
        produced = size;
    } else {
        zs_.next_out = out;
        zs_.avail_out = static_cast<uInt>(size);
        while (zs_.avail_out > 0) {
            if (zs_.avail_in == 0 && remainingCompressed_ > 0) {
                const std::size_t chunk =
                    std::min<std::size_t>(kStreamBufferSize, remainingCompressed_);
                if (!ReadAt(dataPos_, input_->data(), chunk)) {
                    streamFailed_ = true;
                    return -1;
                }
                dataPos_ += chunk;
                remainingCompressed_ -= static_cast<uint32_t>(chunk);
                zs_.next_in = input_->data();
                zs_.avail_in = static_cast<uInt>(chunk);
            }
            const uInt before = zs_.avail_out;
            const int rc = inflate(&zs_, Z_SYNC_FLUSH);
            if (rc == Z_STREAM_END) {
                streamEnded_ = true;
                break;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                streamFailed_ = true;
                return -1;
            }
            if (zs_.avail_out == before && zs_.avail_in == 0 && remainingCompressed_ == 0) {
                // Compressed data used up before the stream ended.
                streamFailed_ = true;
                return -1;
            }
        }
        produced = size - zs_.avail_out;
    }
    remainingUncompressed_ -= static_cast<uint32_t>(produced);
    crc_ = crc32(crc_, out, static_cast<uInt>(produced));
    return static_cast<long>(produced);
}

// After the declared size has been read: whether the entry's deflate
// stream would give still more bytes (one byte is tried, nothing written).
bool ZRZipReader::HasMoreData() {
    if (!inflating_ || streamEnded_) return false;
    uint8_t probe = 0;
    const uint32_t declared = remainingUncompressed_;
    remainingUncompressed_ = 1;
    const long more = ReadEntry(&probe, 1);
    remainingUncompressed_ = declared;
    // A stream that fails here is broken as well.
    return more != 0;
}

int ZRZipReader::Extract(int index, const std::wstring& targetPath) {
    CloseEntry();
    if (index < 0 || static_cast<uint32_t>(index) >= entryCount_) return kZipErrorArgument;
    ZRZipItem item;
    if (int rc = Describe(index, item); rc != kZipOk) return rc;

    std::wstring target = targetPath;
    std::replace(target.begin(), target.end(), L'\\', L'/');
    const bool absolute = !target.empty() && target[0] == L'/';
    if (!absolute) target = baseFolder_ + target;

    if (item.attributes & kZipAttrDirectory) {
        return platform::MakeDirectoryTree(target) ? kZipOk : kZipErrorOpen;
    }
    // The folders of a relative target are made below the base folder.
    const std::size_t slash = targetPath.find_last_of(L"/\\");
    if (!absolute && slash != std::wstring::npos && targetPath.find(L"../") == std::wstring::npos &&
        targetPath.find(L"..\\") == std::wstring::npos) {
        platform::MakeDirectoryTree(target.substr(0, target.rfind(L'/')));
    }
    platform::File out;
    if (!out.Open(target, platform::File::Access::Write, platform::File::Creation::CreateAlways)) {
        return kZipErrorOpen;
    }

    bool ok = OpenEntry() == kZipOk;
    if (ok) {
        std::vector<uint8_t> chunk(kStreamBufferSize);
        ok = CopyChunks(
            chunk.data(), chunk.size(),
            [this](uint8_t* into, std::size_t size) { return ReadEntry(into, size); },
            [&out](const uint8_t* data, std::size_t size) {
                return out.WriteAll(data, static_cast<uint64_t>(size));
            });
        // Everything declared must have come out, with the stored CRC, and
        // nothing more.
        if (ok && (remainingUncompressed_ != 0 || crc_ != current_.crc || HasMoreData())) {
            ok = false;
        }
    }
    CloseEntry();
    if (!out.Close()) ok = false;
    if (!ok) return kZipErrorData;

    std::error_code ec;
    const std::filesystem::path native(platform::ToNativePath(target));
    const auto written = std::chrono::file_clock::from_sys(std::chrono::system_clock::time_point(
        std::chrono::seconds(FileTimeToUnix(item.modificationTime))));
    std::filesystem::last_write_time(native, written, ec);
    if (item.attributes & kZipAttrReadOnly) {
        std::filesystem::permissions(native,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, ec);
    }
    return kZipOk;
}

ZRZipHandle* ZipOpenForRead(const std::wstring& path) {
    auto reader = std::make_unique<ZRZipReader>();
    const int rc = reader->Open(path);
    SetLastError(rc);
    if (rc != kZipOk) return nullptr;
    auto* handle = new ZRZipHandle;
    handle->kind = kZipReaderKind;
    handle->reader = reader.release();
    return handle;
}

int GetZipItem(ZRZipHandle* handle, int index, ZRZipItem* item) {
    if (handle == nullptr || item == nullptr) return SetLastError(kZipErrorArgument);
    if (handle->kind != kZipReaderKind || handle->reader == nullptr) {
        return SetLastError(kZipErrorWrongKind);
    }
    ZRZipReader& reader = *handle->reader;
    reader.CloseEntry();
    if (index == -1) {
        *item = ZRZipItem{};
        item->index = static_cast<int32_t>(reader.EntryCount());
        return SetLastError(kZipOk);
    }
    if (index < -1 || static_cast<uint32_t>(index) >= reader.EntryCount()) {
        return SetLastError(kZipErrorArgument);
    }
    return SetLastError(reader.Describe(index, *item));
}

int UnzipItem(ZRZipReader* reader, int index, const std::wstring& targetPath) {
    if (reader == nullptr) return kZipErrorArgument;
    return reader->Extract(index, targetPath);
}

int CloseZipReader(ZRZipHandle* handle) {
    if (handle == nullptr) return SetLastError(kZipErrorArgument);
    if (handle->kind != kZipReaderKind || handle->reader == nullptr) {
        return SetLastError(kZipErrorWrongKind);
    }
    delete handle->reader;
    delete handle;
    return SetLastError(kZipOk);
}

int GetZipReaderLastError() {
    return g_readerLastError;
}

namespace {

// An entry name that stays inside the target folder: relative, no drive,
// no ".." part, no NUL.
bool IsSafeEntryName(const std::wstring& name) {
    if (name.empty() || name[0] == L'/') return false;
    if (name.size() >= 2 && name[1] == L':') return false;
    if (name.find(L'\0') != std::wstring::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find(L'/', start);
        if (end == std::wstring::npos) end = name.size();
        if (name.compare(start, end - start, L"..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool UnzipToFolder(std::vector<std::wstring>& names, const std::wstring& folder,
                   const std::wstring& archivePath, const ZRUnzipLimits& limits) {
    ZRZipHandle* handle = ZipOpenForRead(archivePath);
    if (handle == nullptr) return false;
    ZRZipItem item;
    if (GetZipItem(handle, -1, &item) != kZipOk) {
        CloseZipReader(handle);
        return false;
    }
    const int count = item.index;
    // The declared sizes first, so that an archive past the bounds writes
    // nothing at all. An entry that cannot be read fails in its turn below.
    uint64_t total = 0;
    for (int i = 0; i < count && GetZipItem(handle, i, &item) == kZipOk; ++i) {
        total += item.uncompressedSize;
        if (item.uncompressedSize > limits.maxEntryBytes || total > limits.maxTotalBytes) {
            CloseZipReader(handle);
            SetLastError(kZipErrorData);
            return false;
        }
    }
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'/' && base.back() != L'\\') base += L'/';
    for (int i = 0; i < count; ++i) {
        int rc = GetZipItem(handle, i, &item);
        if (rc == kZipOk && !IsSafeEntryName(item.name)) rc = kZipErrorOpen;
        std::wstring target = base + item.name;
        if (rc == kZipOk) {
            if (handle->kind != kZipReaderKind) {
                rc = kZipErrorWrongKind;
            } else {
                // The entry's folders are made below the target folder.
                if ((item.attributes & kZipAttrDirectory) == 0) {
                    const std::size_t slash = target.rfind(L'/');
                    if (slash != std::wstring::npos && slash > 0) {
                        platform::MakeDirectoryTree(target.substr(0, slash));
                    }
                }
                rc = UnzipItem(handle->reader, i, target);
            }
        }
        SetLastError(rc);
        if (rc != kZipOk) {
            CloseZipReader(handle);
            SetLastError(rc);
            return false;
        }
        names.push_back(target);
    }
    CloseZipReader(handle);
    return true;
}

}  // namespace Korvane
