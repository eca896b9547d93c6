// Trace lines of the main program for whoever watches it (tests, support):
// written to the standard error stream when $TOMEL_TRACE is set, else
// dropped.
#pragma once

#include <string>

namespace Korvane {

void MCTrace(const std::wstring& text);

}  // namespace Korvane
