#include "app/timers/CacheSizeWalk.h"

#include "app/maintenance/CacheFolders.h"
#include "base/Files.h"
#include "database/MCSettings.h"

namespace Korvane {

std::uint64_t MeasureCacheBytes(const std::wstring& downloadDir,
                                const std::vector<std::wstring>& shelfKeys) {
    std::vector<std::wstring> folders;
    FindCacheFolders(downloadDir, shelfKeys, nullptr, folders);
    std::uint64_t total = 0;
    for (const std::wstring& folder : folders) {
        ZRFileFind find;
        ZRFileInfo info;
        for (bool more = find.FindFirst(info, CombinePath(folder, L"*.*")); more;
             more = find.FindNext(info)) {
            if (info.IsDirectory()) continue;
            total += GetFileSizeByPath(CombinePath(folder, info.name));
        }
    }
    return total;
}

bool CacheReminderDue() {
    const std::wstring dir = MCSettings::GetDownloadDir();
    std::vector<std::wstring> keys;
    if (dir.empty() || !ReadShelfKeys(keys)) return false;
    return CacheOverLimit(MeasureCacheBytes(dir, keys), MCSettings::GetClearCacheSize());
}

}  // namespace Korvane
