#include "platform/net/Connectivity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace Korvane::platform {

bool HasConnectedInterface(const std::vector<InterfaceAddress>& addresses) {
    for (const InterfaceAddress& a : addresses) {
        if (!a.up || !a.running || a.loopback) continue;
        if (a.family == AF_INET) return true;
        if (a.family == AF_INET6 && !a.ipv6LinkLocal) return true;
    }
    return false;
}

bool InternetGetConnectedState() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    std::vector<InterfaceAddress> addresses;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        InterfaceAddress a;
        a.name = i->ifa_name ? i->ifa_name : "";
        a.up = (i->ifa_flags & IFF_UP) != 0;
        a.running = (i->ifa_flags & IFF_RUNNING) != 0;
        a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        a.family = i->ifa_addr->sa_family;
        if (a.family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            a.ipv6LinkLocal = IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr);
        }
        addresses.push_back(std::move(a));
    }
    freeifaddrs(list);
    return HasConnectedInterface(addresses);
}

}  // namespace Korvane::platform
