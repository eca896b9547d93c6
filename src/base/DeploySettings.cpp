#include "base/DeploySettings.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/Folders.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace Korvane {
namespace {

// deploy.ini is installed with the program and does not change while it
// runs: each key is read from disk once (requests ask for the host tag and
// the default site on every attempt).
std::wstring FileSetting(const wchar_t* key) {
    static std::mutex lock;
    static std::map<std::wstring, std::wstring> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const std::wstring folder = platform::ProgramFolder();
    std::wstring value;
    if (!folder.empty()) {
        value = platform::IniGetString(folder + L"/deploy.ini", L"Deploy", key, L"");
    }
    cache.emplace(key, value);
    return value;
}

}  // namespace

std::wstring GetDeploySetting(const char* envName, const wchar_t* key) {
    if (const char* value = std::getenv(envName)) return platform::Utf8ToWide(value);
    return FileSetting(key);
}

}  // namespace Korvane
