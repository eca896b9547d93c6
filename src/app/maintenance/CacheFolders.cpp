#include "app/maintenance/CacheFolders.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "base/Files.h"
#include "base/Strings.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FolderOwner.h"
#include "platform/core/Text.h"

namespace Korvane {

namespace p = platform;

CacheRootCheck CheckCacheRoot(const std::wstring& downloadDir) {
    if (downloadDir.empty() || !IsAbsolutePath(downloadDir)) return CacheRootCheck::NotAbsolute;
    const std::wstring folder = AbsoluteFolderPath(downloadDir);
    if (folder == L"/" || p::ResolvePath(folder) == L"/") return CacheRootCheck::Root;
    if (const char* home = std::getenv("HOME"); home && *home) {
        if (IsSameFolderByNameOrExisting(folder, p::FromNativePath(home)))
            return CacheRootCheck::HomeFolder;
    }
    if (p::CheckFolderOwner(folder) != p::FolderOwner::Own) return CacheRootCheck::Missing;
    return CacheRootCheck::Usable;
}

bool IsBookKeyName(const std::wstring& name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(),
                                            [](wchar_t c) { return p::HexDigitValue(c) >= 0; });
}

bool FindCacheFolders(const std::wstring& downloadDir, const std::vector<std::wstring>& shelfKeys,
                      const std::atomic<bool>* cancel, std::vector<std::wstring>& folders) {
    std::vector<std::wstring> keys;
    keys.reserve(shelfKeys.size());
    for (const std::wstring& key : shelfKeys) keys.push_back(Lowered(key));
    ZRFileFind find;
    ZRFileInfo info;
    for (bool more = find.FindFirst(info, CombinePath(downloadDir, L"*.*")); more;
         more = find.FindNext(info)) {
        if (cancel && cancel->load()) return false;
        if (!info.IsDirectory() || info.IsDotEntry() || !IsBookKeyName(info.name)) continue;
        if (std::find(keys.begin(), keys.end(), Lowered(info.name)) != keys.end()) continue;
        const std::wstring path = CombinePath(downloadDir, info.name);
        if (p::CheckFolderOwner(path) != p::FolderOwner::Own) continue;  // links included
        folders.push_back(path);
    }
    return true;
}

bool ReadShelfKeys(std::vector<std::wstring>& keys) {
    std::vector<MCShelfBookRecord> books;
    if (!MCBookDataBase::Instance().GetShelfBooks(books)) return false;
    for (const MCShelfBookRecord& book : books)
        keys.push_back(MakeBookKey(book.SiteID, book.StoryID));
    return true;
}

std::uint64_t MeasureFolderBytes(const std::wstring& folder) {
    std::uint64_t total = 0;
    ZRFileFind find;
    ZRFileInfo info;
    for (bool more = find.FindFirst(info, CombinePath(folder, L"*.*")); more;
         more = find.FindNext(info)) {
        if (info.IsDotEntry()) continue;
        const std::wstring path = CombinePath(folder, info.name);
        p::FileStatus status;
        if (!p::GetFileStatus(path, status, false)) continue;
        if (status.IsLink()) continue;
        total += status.IsDirectory() ? MeasureFolderBytes(path) : status.size;
    }
    return total;
}

std::wstring CacheFreedText(const CacheCleanOutcome& outcome) {
    if (outcome.deleted == 0) return L"书架以外的书没有缓存文件";
    static const wchar_t* const kUnits[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
    double size = static_cast<double>(outcome.freedBytes);
    int unit = 0;
    while (size >= 1024 && unit < 4) {
        size /= 1024;
        ++unit;
    }
    wchar_t amount[32];
    if (unit > 0 && size < 10) {
        swprintf(amount, 32, L"%.1f", size);
    } else {
        swprintf(amount, 32, L"%.0f", size);
    }
    return L"已删除 " + std::to_wstring(outcome.deleted) + L" 本书架以外的书的缓存，释放 " +
           amount + kUnits[unit];
}

CacheCleanOutcome CleanCache(const std::wstring& downloadDir,
                             const std::function<bool(std::vector<std::wstring>&)>& readShelf,
                             const std::atomic<bool>* cancel,
                             const std::function<void(int)>& progress) {
    CacheCleanOutcome outcome;
    outcome.root = CheckCacheRoot(downloadDir);
    if (outcome.root != CacheRootCheck::Usable) {
        outcome.result = CacheCleanResult::Refused;
        return outcome;
    }
    std::vector<std::wstring> keys;
    if (!readShelf(keys)) {
        outcome.result = CacheCleanResult::ShelfUnreadable;
        return outcome;
    }
    std::vector<std::wstring> folders;
    if (!FindCacheFolders(downloadDir, keys, cancel, folders)) {
        outcome.result = CacheCleanResult::Cancelled;
        return outcome;
    }
    outcome.found = static_cast<int>(folders.size());
    for (const std::wstring& folder : folders) {
        if (cancel && cancel->load()) {
            outcome.result = CacheCleanResult::Cancelled;
            return outcome;
        }
        const std::uint64_t bytes = MeasureFolderBytes(folder);
        DeleteFolder(folder);
        if (!p::PathExists(folder)) outcome.freedBytes += bytes;
        ++outcome.deleted;
        if (progress) progress(outcome.deleted * 100 / outcome.found);
    }
    if (folders.empty() && progress) progress(100);
    return outcome;
}

}  // namespace Korvane
