#include "shared/MCTrace.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Text.h"

namespace Korvane {

std::string MCTraceLine(const std::wstring& text) {
    static const bool enabled = std::getenv("TOMEL_TRACE") != nullptr;
    return enabled ? "tomel: " + platform::WideToUtf8(text) + "\n" : std::string();
}

void MCTrace(const std::wstring& text) {
    const std::string line = MCTraceLine(text);
    if (line.empty()) return;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace Korvane
