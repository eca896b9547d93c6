// The page side of the bridge: the user script that defines window.external.
#pragma once

#include <string>

namespace Korvane::platform {

inline constexpr const char* kBridgeScheme = "tomelbridge";

// The script for a view whose calls carry `key` (hexadecimal digits only).
std::string MakeBridgeScript(const std::string& key);

}  // namespace Korvane::platform
