#include <gtest/gtest.h>
#include <netinet/in.h>

#include "platform/net/Connectivity.h"

namespace Korvane::platform {
namespace {

TEST(Connectivity, AnInterfaceThatIsUpRunningAndAddressedCounts) {
    const InterfaceAddress lo{"lo", true, true, true, AF_INET, false};
    const InterfaceAddress eth{"eth0", true, true, false, AF_INET, false};
    const InterfaceAddress down{"eth1", false, false, false, AF_INET, false};
    const InterfaceAddress noCarrier{"eth2", true, false, false, AF_INET, false};
    const InterfaceAddress linkLocal{"eth3", true, true, false, AF_INET6, true};
    const InterfaceAddress global6{"eth4", true, true, false, AF_INET6, false};
    const InterfaceAddress packet{"eth5", true, true, false, AF_PACKET, false};
    struct Case {
        std::vector<InterfaceAddress> addresses;
        bool connected;
    };
    const Case cases[] = {
        {{}, false},
        {{lo}, false},
        {{lo, down, noCarrier, linkLocal, packet}, false},
        {{lo, eth}, true},
        {{lo, linkLocal, global6}, true},
    };
    for (const Case& c : cases) {
        std::string names;
        for (const auto& a : c.addresses) names += a.name + " ";
        EXPECT_EQ(HasConnectedInterface(c.addresses), c.connected) << names;
    }
}

}  // namespace
}  // namespace Korvane::platform
