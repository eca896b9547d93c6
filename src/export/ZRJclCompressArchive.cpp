#include "export/ZRJclCompressArchive.h"

#include "base/Files.h"

namespace Korvane {

namespace {

std::wstring EntryPath(const std::wstring& prefix, const std::wstring& name) {
    if (prefix.empty()) return name;
    if (prefix.back() == L'/' || prefix.back() == L'\\') return prefix + name;
    return prefix + L'/' + name;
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

bool ZRJclCompressArchive::AddFolder(const std::wstring& entryPrefix, const std::wstring& folder) {
    if (!Handle) return false;
    ZRFileFind find;
    ZRFileInfo info;
    if (!find.FindFirst(info, CombinePath(folder, L"*.*"))) return true;
    do {
        if (info.IsDotEntry()) continue;
        const std::wstring source = CombinePath(folder, info.name);
        const std::wstring entry = EntryPath(entryPrefix, info.name);
        const bool ok = info.IsDirectory() ? AddFolder(entry, source) : AddFile(entry, source);
        if (!ok) return false;
    } while (find.FindNext(info));
    return true;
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
