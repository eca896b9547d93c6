#include "app/web/ServiceDownPage.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/TemplateFill.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

namespace {
constexpr unsigned kServiceDownTemplate = 613;
}  // namespace

std::wstring WriteServiceDownPage() {
    const std::wstring folder = GetCacheFolder();
    if (folder.empty()) return {};
    const std::string page = LoadResourceText(kServiceDownTemplate);
    if (page.empty()) return {};
    CreateFolderTree(folder);
    const std::wstring path = CombinePath(folder, kServiceDownPageName);
    if (!platform::WriteFileAtomic(path, page, 0600)) return {};
    return path;
}

bool IsServiceDownPage(const std::wstring& url) {
    const std::wstring name = std::wstring(L"/") + kServiceDownPageName;
    return url.rfind(L"file:", 0) == 0 && url.size() > name.size() &&
           url.compare(url.size() - name.size(), name.size(), name) == 0;
}

}  // namespace Korvane
