#include "base/RegexBudget.h"

#include <algorithm>
#include <utility>

#include "platform/core/Thread.h"

namespace Korvane {
namespace {

thread_local ZRRegexBudget* currentBudget = nullptr;

}  // namespace

ZRRegexBudget::ZRRegexBudget(std::chrono::nanoseconds limit, std::function<bool()> stopped)
    : deadlineNs_(platform::ThreadCpuTimeNs() +
                  static_cast<std::uint64_t>(std::max<std::int64_t>(0, limit.count()))),
      stopped_(std::move(stopped)),
      outer_(currentBudget) {
    currentBudget = this;
}

ZRRegexBudget::~ZRRegexBudget() {
    currentBudget = outer_;
}

ZRRegexBudget* ZRRegexBudget::Current() {
    return currentBudget;
}

bool ZRRegexBudget::IsSpent() {
    if (spent_) return true;
    if (stopped_ && stopped_()) {
        stoppedSeen_ = true;
        spent_ = true;
    } else if (platform::ThreadCpuTimeNs() >= deadlineNs_) {
        spent_ = true;
    } else if (outer_ && outer_->IsSpent()) {
        stoppedSeen_ = outer_->WasStopped();
        spent_ = true;
    }
    return spent_;
}

void ZRRegexBudget::Check() {
    countdown_ = kCheckInterval;
    if (IsSpent()) throw ZRRegexBudgetSpent();
}

}  // namespace Korvane
