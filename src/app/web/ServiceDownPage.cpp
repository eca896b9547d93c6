#include "app/web/ServiceDownPage.h"

#include <string_view>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/TemplateFill.h"
#include "platform/core/FileSystem.h"
#include "platform/core/OwnPages.h"

namespace Korvane {

namespace {

constexpr unsigned kServiceDownTemplate = 613;

const wchar_t* FileName(MCDownPage page) {
    return page == MCDownPage::Page ? kPageDownPageName : kServiceDownPageName;
}

}  // namespace

std::wstring WriteServiceDownPage(MCDownPage page) {
    const std::wstring folder = GetCacheFolder();
    if (folder.empty()) return {};
    std::string text = LoadResourceText(kServiceDownTemplate);
    if (text.empty()) return {};
    // The page shows the words of its cause.
    constexpr std::string_view kCause = "{#Cause#}";
    const std::size_t at = text.find(kCause);
    if (at != std::string::npos) {
        text.replace(at, kCause.size(), page == MCDownPage::Page ? "page" : "service");
    }
    CreateFolderTree(folder);
    const std::wstring path = CombinePath(folder, FileName(page));
    if (!platform::WriteFileAtomic(path, text, 0600)) return {};
    // Its 重试 calls the program: the page bridge answers it as ours.
    platform::AddOwnPage(path);
    return path;
}

bool IsServiceDownPage(const std::wstring& url, MCDownPage page) {
    const std::wstring name = std::wstring(L"/") + FileName(page);
    return url.rfind(L"file:", 0) == 0 && url.size() > name.size() &&
           url.compare(url.size() - name.size(), name.size(), name) == 0;
}

}  // namespace Korvane
