// Installed font families by what they can show, straight from fontconfig
// (safe on any thread).
#pragma once

#include <string>
#include <vector>

namespace Korvane::platform {

// Families that cover Simplified Chinese first, then the other families;
// each family once, each group sorted.
std::vector<std::wstring> ListFontFamiliesChineseFirst();

}  // namespace Korvane::platform
