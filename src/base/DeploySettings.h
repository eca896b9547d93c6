// Deployment constants (host tag, default site, service host): settings with
// defaults in "deploy.ini" of the program folder (installed from
// resources/settings/deploy.ini), each overridable by an environment
// variable so that tests can point the programs at their own servers.
#pragma once

#include <string>

namespace Korvane {

// The environment variable envName when set; else the value of key in
// section [Deploy] of deploy.ini in the program folder; else empty.
std::wstring GetDeploySetting(const char* envName, const wchar_t* key);

}  // namespace Korvane
