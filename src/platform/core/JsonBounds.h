// Bounds of a JSON text that comes from outside the program, checked before
// it is parsed: its length in bytes and its elements, counted as the parser
// will read the text, so that no text that would take the parser long or
// much memory ever reaches it.
#pragma once

#include <cstddef>
#include <string_view>

namespace Korvane::platform {

struct JsonBounds {
    std::size_t maxBytes = 0;
    // The elements: each "[", "{" and "," outside texts and comments. Each
    // value the parser makes past the first of a container follows a comma,
    // and each container opens with its bracket.
    std::size_t maxElements = 0;
};

// Whether `text` keeps within `bounds`, in one pass that stops at the first
// element past them. Nothing in a text ("...", with its escapes) or in a
// comment that the parser skips ("//" to the line's end, "/*" to "*/")
// counts; a text or comment left open runs to the end.
bool WithinJsonBounds(std::string_view text, const JsonBounds& bounds) noexcept;

}  // namespace Korvane::platform
