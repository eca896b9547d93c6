#include "database/BookPaths.h"

#include "base/Md5.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

namespace {

// The book's folder, created when nothing exists at its path.
std::wstring EnsureBookFolder(const std::wstring& siteId, const std::wstring& storyId)
{
    std::wstring folder = BookFolderPath(siteId, storyId);
    if (folder.empty()) return folder;
    if (!platform::PathExists(folder)) platform::MakeDirectoryTree(folder, 0700);
    return folder;
}

}  // namespace

std::wstring MakeBookKey(const std::wstring& siteId, const std::wstring& storyId)
{
    return Md5HexOfString(siteId + storyId);
}

std::wstring BookFolderPath(const std::wstring& siteId, const std::wstring& storyId)
{
    const std::wstring downloadDir = MCSettings::GetDownloadDir();
    if (downloadDir.empty()) return std::wstring();
    return downloadDir + MakeBookKey(siteId, storyId) + L"/";
}

std::wstring ChapterTextPath(const std::wstring& siteId, const std::wstring& storyId, const std::wstring& chapterId)
{
    const std::wstring folder = EnsureBookFolder(siteId, storyId);
    if (folder.empty()) return folder;
    return folder + Md5HexOfString(chapterId) + L".txt";
}

std::wstring GetBookCoverPath(const std::wstring& siteId, const std::wstring& storyId)
{
    const std::wstring folder = EnsureBookFolder(siteId, storyId);
    if (folder.empty()) return folder;
    return folder + L"cover.jpg";
}

}  // namespace Korvane
