// Program versions as the update check compares them: dotted numbers, part
// by part, so 2.100 is newer than 2.59 (as text it would be older).
#pragma once

#include <string>

namespace Korvane {

// Negative when a is older than b, 0 when equal, positive when newer. Each
// part is compared by the number its leading digits make (no digits: 0),
// then by the text after them; a missing part counts as 0, so 2.59 equals
// 2.59.0. Blanks around the whole version are ignored.
int CompareVersions(const std::wstring& a, const std::wstring& b);

// The version up to its second full stop: "2.59" of "2.59.0.199"; the whole
// text when it has fewer than two.
std::wstring MajorMinorOf(const std::wstring& version);

}  // namespace Korvane
