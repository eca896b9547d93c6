#include "platform/core/JsonBounds.h"

#include "platform/core/JsonParse.h"

namespace Korvane::platform {

bool WithinJsonBounds(std::string_view text, const JsonBounds& bounds) noexcept {
    if (text.size() > bounds.maxBytes) return false;
    std::size_t elements = 0;
    std::size_t i = 0;
    while (i < text.size() && (i = text.find_first_of("\"/[{,", i)) != std::string_view::npos) {
        switch (text[i]) {
            case '"':
                i = JsonTextEnd(text, i + 1);
                break;
            case '/':
                i = JsonCommentEnd(text, i);
                break;
            default:
                if (++elements > bounds.maxElements) return false;
                ++i;
                break;
        }
    }
    return true;
}

}  // namespace Korvane::platform
