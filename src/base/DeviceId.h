// The two hardware facts of the machine's identifier: the hardware address
// of its preferred physical network adapter and the serial number of its
// first fixed disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

// One network interface.
struct AdapterRecord {
    std::wstring name;  // "eth0"
    std::wstring description;
    std::wstring ipAddress;
    std::wstring ipMask;
    std::wstring gateway;  // not known here; empty
    std::wstring macText;  // twelve lower-case hexadecimal digits
    std::array<uint8_t, 6> macBytes{};
    uint32_t operStatus = 0;  // 5 when operational
    uint64_t inOctets = 0;    // bytes received
};

inline constexpr uint32_t kAdapterOperational = 5;

// A transport address of the network stack; Linux has no NetBIOS transports,
// so this list stays empty here.
struct TransportRecord {
    std::wstring name;
    std::wstring macText;
    std::array<uint8_t, 6> macBytes{};
};

// A physical network card: an interface that a device backs.
struct NetworkCardRecord {
    std::wstring serviceName;  // the interface name, matched against AdapterRecord::name
    std::wstring description;
    std::wstring connectionName;
};

// Six bytes as twelve lower-case hexadecimal digits.
std::wstring FormatAdapterMac(const std::array<uint8_t, 6>& bytes);

class ZRAdapterInfo {
public:
    // Collects adapters, transports and network cards, in this order.
    ZRAdapterInfo();
    // An object over given lists, collecting nothing.
    ZRAdapterInfo(std::vector<AdapterRecord> adapters, std::vector<TransportRecord> transports,
                  std::vector<NetworkCardRecord> networkCards);

    // The preferred physical adapter's address text, or empty: among the
    // adapters that are network cards, the operational one that received
    // the most bytes (the first on a tie), else the last non-operational
    // one, else the first transport of a card with an address.
    std::wstring GetMacAddress() const;

private:
    bool CollectAdapters();
    bool CollectTransports();
    bool CollectNetworkCards();

    std::vector<AdapterRecord> adapters_;
    std::vector<TransportRecord> transports_;
    std::vector<NetworkCardRecord> networkCards_;
};

// IDENTIFY records of the machine's disks: 256 words, word 0 the
// configuration (bit 6 fixed, bit 7 removable), words 10 to 19 the serial
// number with the first character of each pair in the high byte.
class ZRDiskIdentify {
public:
    using Record = std::array<uint8_t, 512>;

    ~ZRDiskIdentify() { Clear(); }

    // Clears the list and collects one record per disk; true when any.
    bool Enumerate();
    // Adds a record unless an equal one is held; true when added.
    bool Add(const Record& record);
    // The serial of record `index`: trailing blanks removed, cut at the
    // first zero byte; empty for an index out of range.
    std::string GetSerial(std::size_t index) const;
    // Whether record `index` describes a fixed disk.
    bool IsFixed(std::size_t index) const;
    std::size_t Count() const { return records_.size(); }
    void Clear() { records_.clear(); }

    // A record for a disk with this serial (at most 20 characters kept).
    static Record MakeRecord(const std::string& serial, bool fixed);

private:
    std::vector<Record> records_;
};

}  // namespace Korvane
