// fuzz-options: -max_len=300000 -timeout=30
// JSON from outside under every set of rules (the first byte picks them):
// nothing thrown, nothing read deeper than the bound, and no lone half of a
// surrogate pair left in a text the mending rule read.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/JsonParse.h"

namespace {

// Containers inside one another in a value (0 for a scalar).
std::size_t Depth(const Json::Value& value) {
    std::size_t deepest = 0;
    if (value.isArray() || value.isObject()) {
        for (const Json::Value& inner : value) {
            const std::size_t d = Depth(inner);
            if (d > deepest) deepest = d;
        }
        return deepest + 1;
    }
    return 0;
}

// The UTF-8 form of a surrogate (ED A0..BF xx), which only a lone "\u"
// escape of one makes the parser write.
bool HoldsASurrogate(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xED &&
            static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
            return true;
        }
    }
    return false;
}

bool TextsHoldASurrogate(const Json::Value& value) {
    if (value.isString()) return HoldsASurrogate(value.asString());
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            if (HoldsASurrogate(name) || TextsHoldASurrogate(value[name])) return true;
        }
    }
    if (value.isArray()) {
        for (const Json::Value& inner : value) {
            if (TextsHoldASurrogate(inner)) return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned pick = data[0];
    Korvane::platform::JsonReadRules rules;
    rules.maxDepth = 1 + (pick & 0x0F);
    rules.leaveOutDeepEntries = (pick & 0x10) != 0;
    rules.mendLoneSurrogates = (pick & 0x20) != 0;
    rules.strict = (pick & 0x40) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    Json::Value root;
    if (!Korvane::platform::ParseJson(text, &root, rules)) {
        if (!root.isNull()) std::abort();
        return 0;
    }
    if (Depth(root) > rules.maxDepth) std::abort();
    // Only escapes are mended. A raw ED byte may hold a surrogate's form itself,
    // or make one with the first byte an escape writes after it ("\xED\ud326"
    // reads as ED ED 8C A6), so the check holds for texts without raw ED bytes.
    if (rules.mendLoneSurrogates && text.find('\xED') == std::string_view::npos &&
        TextsHoldASurrogate(root)) {
        std::abort();
    }
    return 0;
}
