// The wire form of a window.external call between a page and the program.
// The page sends one JSON object per access:
//   {"k": key, "n": name, "m": "call" | "get", "t": types, "a": [values]}
// where types holds one letter per argument (u undefined, z null, b boolean,
// n number, s string) and values the arguments in the page's order. The
// program answers {"t": letter, "v": value} or {"e": message}. Before any
// page script runs, the document tells the program the key it made for
// itself: {"k": key, "n": "", "m": "open", "t": "", "a": []}.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonQuote.h"
#include "platform/web/ScriptValue.h"

namespace Korvane::platform {

struct BridgeCall {
    std::string key;
    std::wstring name;
    bool propertyGet = false;            // read as a property, not called
    bool open = false;                   // the document's key, no call
    std::vector<ScriptValue> arguments;  // in the page's order
};

// Bounds of a call's body. A call is a name and a few arguments; these leave
// room for texts of megabytes and thousands of arguments, and a body within
// them is parsed in a moment.
inline constexpr std::size_t kMaxBridgeBytes = 8u << 20;
inline constexpr std::size_t kMaxBridgeElements = 65536;

enum class BridgeBody {
    Call,      // `call` holds it
    TooLarge,  // past the bounds: refused before it is parsed
    Bad,       // not a call in the form above (a body nested past kJsonMaxDepth among them)
};

// A page's body never makes it throw; `call` is set only for a call.
BridgeBody DecodeBridgeCall(std::string_view body, BridgeCall* call) noexcept;
std::string EncodeBridgeAnswer(const ScriptValue& value);
std::string EncodeBridgeError(const std::string& message);

}  // namespace Korvane::platform
