// Parsing JSON text that comes from outside the program: a page, a site, the
// service or a file. The parser recurses once per container, so nesting is
// bounded before it runs: text nested past the bound never reaches it, and
// nothing it throws (its own limits, memory running out) leaves ParseJson.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Korvane::platform {

// Containers inside one another that any text may hold: far more than the
// programs' JSON uses, far less than the parser's own stack limit.
inline constexpr std::size_t kJsonMaxDepth = 256;

struct JsonReadRules {
    // Containers inside one another (at most kJsonMaxDepth).
    std::size_t maxDepth = kJsonMaxDepth;
    // A container past maxDepth refuses the whole text; with this set, the
    // outermost list entry holding it reads as null instead and the entries
    // beside it stay (one outside every list still refuses the text).
    bool leaveOutDeepEntries = false;
    // An escape of half a surrogate pair ("\ud800" not followed by the escape
    // of a low half, or a low half alone) reads as U+FFFD. Without this the
    // parser refuses the text for it, or joins a high half with whatever
    // escape follows ("\ud800\u0041" as U+10041).
    bool mendLoneSurrogates = false;
    // Nothing after the value, no member named twice.
    bool strict = false;
};

// Past the comment that starts at `at` (a "/" outside texts), as the parser
// skips it: "//" to the line's end, "/*" past its "*/" (an unclosed one to
// the text's end); `at` + 1 when none starts there.
std::size_t JsonCommentEnd(std::string_view text, std::size_t at) noexcept;

// Past the quote that ends the text ("...", with its escapes) whose opening
// quote is before `at`; the text's end when it is left open.
std::size_t JsonTextEnd(std::string_view text, std::size_t at) noexcept;

// False, with a null root, when the text is no JSON or breaks a rule;
// `error` (when given) then says why. A number past a double's range (1e999)
// reads as the largest double of its sign, where the parser alone would
// refuse the whole text for it; one too small for a double reads as 0.
bool ParseJson(std::string_view text, Json::Value* root, const JsonReadRules& rules = {},
               std::string* error = nullptr) noexcept;

}  // namespace Korvane::platform
