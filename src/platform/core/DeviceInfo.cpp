#include "platform/core/DeviceInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

namespace fs = std::filesystem;

bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    text = s.str();
    return true;
}

std::string ReadTrimmed(const fs::path& path) {
    std::string text;
    return ReadText(path, text) ? TrimAscii(text) : std::string();
}

bool ParseMac(const std::string& text, std::array<uint8_t, 6>& mac) {
    unsigned v[6];
    char tail;
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &tail) != 6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i]);
    return true;
}

// "DRIVER=e1000e" from a uevent file.
std::string UeventValue(const fs::path& path, const std::string& key) {
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind(key + "=", 0) == 0) return TrimAscii(line.substr(key.size() + 1));
    }
    return {};
}

void AddIpv4Addresses(std::vector<NetworkInterfaceInfo>& list) {
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return;
    for (ifaddrs* a = all; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || a->ifa_name == nullptr) {
            continue;
        }
        for (auto& info : list) {
            if (info.name != a->ifa_name || !info.ipAddress.empty()) continue;
            char buf[INET_ADDRSTRLEN];
            if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf,
                          sizeof buf)) {
                info.ipAddress = buf;
            }
            if (a->ifa_netmask != nullptr &&
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, buf,
                          sizeof buf)) {
                info.ipMask = buf;
            }
        }
    }
    freeifaddrs(all);
}

}  // namespace

std::vector<NetworkInterfaceInfo> ListNetworkInterfaces(const std::string& sysRoot) {
    std::vector<std::pair<long, NetworkInterfaceInfo>> found;
    std::error_code ec;
    const fs::path netDir = fs::path(sysRoot) / "class" / "net";
    for (const auto& entry : fs::directory_iterator(netDir, ec)) {
        const fs::path dir = entry.path();
        NetworkInterfaceInfo info;
        info.name = dir.filename().string();
        info.hasMac =
            ParseMac(ReadTrimmed(dir / "address"), info.mac) &&
            std::any_of(info.mac.begin(), info.mac.end(), [](uint8_t b) { return b != 0; });
        info.physical = fs::exists(dir / "device", ec);
        info.description = UeventValue(dir / "device" / "uevent", "DRIVER");
        info.operational = ReadTrimmed(dir / "operstate") == "up";
        const std::string rx = ReadTrimmed(dir / "statistics" / "rx_bytes");
        info.receivedBytes = rx.empty() ? 0 : std::strtoull(rx.c_str(), nullptr, 10);
        const std::string index = ReadTrimmed(dir / "ifindex");
        found.emplace_back(index.empty() ? 0 : std::strtol(index.c_str(), nullptr, 10),
                           std::move(info));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NetworkInterfaceInfo> list;
    for (auto& f : found) list.push_back(std::move(f.second));
    if (sysRoot == "/sys") AddIpv4Addresses(list);
    return list;
}

std::vector<DiskInfo> ListDisks(const std::string& sysRoot, const std::string& udevRoot) {
    std::vector<DiskInfo> disks;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(sysRoot) / "block", ec)) {
        const fs::path dir = entry.path();
        if (!fs::exists(dir / "device", ec)) continue;  // loop, ram, zram, device mapper
        DiskInfo disk;
        disk.name = dir.filename().string();
        disk.fixed = ReadTrimmed(dir / "removable") == "0";
        // NVMe and SCSI report the serial on the device, virtio on the disk,
        // SATA through udev; the unit serial page is the last resort.
        disk.serial = ReadTrimmed(dir / "device" / "serial");
        if (disk.serial.empty()) disk.serial = ReadTrimmed(dir / "serial");
        if (disk.serial.empty()) {
            const std::string dev = ReadTrimmed(dir / "dev");
            if (!dev.empty()) {
                std::ifstream f(fs::path(udevRoot) / ("b" + dev));
                std::string line;
                while (std::getline(f, line)) {
                    if (line.rfind("E:ID_SERIAL_SHORT=", 0) == 0) {
                        disk.serial = TrimAscii(line.substr(18));
                    }
                }
            }
        }
        if (disk.serial.empty()) {
            std::string page;
            if (ReadText(dir / "device" / "vpd_pg80", page) && page.size() > 4) {
                disk.serial = TrimAscii(page.substr(4, static_cast<unsigned char>(page[3])));
            }
        }
        disks.push_back(std::move(disk));
    }
    std::sort(disks.begin(), disks.end(),
              [](const DiskInfo& a, const DiskInfo& b) { return a.name < b.name; });
    return disks;
}

}  // namespace Korvane::platform
