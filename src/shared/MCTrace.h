// Trace lines of the main program for whoever watches it (tests, support):
// written to the standard error stream when $TOMEL_TRACE is set, else
// dropped.
#pragma once

#include <string>

namespace Korvane {

void MCTrace(const std::wstring& text);

// The line MCTrace writes for `text`, for a caller that writes it itself
// (one that may not wait on the stream); empty when tracing is off.
std::string MCTraceLine(const std::wstring& text);

}  // namespace Korvane
