// The page side of the bridge: the user script that defines window.external.
#pragma once

#include <string>

namespace Korvane::platform {

inline constexpr const char* kBridgeScheme = "tomelbridge";

// The script that defines window.external in a view's top frame.
std::string MakeBridgeScript();

// Whether a text has the form of a document's key: 32 hexadecimal digits in
// lower case.
bool IsBridgeKey(const std::string& text);

}  // namespace Korvane::platform
