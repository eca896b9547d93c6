// The program's one version, set in the build (the project version of
// CMakeLists.txt). Both programs report it, the service requests send it and
// the update check compares it.
#pragma once

#include <string>

namespace Korvane {

// The version as "%d.%d.%d.%d", for example "2.59.0.199".
std::wstring GetVersionText();

}  // namespace Korvane
