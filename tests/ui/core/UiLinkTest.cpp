// The road from worker threads to the UI thread: each post carries its own
// value, calls arrive in order on the UI thread, and none reaches an object
// whose link has gone or dropped what was queued.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/Window.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {
namespace {

namespace p = platform;

struct Target {
    std::vector<std::string> heard;
    bool offUiThread = false;
    void Take(std::string value) {
        if (!p::IsUiThread()) offUiThread = true;
        heard.push_back(std::move(value));
    }
};

class UiLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen)); }
    void TearDown() override { p::ShutdownWindowSystem(); }
    static void Pump() {
        p::Msg msg;
        for (int guard = 0; guard < 100000 && p::PeekMessage(&msg, true); ++guard) {
            p::DispatchMessage(msg);
        }
    }
};

TEST_F(UiLinkTest, EveryPostFromAWorkerArrivesWithItsOwnValueInOrder) {
    Target target;
    ZRUiLink<Target> link(&target);
    std::thread worker([&link] {
        for (int i = 0; i < 200; ++i) {
            // An owned value, moved in: the worker's string is gone before
            // the call runs.
            auto value = std::make_unique<std::string>("path " + std::to_string(i));
            link.Post([value = std::move(value)](Target& t) { t.Take(*value); });
        }
    });
    worker.join();
    EXPECT_TRUE(target.heard.empty()) << "calls run on the UI thread, later";
    Pump();
    ASSERT_EQ(target.heard.size(), 200u) << "no post overwrote another";
    for (int i = 0; i < 200; ++i) EXPECT_EQ(target.heard[i], "path " + std::to_string(i));
    EXPECT_FALSE(target.offUiThread);
}

TEST_F(UiLinkTest, NothingArrivesOnceTheLinkIsGoneOrHasDroppedItsQueue) {
    auto target = std::make_unique<Target>();
    auto link = std::make_unique<ZRUiLink<Target>>(target.get());
    link->Post([](Target& t) { t.Take("dropped"); });
    link->DropQueued();
    link->Post([](Target& t) { t.Take("after the drop"); });
    Pump();
    EXPECT_EQ(target->heard, std::vector<std::string>{"after the drop"});

    link->Post([](Target& t) { t.Take("queued before the end"); });
    link.reset();
    target.reset();  // the call still queued must not touch it
    Pump();
}

}  // namespace
}  // namespace Korvane
