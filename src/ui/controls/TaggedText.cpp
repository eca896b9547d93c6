#include "ui/controls/TaggedText.h"

#include "platform/gui/Render.h"

namespace Korvane {

std::wstring EscapeTaggedText(const std::wstring& text) {
    return platform::EscapeHtmlText(text);
}

}  // namespace Korvane
