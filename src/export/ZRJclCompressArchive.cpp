#include "export/ZRJclCompressArchive.h"

#include <vector>

#include "base/Files.h"

namespace Korvane {

namespace {

std::wstring EntryPath(const std::wstring& prefix, const std::wstring& name) {
    if (prefix.empty()) return name;
    if (prefix.back() == L'/' || prefix.back() == L'\\') return prefix + name;
    return prefix + L'/' + name;
}

// The files below folder, depth first in the order the folder lists them.
void ListFolder(const std::wstring& prefix, const std::wstring& folder,
                std::vector<ZRZipSource>& files) {
    ZRFileFind find;
    ZRFileInfo info;
    if (!find.FindFirst(info, CombinePath(folder, L"*.*"))) return;
    do {
        if (info.IsDotEntry()) continue;
        const std::wstring source = CombinePath(folder, info.name);
        const std::wstring entry = EntryPath(prefix, info.name);
        if (info.IsDirectory()) {
            ListFolder(entry, source, files);
        } else {
            files.push_back({entry, source, ZipEntryMode::ByName});
        }
    } while (find.FindNext(info));
}

}  // namespace

ZRJclCompressArchive::~ZRJclCompressArchive() {
    Close();
}

bool ZRJclCompressArchive::Create(const std::wstring& path) {
    Close();
    Handle = CreateZipFile(path);
    return Handle != nullptr;
}

bool ZRJclCompressArchive::AddFile(const std::wstring& entryName, const std::wstring& sourcePath) {
    if (!Handle) return false;
    return AddFileToZip(Handle, entryName, sourcePath) == kZipOk;
}

bool ZRJclCompressArchive::AddStoredFile(const std::wstring& entryName,
                                         const std::wstring& sourcePath) {
    if (!Handle) return false;
    return AddFileToZip(Handle, entryName, sourcePath, ZipEntryMode::StoredPlain) == kZipOk;
}

bool ZRJclCompressArchive::AddFolder(const std::wstring& entryPrefix, const std::wstring& folder,
                                     const std::atomic<int>* cancel) {
    if (!Handle) return false;
    std::vector<ZRZipSource> files;
    ListFolder(entryPrefix, folder, files);
    const bool done =
        AddFilesToZip(Handle, files, [cancel] { return cancel && cancel->load() != 0; }) == kZipOk;
    return done;
}

bool ZRJclCompressArchive::Close() {
    if (!Handle) return true;
    ZRZipHandle* handle = Handle;
    Handle = nullptr;
    const int result =
        handle->kind == kZipWriterKind ? CloseZipWriter(handle) : CloseZipReader(handle);
    return result == kZipOk;
}

}  // namespace Korvane
