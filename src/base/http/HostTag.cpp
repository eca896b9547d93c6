#include "base/http/HostTag.h"

#include "base/DeploySettings.h"

namespace Korvane {

std::wstring GetHostTag() {
    return GetDeploySetting("TOMEL_HOST_TAG", L"HostTag");
}

}  // namespace Korvane
