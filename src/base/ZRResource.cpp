#include "base/ZRResource.h"

#include <mutex>
#include <vector>

namespace Korvane {
namespace {

struct Table {
    const ZRResourceEntry* entries;
    std::size_t count;
};

// Function-local so that registration from other translation units' static
// initialisers finds it constructed.
std::vector<Table>& Tables() {
    static std::vector<Table> tables;
    return tables;
}

std::mutex& TablesLock() {
    static std::mutex lock;
    return lock;
}

bool SameType(std::string_view a, const char* b) {
    std::string_view bv(b);
    if (a.size() != bv.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = bv[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

template <typename Match>
std::optional<std::string_view> Find(std::string_view type, Match match) {
    std::lock_guard<std::mutex> guard(TablesLock());
    for (const Table& t : Tables()) {
        for (std::size_t i = 0; i < t.count; ++i) {
            const ZRResourceEntry& e = t.entries[i];
            if (SameType(type, e.type) && match(e)) {
                return std::string_view(reinterpret_cast<const char*>(e.begin),
                                        static_cast<std::size_t>(e.end - e.begin));
            }
        }
    }
    return std::nullopt;
}

}  // namespace

void RegisterResources(const ZRResourceEntry* entries, std::size_t count) {
    std::lock_guard<std::mutex> guard(TablesLock());
    Tables().push_back({entries, count});
}

std::optional<std::string_view> FindResourceData(std::string_view type, unsigned id) {
    return Find(type, [id](const ZRResourceEntry& e) { return !e.name && e.id == id; });
}

std::optional<std::string_view> FindResourceData(std::string_view type, std::string_view name) {
    return Find(type, [name](const ZRResourceEntry& e) { return e.name && name == e.name; });
}

}  // namespace Korvane
