// Hardware facts for the device identifier: the machine's network interfaces
// (hardware address, state, traffic, whether a physical device backs them)
// and its disks (fixed or removable, serial number). Everything is read from
// sysfs, the udev database and getifaddrs, without root.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::platform {

struct NetworkInterfaceInfo {
    std::string name;         // "eth0"
    std::string description;  // the driver's name, empty when unknown
    std::array<uint8_t, 6> mac{};
    bool hasMac = false;    // an Ethernet-style six-byte address
    std::string ipAddress;  // first IPv4 address and mask, dotted
    std::string ipMask;
    bool physical = false;     // a device backs it (not loopback, bridge, tunnel...)
    bool operational = false;  // operstate "up"
    uint64_t receivedBytes = 0;
};

// Interfaces in the order of their kernel index. `sysRoot` is the sysfs
// mount; addresses come from getifaddrs only when it is "/sys".
std::vector<NetworkInterfaceInfo> ListNetworkInterfaces(const std::string& sysRoot = "/sys");

struct DiskInfo {
    std::string name;    // "sda", "nvme0n1", "vda"
    bool fixed = false;  // not removable
    std::string serial;  // as the device reports it, trimmed; empty when unknown
};

// Block devices that a hardware device backs (loop, RAM and mapper devices
// are left out), sorted by name.
std::vector<DiskInfo> ListDisks(const std::string& sysRoot = "/sys",
                                const std::string& udevRoot = "/run/udev/data");

}  // namespace Korvane::platform
