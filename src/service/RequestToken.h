// The signature of the service requests that act on a user's data.
#pragma once

#include <string>

namespace Korvane {

// 32 upper-case hexadecimal digits of the MD5 of the UTF-8 bytes of
// timeText + userId + the deployment's salt (GetRequestSalt). With the fixed
// time text the token of a user depends only on the user id.
std::wstring MakeRequestToken(const std::wstring& userId, const std::wstring& timeText);

}  // namespace Korvane
