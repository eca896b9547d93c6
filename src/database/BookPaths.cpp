#include "database/BookPaths.h"

#include "base/Md5.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

namespace {

std::wstring FolderOfKey(const std::wstring& bookKey) {
    const std::wstring downloadDir = MCSettings::GetDownloadDir();
    if (downloadDir.empty()) return std::wstring();
    return downloadDir + bookKey + L"/";
}

}  // namespace

bool MakeBookDataFolder(const std::wstring& path) {
    return !path.empty() && platform::MakeDirectoryTree(path, 0700);
}

std::wstring MakeBookKey(const std::wstring& siteId, const std::wstring& storyId) {
    return Md5HexOfString(siteId + storyId);
}

std::wstring BookFolderPath(const std::wstring& siteId, const std::wstring& storyId) {
    return FolderOfKey(MakeBookKey(siteId, storyId));
}

std::wstring BookFolderOf(const std::wstring& bookKey) {
    std::wstring folder = FolderOfKey(bookKey);
    if (folder.empty()) return folder;
    if (!platform::PathExists(folder)) MakeBookDataFolder(folder);
    return folder;
}

std::wstring ChapterFileName(const std::wstring& chapterId) {
    return Md5HexOfString(chapterId) + L".txt";
}

std::wstring ImageFileName(const std::wstring& address) {
    return Md5HexOfString(address);
}

std::wstring ChapterTextPath(const std::wstring& siteId, const std::wstring& storyId,
                             const std::wstring& chapterId) {
    const std::wstring folder = BookFolderOf(MakeBookKey(siteId, storyId));
    if (folder.empty()) return folder;
    return folder + ChapterFileName(chapterId);
}

std::wstring GetBookCoverPath(const std::wstring& siteId, const std::wstring& storyId) {
    const std::wstring folder = BookFolderOf(MakeBookKey(siteId, storyId));
    if (folder.empty()) return folder;
    return folder + L"cover.jpg";
}

}  // namespace Korvane
