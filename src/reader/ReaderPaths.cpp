#include "reader/ReaderPaths.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "database/BookPaths.h"
#include "database/MCSettings.h"

namespace Korvane {

namespace {

std::wstring InFolder(const std::wstring& folder, const wchar_t* name) {
    return folder.empty() ? std::wstring() : folder + name;
}

size_t LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"/\\");
}

}  // namespace

std::wstring GetContentPagePath() {
    return InFolder(GetModelFolder(), L"content.html");
}
std::wstring GetChapterListPagePath() {
    return InFolder(GetModelFolder(), L"list2.html");
}
std::wstring GetLoadingPagePath() {
    return InFolder(GetModelFolder(), L"loading.html");
}
std::wstring GetErrorPagePath() {
    return InFolder(GetCacheFolder(), L"Error.html");
}

std::wstring BookListPagePath(const std::wstring& siteId, const std::wstring& storyId) {
    const std::wstring key = MakeBookKey(siteId, storyId);
    const std::wstring dir = MCSettings::GetDownloadDir();
    return dir.empty() ? std::wstring() : dir + key + L"/" + key + L".list";
}

std::wstring GetBookCoverPathIfExists(const std::wstring& siteId, const std::wstring& storyId) {
    std::wstring path = GetBookCoverPath(siteId, storyId);
    return !path.empty() && PathExists(path) ? path : std::wstring();
}

std::wstring ExtractTaggedValue(const std::wstring& text, const std::wstring& name) {
    return RegexSearchGroup1(text, FormatString(L"(?i)%s=<\\[(.*?)\\]>", name));
}

std::wstring GetExtensionOfPath(const std::wstring& path) {
    size_t sep = LastSeparator(path);
    std::wstring last = sep == std::wstring::npos ? path : path.substr(sep);
    size_t dot = last.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : last.substr(dot);
}

std::wstring GetFileTitleOfPath(const std::wstring& path) {
    size_t sep = LastSeparator(path);
    std::wstring last = sep == std::wstring::npos ? path : path.substr(sep + 1);
    size_t dot = last.rfind(L'.');
    return dot == std::wstring::npos ? last : last.substr(0, dot);
}

}  // namespace Korvane
