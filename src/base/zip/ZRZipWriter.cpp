#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "base/zip/ZRCrc32.h"
#include "base/zip/ZRDeflate.h"
#include "base/zip/ZROrderedWork.h"
#include "base/zip/ZRZip.h"
#include "base/zip/ZRZipBytes.h"
#include "base/zip/ZRZipTime.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"

namespace Korvane {

namespace {

constexpr uint16_t kVersionMadeBy = 0x0B17;
constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kFlagMaximumCompression = 0x0002;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr std::size_t kLocalExtraSize = 17;
constexpr std::size_t kCentralExtraSize = 9;
constexpr std::size_t kMaxNameBytes = 259;
constexpr std::size_t kCopyBufferSize = 16384;
constexpr uint64_t kMaxArchiveOffset = 0xFFFFFFFFull;

std::atomic<int> g_writerLastError{0};

int SetLastError(int code) {
    g_writerLastError = code;
    return code;
}

}  // namespace

// An entry's central record, with the local header's extra field that
// goes with it; the central extra field's length is `extraLength`.
struct ZRZipCentralRecord : ZipCentralFields {
    ZRZipCentralRecord() {
        versionMadeBy = kVersionMadeBy;
        versionNeeded = kVersionNeeded;
        extraLength = kCentralExtraSize;
    }
    std::string name;
    std::array<uint8_t, kLocalExtraSize> localExtra{};
    std::array<uint8_t, kCentralExtraSize> centralExtra{};
    uint16_t localExtraLength = kLocalExtraSize;
};

// What an entry takes from its source file besides the bytes.
struct ZipSourceFacts {
    uint32_t attributes = 0;
    int32_t times[3] = {};  // modification, access, creation
    uint32_t dosTime = 0;
    int64_t size = 0;  // -1 for a pipe or a device
};

// An entry compressed apart from the archive, with its final header fields;
// the archive writes it where its turn comes.
struct ZipPreparedEntry {
    int code = kZipOk;
    ZRZipCentralRecord record;
    std::vector<uint8_t> data;
};

class ZRZipWriter {
public:
    platform::File output;
    uint32_t baseOffset = 0;
    uint32_t offset = 0;
    bool closed = false;
    platform::File source;
    uint32_t bytesRead = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    std::array<uint8_t, kCopyBufferSize> buffer{};
    std::vector<ZRZipCentralRecord> entries;
    ZRDeflater deflater;

    int Add(const std::wstring& archiveName, const std::wstring& sourcePath, ZipEntryMode mode);
    int AddMany(const std::vector<ZRZipSource>& sources, const std::function<bool()>& stop);
    int Close();

private:
    long ReadSource(uint8_t* into, std::size_t size);
    bool WriteOutput(const uint8_t* data, std::size_t size);
    bool WriteLocalHeader(const ZRZipCentralRecord& r);
    int WritePrepared(ZipPreparedEntry& entry);
    void ResyncOffset();
};

namespace {

bool IsStoredExtension(std::wstring_view name) {
    std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return false;
    std::wstring_view ext = name.substr(dot);
    for (std::wstring_view known :
         {L".Z", L".zip", L".zoo", L".arc", L".lzh", L".arj", L".gz", L".tgz"}) {
        if (platform::EqualsNoCase(ext, known)) return true;
    }
    return false;
}

void PutExtendedTimes(uint8_t* local, uint8_t* central, const int32_t times[3]) {
    ZipBytes l(local);
    l.Put8('U').Put8('T').Put16(13).Put8(7);
    l.Put32(static_cast<uint32_t>(times[0]))
        .Put32(static_cast<uint32_t>(times[1]))
        .Put32(static_cast<uint32_t>(times[2]));
    ZipBytes c(central);
    c.Put8('U').Put8('T').Put16(5).Put8(7).Put32(static_cast<uint32_t>(times[0]));
}

}  // namespace

namespace {

bool LooksExecutable(platform::File& source, int64_t sourceSize);

bool ExamineSource(platform::File& source, const std::wstring& sourcePath, ZipSourceFacts& facts) {
    if (!platform::IsRegularFile(sourcePath)) {
        // A pipe or a device: no size, no attributes, the current time.
        facts.attributes = 0x80000000u;
        facts.size = -1;
        int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        facts.dosTime = UnixToDosDateTime(now);
        int32_t t = static_cast<int32_t>(ClampUnixTimeForArchive(now));
        facts.times[0] = facts.times[1] = facts.times[2] = t;
        return true;
    }
    platform::FileStatus status;
    if (!platform::GetFileStatus(sourcePath, status)) return false;
    if (status.size > kMaxArchiveOffset) return false;
    facts.size = static_cast<int64_t>(status.size);
    // The file status has no times before 1970; the modification time is
    // read in full here, and stands in for the others when they are missing.
    int64_t written = FileTimeToUnix(status.written);
    std::error_code ec;
    const auto lastWrite = std::filesystem::last_write_time(
        std::filesystem::path(platform::ToNativePath(sourcePath)), ec);
    if (!ec) {
        written = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::file_clock::to_sys(lastWrite).time_since_epoch())
                      .count();
    }
    const int64_t accessed = status.accessed != 0 ? FileTimeToUnix(status.accessed) : written;
    const int64_t created = status.created != 0 ? FileTimeToUnix(status.created) : written;
    facts.dosTime = UnixToDosDateTime(written);
    facts.times[0] = static_cast<int32_t>(ClampUnixTimeForArchive(written));
    facts.times[1] = static_cast<int32_t>(ClampUnixTimeForArchive(accessed));
    facts.times[2] = static_cast<int32_t>(ClampUnixTimeForArchive(created));
    const uint32_t windowsAttributes = status.attributes & 0x37;
    uint32_t attributes = windowsAttributes;
    attributes |= (windowsAttributes & platform::kAttrDirectory) ? 0x40000000u : 0x80000000u;
    attributes |= 0x01000000u;  // owner may read
    if ((windowsAttributes & platform::kAttrReadOnly) == 0) attributes |= 0x00800000u;
    if (LooksExecutable(source, facts.size)) attributes |= 0x00400000u;
    facts.attributes = attributes;
    return source.Seek(0, 0) == 0;
}

// An MZ program with a PE, NE, LE or MZ header where its offset points.
bool LooksExecutable(platform::File& source, int64_t sourceSize) {
    if (sourceSize <= 40) return false;
    uint8_t head[64];
    if (source.Read(head, sizeof head) != static_cast<int64_t>(sizeof head)) return false;
    if (head[0] != 'M' || head[1] != 'Z') return false;
    uint32_t h = ReadLe32(head + 60);
    if (uint64_t(h) + 52 >= static_cast<uint64_t>(sourceSize)) return false;
    uint8_t sig[4];
    if (source.Seek(h, 0) != static_cast<int64_t>(h) || source.Read(sig, 4) != 4) return false;
    uint32_t v = ReadLe32(sig);
    return v == 0x4550 || v == 0x454E || v == 0x454C || v == 0x5A4D;
}

// The entry's name ('/' separated, in the ANSI code page, every character
// kept) and method.
int NameEntry(const std::wstring& archiveName, ZipEntryMode mode, ZRZipCentralRecord& r) {
    std::wstring wide = archiveName;
    std::replace(wide.begin(), wide.end(), L'\\', L'/');
    bool replaced = false;
    bool ok = true;
    std::string name = platform::WideToCodePage(platform::kAnsiCodePage, wide, 0, &replaced, &ok);
    if (!ok || replaced || name.empty() || name.size() > kMaxNameBytes) return kZipErrorArgument;
    r.name = std::move(name);
    r.method = mode == ZipEntryMode::StoredPlain || IsStoredExtension(wide) ? kMethodStored
                                                                            : kMethodDeflated;
    if (mode == ZipEntryMode::StoredPlain) r.localExtraLength = r.extraLength = 0;
    return kZipOk;
}

// The header fields known before the data: sizes follow it.
void DescribeSource(const ZipSourceFacts& facts, ZRZipCentralRecord& r) {
    r.flags = kZipFlagSizesFollow;
    if (r.method == kMethodDeflated) r.flags |= kFlagMaximumCompression;
    r.dosDateTime = facts.dosTime;
    r.uncompressedSize = static_cast<uint32_t>(facts.size);
    r.compressedSize =
        r.method == kMethodStored ? (facts.size < 0 ? 0 : static_cast<uint32_t>(facts.size)) : 0;
    r.externalAttributes = facts.attributes;
    PutExtendedTimes(r.localExtra.data(), r.centralExtra.data(), facts.times);
}

// Reads, checks and compresses one entry into memory, as Add would write it.
void PrepareEntry(const ZRZipSource& from, ZRDeflater& deflater, ZipPreparedEntry& entry) {
    ZRZipCentralRecord& r = entry.record;
    entry.code = NameEntry(from.archiveName, from.mode, r);
    if (entry.code != kZipOk) return;
    platform::File source;
    ZipSourceFacts facts;
    if (!source.Open(from.sourcePath, platform::File::Access::Read,
                     platform::File::Creation::OpenExisting) ||
        !ExamineSource(source, from.sourcePath, facts)) {
        entry.code = kZipErrorOpen;
        return;
    }
    DescribeSource(facts, r);
    std::vector<uint8_t> bytes;
    if (facts.size > 0) bytes.reserve(static_cast<std::size_t>(facts.size));
    std::array<uint8_t, kCopyBufferSize> chunk;
    for (;;) {
        const int64_t n = source.Read(chunk.data(), chunk.size());
        if (n < 0 || bytes.size() + static_cast<uint64_t>(n) > kMaxArchiveOffset) {
            entry.code = kZipErrorData;
            return;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
    }
    r.crc = UpdateCrc32(0, bytes.data(), bytes.size());
    r.uncompressedSize = static_cast<uint32_t>(bytes.size());
    if (r.method == kMethodStored) {
        // Stored as read: the bytes themselves become the entry's data.
        entry.data = std::move(bytes);
    } else {
        const uint8_t* data = bytes.data();
        std::size_t pos = 0;
        const bool ok = deflater.Compress(
            [&](uint8_t* into, std::size_t want) -> long {
                const std::size_t n = std::min(want, bytes.size() - pos);
                if (n != 0) std::memcpy(into, data + pos, n);
                pos += n;
                return static_cast<long>(n);
            },
            [&](const uint8_t* out, std::size_t n) {
                if (entry.data.size() + n > kMaxArchiveOffset) return false;
                entry.data.insert(entry.data.end(), out, out + n);
                return true;
            });
        if (!ok) {
            entry.code = kZipErrorData;
            return;
        }
    }
    r.flags &= static_cast<uint16_t>(~kZipFlagSizesFollow);
    r.compressedSize = static_cast<uint32_t>(entry.data.size());
}
}  // namespace

long ZRZipWriter::ReadSource(uint8_t* into, std::size_t size) {
    int64_t n = source.Read(into, size);
    if (n < 0 || uint64_t(bytesRead) + uint64_t(n) > kMaxArchiveOffset) return -1;
    bytesRead += static_cast<uint32_t>(n);
    crc = UpdateCrc32(crc, into, static_cast<std::size_t>(n));
    return static_cast<long>(n);
}

bool ZRZipWriter::WriteOutput(const uint8_t* data, std::size_t size) {
    if (uint64_t(offset) + uint64_t(compressedSize) + size > kMaxArchiveOffset) return false;
    if (!output.WriteAll(data, size)) return false;
    compressedSize += static_cast<uint32_t>(size);
    return true;
}

bool ZRZipWriter::WriteLocalHeader(const ZRZipCentralRecord& r) {
    std::vector<uint8_t> header(kZipLocalHeaderSize + r.name.size() + r.localExtraLength);
    ZipBytes b(header.data());
    b.Put32(kZipLocalSignature)
        .Put16(kVersionNeeded)
        .Put16(r.flags)
        .Put16(r.method)
        .Put32(r.dosDateTime);
    b.Put32(r.crc).Put32(r.compressedSize).Put32(r.uncompressedSize);
    b.Put16(static_cast<uint16_t>(r.name.size())).Put16(r.localExtraLength);
    b.PutBytes(r.name.data(), r.name.size()).PutBytes(r.localExtra.data(), r.localExtraLength);
    return output.WriteAll(header.data(), header.size());
}

// After a failed entry the file position is where its partial data ended;
// the next entry starts there, so the offsets stay true.
void ZRZipWriter::ResyncOffset() {
    int64_t pos = output.Seek(0, 1);
    if (pos >= static_cast<int64_t>(baseOffset) &&
        uint64_t(pos) - baseOffset <= kMaxArchiveOffset) {
        offset = static_cast<uint32_t>(uint64_t(pos) - baseOffset);
    }
}

int ZRZipWriter::Add(const std::wstring& archiveName, const std::wstring& sourcePath,
                     ZipEntryMode mode) {
    ZRZipCentralRecord r;
    const int named = NameEntry(archiveName, mode, r);
    if (named != kZipOk) return named;
    if (entries.size() >= 0xFFFF) return kZipErrorData;  // the end record counts in 16 bits

    if (!source.Open(sourcePath, platform::File::Access::Read,
                     platform::File::Creation::OpenExisting)) {
        return kZipErrorOpen;
    }
    ZipSourceFacts facts;
    if (!ExamineSource(source, sourcePath, facts)) {
        source.Close();
        return kZipErrorOpen;
    }
    bytesRead = 0;
    crc = 0;
    compressedSize = 0;

    DescribeSource(facts, r);
    r.localHeaderOffset = offset;
    const std::string& name = r.name;

    const uint64_t headerSize = kZipLocalHeaderSize + name.size() + r.localExtraLength;
    if (uint64_t(offset) + headerSize > kMaxArchiveOffset || !WriteLocalHeader(r)) {
        source.Close();
        ResyncOffset();
        return kZipErrorData;
    }
    offset += static_cast<uint32_t>(headerSize);

    bool dataOk = true;
    if (r.method == kMethodStored) {
        dataOk = CopyChunks(
            buffer.data(), buffer.size(),
            [this](uint8_t* into, std::size_t size) { return ReadSource(into, size); },
            [this](const uint8_t* data, std::size_t size) { return WriteOutput(data, size); });
    } else {
        // The compressor writes through the 16 KiB buffer of its own.
        dataOk = deflater.Compress(
            [this](uint8_t* into, std::size_t size) { return ReadSource(into, size); },
            [this](const uint8_t* data, std::size_t size) { return WriteOutput(data, size); });
    }
    source.Close();
    if (!dataOk) {
        ResyncOffset();
        return kZipErrorData;
    }
    offset += compressedSize;

    r.flags &= static_cast<uint16_t>(~kZipFlagSizesFollow);
    r.crc = crc;
    r.compressedSize = compressedSize;
    r.uncompressedSize = bytesRead;
    const int64_t headerPos = int64_t(baseOffset) + r.localHeaderOffset;
    const int64_t endPos = int64_t(baseOffset) + offset;
    if (output.Seek(headerPos, 0) != headerPos || !WriteLocalHeader(r) ||
        output.Seek(endPos, 0) != endPos) {
        output.Seek(endPos, 0);
        return kZipErrorData;
    }
    entries.push_back(std::move(r));
    return kZipOk;
}

int ZRZipWriter::WritePrepared(ZipPreparedEntry& entry) {
    if (entry.code != kZipOk) return entry.code;
    if (entries.size() >= 0xFFFF) return kZipErrorData;  // the end record counts in 16 bits
    ZRZipCentralRecord& r = entry.record;
    r.localHeaderOffset = offset;
    const uint64_t headerSize = kZipLocalHeaderSize + r.name.size() + r.localExtraLength;
    if (uint64_t(offset) + headerSize + entry.data.size() > kMaxArchiveOffset) {
        return kZipErrorData;
    }
    if (!WriteLocalHeader(r) || !output.WriteAll(entry.data.data(), entry.data.size())) {
        ResyncOffset();
        return kZipErrorData;
    }
    offset += static_cast<uint32_t>(headerSize + entry.data.size());
    entries.push_back(std::move(r));
    return kZipOk;
}

int ZRZipWriter::AddMany(const std::vector<ZRZipSource>& sources,
                         const std::function<bool()>& stop) {
    int result = kZipOk;
    const bool whole = RunInOrder<ZipPreparedEntry>(
        sources.size(),
        [&](std::size_t i) {
            // Each worker keeps one compressor for all the entries it takes.
            thread_local ZRDeflater compressor;
            ZipPreparedEntry entry;
            PrepareEntry(sources[i], compressor, entry);
            return entry;
        },
        [&](std::size_t, ZipPreparedEntry& entry) {
            result = WritePrepared(entry);
            return result == kZipOk;
        },
        stop);
    if (!whole && result == kZipOk) result = kZipErrorData;
    return result;
}

int ZRZipWriter::Close() {
    int result = kZipOk;
    if (!closed) {
        const uint32_t directoryStart = offset;
        bool ok = true;
        for (const ZRZipCentralRecord& r : entries) {
            if (!ok) break;
            std::vector<uint8_t> header(kZipCentralHeaderSize + r.name.size() + r.extraLength);
            ZipCentralFields f = r;
            f.nameLength = static_cast<uint16_t>(r.name.size());
            PutCentralFields(header.data(), f);
            ZipBytes(header.data() + kZipCentralHeaderSize)
                .PutBytes(r.name.data(), r.name.size())
                .PutBytes(r.centralExtra.data(), r.extraLength);
            if (uint64_t(offset) + header.size() > kMaxArchiveOffset ||
                !output.WriteAll(header.data(), header.size())) {
                ok = false;
                break;
            }
            offset += static_cast<uint32_t>(header.size());
        }
        if (ok) {
            uint8_t end[kZipEndRecordSize];
            ZipBytes b(end);
            const auto count = static_cast<uint16_t>(entries.size());
            b.Put32(kZipEndSignature).Put16(0).Put16(0).Put16(count).Put16(count);
            b.Put32(offset - directoryStart).Put32(directoryStart).Put16(0);
            ok = output.WriteAll(end, sizeof end);
        }
        if (!ok) result = kZipErrorData;
        closed = true;
    }
    entries.clear();
    if (!output.Close()) result = kZipErrorData;
    return result;
}

ZRZipHandle* CreateZipFile(const std::wstring& path) {
    auto* writer = new ZRZipWriter;
    if (path.empty() || !writer->output.Open(path, platform::File::Access::Write,
                                             platform::File::Creation::CreateAlways)) {
        delete writer;
        SetLastError(kZipErrorOpen);
        return nullptr;
    }
    auto* handle = new ZRZipHandle;
    handle->kind = kZipWriterKind;
    handle->writer = writer;
    SetLastError(kZipOk);
    return handle;
}

int AddFileToZip(ZRZipHandle* handle, const std::wstring& archiveName,
                 const std::wstring& sourcePath, ZipEntryMode mode) {
    if (handle == nullptr) return SetLastError(kZipErrorArgument);
    if (handle->kind != kZipWriterKind || handle->writer == nullptr) {
        return SetLastError(kZipErrorWrongKind);
    }
    return SetLastError(handle->writer->Add(archiveName, sourcePath, mode));
}

int AddFilesToZip(ZRZipHandle* handle, const std::vector<ZRZipSource>& sources,
                  const std::function<bool()>& stop) {
    if (handle == nullptr) return SetLastError(kZipErrorArgument);
    if (handle->kind != kZipWriterKind || handle->writer == nullptr) {
        return SetLastError(kZipErrorWrongKind);
    }
    return SetLastError(handle->writer->AddMany(sources, stop));
}

int CloseZipWriter(ZRZipHandle* handle) {
    if (handle == nullptr) return SetLastError(kZipErrorArgument);
    if (handle->kind != kZipWriterKind || handle->writer == nullptr) {
        return SetLastError(kZipErrorWrongKind);
    }
    int result = handle->writer->Close();
    delete handle->writer;
    delete handle;
    return SetLastError(result);
}

int GetZipWriterLastError() {
    return g_writerLastError;
}

}  // namespace Korvane
