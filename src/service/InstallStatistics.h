// The install statistics the main program sends when its window starts: the
// action, the program version, the channel of "set.ini" and the device
// identifier. The reply is not read.
#pragma once

#include <string>

namespace Korvane {

// The machine's identifier: the MD5 (32 upper-case hexadecimal digits) of
// the preferred network adapter's address text ("000000000000" without
// one) followed by the first fixed disk's serial, trimmed of blanks, CR,
// tab and LF.
std::wstring GetDeviceIdentifier();
// The same from the two facts.
std::wstring MakeDeviceIdentifier(const std::wstring& macText, const std::wstring& diskSerial);

// Starts the statistics request of `action` ("RUN") on the request manager.
void SendInstallStatistics(const std::wstring& action);

}  // namespace Korvane
