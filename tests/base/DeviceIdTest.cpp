#include <gtest/gtest.h>

#include "base/DeviceId.h"
#include "base/Shell.h"
#include "base/shell/ShellTestSupport.h"
#include "platform/core/DeviceInfo.h"
#include "platform/core/Text.h"

namespace Korvane {
namespace {

using namespace shelltest;

AdapterRecord Adapter(const std::wstring& name, const std::wstring& mac, bool up,
                      uint64_t received) {
    AdapterRecord a;
    a.name = name;
    a.macText = mac;
    a.operStatus = up ? kAdapterOperational : 2;
    a.inOctets = received;
    return a;
}

NetworkCardRecord Card(const std::wstring& name) {
    return {name, L"", name};
}

TEST(AdapterChoiceTest, PrefersTheBusiestOperationalNetworkCard) {
    struct Case {
        const char* what;
        std::vector<AdapterRecord> adapters;
        std::vector<TransportRecord> transports;
        std::vector<NetworkCardRecord> cards;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}, {}, L""},
        {"no card matches", {Adapter(L"eth0", L"aa", true, 1)}, {}, {Card(L"wlan0")}, L""},
        {"more received octets wins",
         {Adapter(L"eth0", L"aa", true, 10), Adapter(L"eth1", L"bb", true, 20)},
         {},
         {Card(L"eth0"), Card(L"eth1")},
         L"bb"},
        {"the first of equal counts",
         {Adapter(L"eth0", L"aa", true, 20), Adapter(L"eth1", L"bb", true, 20)},
         {},
         {Card(L"eth1"), Card(L"eth0")},
         L"aa"},
        {"the only operational adapter is not a card: the last non-operational card",
         {Adapter(L"eth0", L"aa", false, 0), Adapter(L"virbr0", L"cc", true, 99),
          Adapter(L"eth1", L"bb", false, 0)},
         {},
         {Card(L"eth0"), Card(L"eth1")},
         L"bb"},
        {"names compare with case", {Adapter(L"ETH0", L"aa", true, 1)}, {}, {Card(L"eth0")}, L""},
        {"a transport of a card when no adapter gives one",
         {Adapter(L"virbr0", L"cc", true, 1)},
         {{L"eth9", L"", {}}, {L"eth0", L"dd", {}}, {L"eth1", L"ee", {}}},
         {Card(L"eth0"), Card(L"eth1"), Card(L"eth9")},
         L"dd"},
    };
    for (const auto& c : cases) {
        ZRAdapterInfo info(c.adapters, c.transports, c.cards);
        EXPECT_EQ(info.GetMacAddress(), c.expected) << c.what;
    }
    EXPECT_EQ(FormatAdapterMac({0x02, 0xFC, 0x00, 0x0A, 0xB1, 0xFF}), L"02fc000ab1ff");
}

TEST(DiskIdentifyTest, SerialsComeFromTheRecordsAndEqualRecordsAreHeldOnce) {
    ZRDiskIdentify disks;
    EXPECT_TRUE(disks.Add(ZRDiskIdentify::MakeRecord("WD-WCC4N1234567", true)));
    EXPECT_FALSE(disks.Add(ZRDiskIdentify::MakeRecord("WD-WCC4N1234567", true)));
    EXPECT_TRUE(disks.Add(ZRDiskIdentify::MakeRecord("    ", true)));
    EXPECT_TRUE(disks.Add(ZRDiskIdentify::MakeRecord("  LEADING", false)));
    EXPECT_TRUE(disks.Add(ZRDiskIdentify::MakeRecord("ABCDEFGHIJKLMNOPQRSTUVWXYZ", true)));
    EXPECT_EQ(disks.Count(), 4u);
    EXPECT_EQ(disks.GetSerial(0), "WD-WCC4N1234567");
    EXPECT_EQ(disks.GetSerial(1), "");
    EXPECT_EQ(disks.GetSerial(2), "  LEADING");
    EXPECT_EQ(disks.GetSerial(3), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(disks.GetSerial(9), "");
    EXPECT_TRUE(disks.IsFixed(0));
    EXPECT_FALSE(disks.IsFixed(2));

    // IDENTIFY byte order: the first character of each pair in the high byte.
    ZRDiskIdentify::Record r = ZRDiskIdentify::MakeRecord("AB", true);
    EXPECT_EQ(r[0], 0x40);
    EXPECT_EQ(r[20], 'B');
    EXPECT_EQ(r[21], 'A');
    // A zero byte ends the serial.
    r[23] = 'C';
    r[22] = '\0';
    ZRDiskIdentify single;
    single.Add(r);
    EXPECT_EQ(single.GetSerial(0), "ABC");
    single.Clear();
    EXPECT_EQ(single.Count(), 0u);
}

// A small sysfs and udev database in a folder.
class FakeSysfsTest : public ::testing::Test {
protected:
    void Disk(const std::string& name, const std::string& removable, const std::string& dev,
              bool device = true) {
        const fs::path d = dir_ / "sys" / "block" / name;
        WriteText(d / "removable", removable + "\n");
        WriteText(d / "dev", dev + "\n");
        if (device) fs::create_directories(d / "device");
    }
    void Nic(const std::string& name, int index, const std::string& mac, const std::string& state,
             uint64_t rx, bool device) {
        const fs::path d = dir_ / "sys" / "class" / "net" / name;
        WriteText(d / "ifindex", std::to_string(index) + "\n");
        WriteText(d / "address", mac + "\n");
        WriteText(d / "operstate", state + "\n");
        WriteText(d / "statistics" / "rx_bytes", std::to_string(rx) + "\n");
        if (device) WriteText(d / "device" / "uevent", "DRIVER=e1000e\nPCI_ID=8086:15B8\n");
    }
    TempDir dir_;
};

TEST_F(FakeSysfsTest, DisksReportTheirSerialFromEachSource) {
    Disk("sda", "0", "8:0");  // SATA: from udev
    WriteText(dir_ / "udev" / "b8:0",
              "S:disk/by-id/ata-X\nE:ID_SERIAL=WDC_WD10-123\nE:ID_SERIAL_SHORT=WD-123 \n");
    Disk("nvme0n1", "0", "259:0");
    WriteText(dir_ / "sys" / "block" / "nvme0n1" / "device" / "serial", "  S4EWNX0N123456     \n");
    Disk("vda", "0", "254:0");
    WriteText(dir_ / "sys" / "block" / "vda" / "serial", "virtio-serial");
    Disk("sdb", "1", "8:16");  // removable, serial from the unit serial page
    WriteText(dir_ / "sys" / "block" / "sdb" / "device" / "vpd_pg80",
              std::string("\0\x80\0\x06USB123", 10));
    Disk("loop0", "0", "7:0", false);
    Disk("sdc", "0", "8:32");  // nothing known

    const auto disks = platform::ListDisks((dir_ / "sys").string(), (dir_ / "udev").string());
    ASSERT_EQ(disks.size(), 5u);
    struct Expect {
        const char* name;
        bool fixed;
        const char* serial;
    };
    const Expect expected[] = {{"nvme0n1", true, "S4EWNX0N123456"},
                               {"sda", true, "WD-123"},
                               {"sdb", false, "USB123"},
                               {"sdc", true, ""},
                               {"vda", true, "virtio-serial"}};
    for (std::size_t i = 0; i < disks.size(); ++i) {
        EXPECT_EQ(disks[i].name, expected[i].name);
        EXPECT_EQ(disks[i].fixed, expected[i].fixed) << disks[i].name;
        EXPECT_EQ(disks[i].serial, expected[i].serial) << disks[i].name;
    }
}

TEST_F(FakeSysfsTest, InterfacesInIndexOrderWithStateAndTraffic) {
    Nic("wlan0", 3, "3c:22:fb:00:11:22", "up", 5000, true);
    Nic("lo", 1, "00:00:00:00:00:00", "unknown", 100, false);
    Nic("eth0", 2, "02:FC:00:00:00:01", "down", 0, true);
    Nic("ib0", 4, "80:00:00:48:fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:01", "up", 1, true);
    const auto list = platform::ListNetworkInterfaces((dir_ / "sys").string());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "lo");
    EXPECT_FALSE(list[0].hasMac);
    EXPECT_FALSE(list[0].physical);
    EXPECT_EQ(list[1].name, "eth0");
    EXPECT_TRUE(list[1].hasMac);
    EXPECT_EQ(list[1].mac, (std::array<uint8_t, 6>{0x02, 0xFC, 0, 0, 0, 1}));
    EXPECT_FALSE(list[1].operational);
    EXPECT_TRUE(list[1].physical);
    EXPECT_EQ(list[1].description, "e1000e");
    EXPECT_EQ(list[2].name, "wlan0");
    EXPECT_TRUE(list[2].operational);
    EXPECT_EQ(list[2].receivedBytes, 5000u);
    EXPECT_EQ(list[3].name, "ib0");
    EXPECT_FALSE(list[3].hasMac);
}

TEST(DeviceIdTest, ThisMachineGivesConsistentFacts) {
    // Whatever this machine has, the chosen address is one of its physical
    // interfaces' and the disk serial one of its fixed disks'.
    ZRAdapterInfo info;
    const std::wstring mac = info.GetMacAddress();
    if (!mac.empty()) {
        EXPECT_EQ(mac.size(), 12u);
        bool found = false;
        for (const auto& nic : platform::ListNetworkInterfaces()) {
            if (nic.physical && nic.hasMac && FormatAdapterMac(nic.mac) == mac) found = true;
        }
        EXPECT_TRUE(found);
    }
    const std::wstring serial = GetFixedDiskSerial();
    std::wstring expected;
    for (const auto& disk : platform::ListDisks()) {
        if (disk.fixed && !disk.serial.empty()) {
            expected = platform::CodePageToWide(936, disk.serial.substr(0, 20));
            while (!expected.empty() && expected.back() == L' ') expected.pop_back();
            break;
        }
    }
    EXPECT_EQ(serial, expected);
}

}  // namespace
}  // namespace Korvane
