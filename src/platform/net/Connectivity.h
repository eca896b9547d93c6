// Whether the computer is connected to a network: a network interface other
// than loopback is up, running and has an address (an IPv4 address, or an
// IPv6 address that is not link-local). Like the system's own test, this
// says nothing of whether a given host answers.
#pragma once

#include <string>
#include <vector>

namespace Korvane::platform {

bool InternetGetConnectedState();

// One address of a network interface, as the test sees it.
struct InterfaceAddress {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    int family = 0;              // AF_INET, AF_INET6, or another family
    bool ipv6LinkLocal = false;  // fe80::/10
};

// The decision over a list of addresses (the whole of the test but the
// system call).
bool HasConnectedInterface(const std::vector<InterfaceAddress>& addresses);

}  // namespace Korvane::platform
