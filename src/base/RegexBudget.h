// A time limit shared by every expression that the helpers of
// RegexHelpers.h run on one thread while the budget is in scope, and a stop
// check asked as they run.
//
// The time is the processor time of the thread, not the time on the clock:
// on a busy machine a thread gets less of the processor, and a page that
// parses in time on an idle machine must parse the same under load. Time
// the thread waits (for the processor, or in the stop check) does not count.
//
// Site rules are downloaded data: the parse of one page may run dozens of
// patterns (fallback lines of every field), each of them close to the
// matcher's complexity limit. A budget bounds them together. Once its time
// has run out or its stop check has answered true, the expression that runs
// ends within a few thousand matcher steps, and it and every later one under
// the budget fail as a broken pattern does (an empty result, the failure
// flag set; the clean-up helpers leave their text as it was).
//
// A budget belongs to the thread that made it and is in scope from its
// construction to its destruction; budgets nest, and an inner one also ends
// when an outer one does.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace Korvane {

class ZRRegexBudget {
public:
    // `limit` is processor time of this thread from now on; `stopped`, when
    // given, is asked every few thousand matcher steps and must be cheap and
    // safe on this thread.
    explicit ZRRegexBudget(std::chrono::nanoseconds limit, std::function<bool()> stopped = nullptr);
    ~ZRRegexBudget();
    ZRRegexBudget(const ZRRegexBudget&) = delete;
    ZRRegexBudget& operator=(const ZRRegexBudget&) = delete;

    // True once the time has run out or the stop check (of this budget or
    // an outer one) has answered true; it stays true.
    bool IsSpent();
    // Whether the budget ended by its stop check rather than by its time.
    bool WasStopped() const { return stoppedSeen_; }
    // Whether the budget has been found spent so far (by IsSpent or by a
    // running expression), without asking the time or the stop check again:
    // true when an expression under it may have been ended or refused.
    bool WasFoundSpent() const { return spent_; }

    // The innermost budget of the calling thread; null outside every budget.
    static ZRRegexBudget* Current();

    // One step of a running expression: every kCheckInterval steps the
    // budget is checked, and a spent one throws ZRRegexBudgetSpent.
    void Step() {
        if (--countdown_ <= 0) Check();
    }
    // Throws ZRRegexBudgetSpent when the budget is spent.
    void Check();

    static constexpr int32_t kCheckInterval = 4096;

private:
    std::uint64_t deadlineNs_;  // of the thread's processor time
    std::function<bool()> stopped_;
    ZRRegexBudget* outer_;
    int32_t countdown_ = kCheckInterval;
    bool spent_ = false;
    bool stoppedSeen_ = false;
};

// Thrown out of a running expression whose budget is spent; the helpers catch
// it like the library's own errors.
class ZRRegexBudgetSpent : public std::runtime_error {
public:
    ZRRegexBudgetSpent() : std::runtime_error("regular expression budget spent") {}
};

}  // namespace Korvane
