// The fixed host tag: six lower-case ASCII letters sent as the Host header of
// every request to the default novel site and to the product's web service.
#pragma once

#include <string>

namespace Korvane {

// $TOMEL_HOST_TAG when set; else the value HostTag of section [Deploy] in
// "deploy.ini" of the program folder (installed from
// resources/settings/deploy.ini); empty when neither gives one.
std::wstring GetHostTag();

}  // namespace Korvane
