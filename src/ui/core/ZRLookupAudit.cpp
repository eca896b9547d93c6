#include "ui/core/ZRLookupAudit.h"

#include <mutex>
#include <utility>

#include "platform/gui/Window.h"
#include "ui/core/ZRControl.h"

namespace Korvane {

namespace {

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<ZRLookupMiss>& Misses() {
    static std::vector<ZRLookupMiss> misses;
    return misses;
}

}  // namespace

std::atomic<bool> ZRLookupAudit::enabled_{false};

std::wstring ZRLookupMiss::Describe() const {
    std::wstring text = window + L": " + control + L" wanted class " + std::to_wstring(wantedClass);
    text += foundClass < 0 ? L", found none" : L", found class " + std::to_wstring(foundClass);
    return text;
}

void ZRLookupAudit::Record(platform::HWindow window, const std::wstring& control, int wantedClass,
                           const ZRControl* found) {
    ZRLookupMiss miss;
    miss.window = window && platform::IsWindow(window) ? platform::GetClassName(window) : L"?";
    miss.control = control;
    miss.wantedClass = wantedClass;
    miss.foundClass = found ? found->GetClass() : -1;
    std::lock_guard<std::mutex> lock(Mutex());
    Misses().push_back(std::move(miss));
}

std::vector<ZRLookupMiss> ZRLookupAudit::Take() {
    std::lock_guard<std::mutex> lock(Mutex());
    return std::exchange(Misses(), {});
}

}  // namespace Korvane
