#include "base/DeviceId.h"

#include <algorithm>

#include "platform/core/DeviceInfo.h"
#include "platform/core/Text.h"

namespace Korvane {

std::wstring FormatAdapterMac(const std::array<uint8_t, 6>& bytes) {
    static const wchar_t* digits = L"0123456789abcdef";
    std::wstring text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

ZRAdapterInfo::ZRAdapterInfo() {
    CollectAdapters();
    CollectTransports();
    CollectNetworkCards();
}

ZRAdapterInfo::ZRAdapterInfo(std::vector<AdapterRecord> a, std::vector<TransportRecord> t,
                             std::vector<NetworkCardRecord> c)
    : adapters_(std::move(a)), transports_(std::move(t)), networkCards_(std::move(c)) {}

bool ZRAdapterInfo::CollectAdapters() {
    for (const auto& nic : platform::ListNetworkInterfaces()) {
        if (!nic.hasMac) continue;
        AdapterRecord r;
        r.name = platform::Utf8ToWide(nic.name);
        r.description = platform::Utf8ToWide(nic.description);
        r.ipAddress = platform::Utf8ToWide(nic.ipAddress);
        r.ipMask = platform::Utf8ToWide(nic.ipMask);
        r.macBytes = nic.mac;
        r.macText = FormatAdapterMac(nic.mac);
        r.operStatus = nic.operational ? kAdapterOperational : 2;
        r.inOctets = nic.receivedBytes;
        adapters_.push_back(std::move(r));
    }
    return !adapters_.empty();
}

bool ZRAdapterInfo::CollectTransports() {
    return false;
}

bool ZRAdapterInfo::CollectNetworkCards() {
    for (const auto& nic : platform::ListNetworkInterfaces()) {
        if (!nic.physical) continue;
        NetworkCardRecord card;
        card.serviceName = platform::Utf8ToWide(nic.name);
        card.description = platform::Utf8ToWide(nic.description);
        card.connectionName = card.serviceName;
        networkCards_.push_back(std::move(card));
    }
    return true;
}

std::wstring ZRAdapterInfo::GetMacAddress() const {
    auto isCard = [this](const std::wstring& name) {
        return std::any_of(networkCards_.begin(), networkCards_.end(),
                           [&](const NetworkCardRecord& c) { return c.serviceName == name; });
    };
    std::vector<const AdapterRecord*> keptAdapters;
    for (const auto& a : adapters_) {
        if (isCard(a.name)) keptAdapters.push_back(&a);
    }
    std::vector<const TransportRecord*> keptTransports;
    for (const auto& t : transports_) {
        if (isCard(t.name)) keptTransports.push_back(&t);
    }
    if (keptAdapters.empty() && keptTransports.empty()) return {};

    const AdapterRecord* best = nullptr;
    std::wstring fallback;
    for (const AdapterRecord* a : keptAdapters) {
        if (a->operStatus != kAdapterOperational) {
            fallback = a->macText;
        } else if (best == nullptr || a->inOctets > best->inOctets) {
            best = a;
        }
    }
    std::wstring result = best != nullptr ? best->macText : fallback;
    if (result.empty()) {
        for (const TransportRecord* t : keptTransports) {
            if (!t->macText.empty()) return t->macText;
        }
    }
    return result;
}

ZRDiskIdentify::Record ZRDiskIdentify::MakeRecord(const std::string& serial, bool fixed) {
    Record r{};
    r[0] = fixed ? 0x40 : 0x80;
    // Twenty characters in words 10 to 19, blank padded, high byte first.
    std::string field = serial.substr(0, 20);
    field.resize(20, ' ');
    for (std::size_t i = 0; i < 20; i += 2) {
        r[20 + i] = static_cast<uint8_t>(field[i + 1]);
        r[20 + i + 1] = static_cast<uint8_t>(field[i]);
    }
    return r;
}

bool ZRDiskIdentify::Enumerate() {
    Clear();
    for (const auto& disk : platform::ListDisks()) Add(MakeRecord(disk.serial, disk.fixed));
    return !records_.empty();
}

bool ZRDiskIdentify::Add(const Record& record) {
    if (std::find(records_.begin(), records_.end(), record) != records_.end()) return false;
    records_.push_back(record);
    return true;
}

std::string ZRDiskIdentify::GetSerial(std::size_t index) const {
    if (index >= records_.size()) return {};
    const Record& r = records_[index];
    std::string serial;
    for (std::size_t word = 10; word < 20; ++word) {
        serial += static_cast<char>(r[word * 2 + 1]);
        serial += static_cast<char>(r[word * 2]);
    }
    serial = serial.substr(0, serial.find('\0'));
    while (!serial.empty() && serial.back() == ' ') serial.pop_back();
    return serial;
}

bool ZRDiskIdentify::IsFixed(std::size_t index) const {
    return index < records_.size() && (records_[index][0] & 0x40) != 0;
}

}  // namespace Korvane
