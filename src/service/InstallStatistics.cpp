#include "service/InstallStatistics.h"

#include <ctime>

#include "base/DeviceId.h"
#include "base/Md5.h"
#include "base/ProgramVersion.h"
#include "base/Shell.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttpManager.h"
#include "service/ServiceRequests.h"

namespace Korvane {
namespace {

std::wstring Trimmed(const std::wstring& text) {
    const wchar_t* blanks = L" \r\t\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::wstring MakeDeviceIdentifier(const std::wstring& macText, const std::wstring& diskSerial) {
    const std::wstring mac = macText.empty() ? std::wstring(L"000000000000") : macText;
    return Md5HexOfString(mac + Trimmed(diskSerial));
}

std::wstring GetDeviceIdentifier() {
    return MakeDeviceIdentifier(ZRAdapterInfo().GetMacAddress(), GetFixedDiskSerial());
}

void SendInstallStatistics(const std::wstring& action) {
    MCWinHttp* request = NewServiceRequest(nullptr, 0);
    ZRSingleton<MCWinHttpManager>::Instance().Start(
        request, InstallStatUrl(action, GetVersionText(), GetChannel(), GetDeviceIdentifier(),
                                static_cast<std::int64_t>(std::time(nullptr))));
}

}  // namespace Korvane
