#include "base/RegexBudget.h"

#include <utility>

namespace Korvane {
namespace {

thread_local ZRRegexBudget* currentBudget = nullptr;

}  // namespace

ZRRegexBudget::ZRRegexBudget(Clock::duration limit, std::function<bool()> stopped)
    : deadline_(Clock::now() + limit), stopped_(std::move(stopped)), outer_(currentBudget) {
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
    } else if (Clock::now() >= deadline_) {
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
