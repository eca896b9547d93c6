// The main program's string table (embedded resources "STRINGS").
#pragma once

#include <string>

namespace Korvane {

inline constexpr unsigned kStrProductName = 1001;     // window title, tray tip, dialog titles
inline constexpr unsigned kStrVersionFormat = 1002;   // "%d.%d.%d.%d"
inline constexpr unsigned kStrSearchByName = 1003;    // search box placeholder, by title
inline constexpr unsigned kStrSearchByAuthor = 1004;  // search box placeholder, by author

// The string of that id; empty for id 0.
std::wstring LoadStringResource(unsigned id);

}  // namespace Korvane
