#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/http/ZRTaskList.h"

using namespace Korvane;
using Clock = std::chrono::steady_clock;

namespace {

// A list whose worker gathers tasks for `gatherMs` after a signal.
class GatheringList : public ZRTaskList {
public:
    explicit GatheringList(uint32_t gatherMs) { gatherMs_ = gatherMs; }
    ~GatheringList() override { StopWorker(); }
    void ProcessOneTask() override {
        if (calls_++ == 0) firstCall_ = Clock::now();
    }
    int Calls() const { return calls_; }
    Clock::time_point FirstCall() const { return firstCall_; }

private:
    std::atomic<int> calls_{0};
    Clock::time_point firstCall_;
};

}  // namespace

TEST(ZRTaskList, TasksSignalledTogetherAreServedAfterTheGatheringTime) {
    GatheringList list(150);
    ASSERT_TRUE(list.EnsureWorker());
    const auto signalled = Clock::now();
    for (int i = 0; i < 3; ++i) list.SignalTask();
    const auto limit = signalled + std::chrono::seconds(20);
    while (list.Calls() < 3 && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(list.Calls(), 3);
    EXPECT_GE(list.FirstCall() - signalled, std::chrono::milliseconds(150));
}

TEST(ZRTaskList, AStopWhileGatheringEndsTheWorkerAtOnce) {
    GatheringList list(60 * 1000);
    ASSERT_TRUE(list.EnsureWorker());
    list.SignalTask();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker is gathering
    const auto stopping = Clock::now();
    ASSERT_TRUE(list.StopWorker());
    EXPECT_LT(Clock::now() - stopping, std::chrono::seconds(10));
    EXPECT_FALSE(list.IsRunning());
    EXPECT_EQ(list.Calls(), 0);
}
