#include "database/MCSyncSender.h"

#include "base/Files.h"

namespace Korvane {
namespace {

constexpr wchar_t kPrefix[] = L"sender-";

// The slot of a sender name; -1 for any other text.
int SlotOf(const std::wstring& name) {
    const std::wstring prefix = kPrefix;
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 2 ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    int slot = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return -1;
        slot = slot * 10 + (name[i] - L'0');
    }
    return slot < MCSyncSender::kSlots ? slot : -1;
}

}  // namespace

std::wstring MCSyncSender::SlotPath(const std::wstring& databasePath, int slot) {
    return FileBesidePath(databasePath,
                          L"qelvo@TomelSyncSender" + std::to_wstring(slot) + L".lock");
}

bool MCSyncSender::Take(const std::wstring& databasePath) {
    if (Held()) return true;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!lock_.Open(SlotPath(databasePath, slot))) continue;
        if (lock_.Lock(0)) {
            name_ = kPrefix + std::to_wstring(slot);
            return true;
        }
        lock_.Close();
    }
    return false;
}

bool MCSyncSender::IsHeldElsewhere(const std::wstring& databasePath,
                                   const std::wstring& name) const {
    const int slot = SlotOf(name);
    if (slot < 0) return false;
    if (name == name_) return false;
    platform::FileLock probe;
    // A lock file that cannot be opened is taken as held: its rows wait
    // rather than go out twice.
    if (!probe.Open(SlotPath(databasePath, slot))) return true;
    if (!probe.Lock(0)) return true;
    probe.Unlock();
    return false;
}

}  // namespace Korvane
