#include "shared/MCTrace.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Text.h"

namespace Korvane {

void MCTrace(const std::wstring& text) {
    static const bool enabled = std::getenv("TOMEL_TRACE") != nullptr;
    if (enabled) {
        std::fprintf(stderr, "tomel: %s\n", platform::WideToUtf8(text).c_str());
        std::fflush(stderr);
    }
}

}  // namespace Korvane
