#include "service/RequestToken.h"

#include "base/Md5.h"
#include "service/ServiceDeploy.h"

namespace Korvane {

std::wstring MakeRequestToken(const std::wstring& userId, const std::wstring& timeText) {
    return Md5HexOfString(timeText + userId + GetRequestSalt());
}

}  // namespace Korvane
