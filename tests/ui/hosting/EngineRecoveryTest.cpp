// The rule of a web view whose page engine ended: the page again once, the
// error page when the engine ends again soon after, then nothing; an end of
// its context's network process counts as its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/hosting/ZREngineRecovery.h"

namespace Korvane {
namespace {

using Step = ZREngineRecovery::Step;
constexpr std::uint32_t kSoon = ZREngineRecovery::kSoonMs;

// One event at a time on the virtual clock: the engine ends ('E', with the
// step expected), the engine's network process ends and the page with it
// ('N', with the step expected), a page finishes loading ('L') or the user
// asks for the page again ('R').
struct Event {
    std::uint32_t at;
    char what;
    Step expected = Step::Reload;
};

struct Case {
    const char* name;
    std::vector<Event> events;
};

TEST(EngineRecovery, ReloadsOnceThenShowsTheErrorPageWhenTheEngineEndsAgainSoon) {
    const Case cases[] = {
        {"a first end reloads", {{5000, 'E', Step::Reload}}},
        {"again before the page loaded, however late",
         {{0, 'E', Step::Reload}, {10 * kSoon, 'E', Step::ShowError}}},
        {"again within the time though the page loaded",
         {{0, 'E', Step::Reload}, {100, 'L'}, {kSoon - 1, 'E', Step::ShowError}}},
        {"again once the page loaded and the time passed",
         {{0, 'E', Step::Reload}, {100, 'L'}, {kSoon, 'E', Step::Reload}}},
        {"now and then, minutes apart: a reload each time",
         {{0, 'E', Step::Reload},
          {500, 'L'},
          {4 * kSoon, 'E', Step::Reload},
          {4 * kSoon + 500, 'L'},
          {8 * kSoon, 'E', Step::Reload}}},
        {"the error page's engine ends too: left as it is",
         {{0, 'E', Step::Reload}, {1000, 'E', Step::ShowError}, {2000, 'E', Step::Leave}}},
        {"the error page loaded, its engine ends later: a reload",
         {{0, 'E', Step::Reload},
          {1000, 'E', Step::ShowError},
          {1500, 'L'},
          {1000 + kSoon, 'E', Step::Reload}}},
        {"the user's refresh after the error page: a first end again",
         {{0, 'E', Step::Reload},
          {1000, 'E', Step::ShowError},
          {3000, 'R'},
          {3500, 'E', Step::Reload},
          {4000, 'E', Step::ShowError}}},
        {"the user's refresh after the view gave up",
         {{0, 'E', Step::Reload},
          {1000, 'E', Step::ShowError},
          {2000, 'E', Step::Leave},
          {2500, 'R'},
          {3000, 'E', Step::Reload}}},
        {"a page loaded before the end says nothing of the reload",
         {{0, 'L'}, {10, 'E', Step::Reload}, {20 + kSoon, 'E', Step::ShowError}}},
        {"the network process's ends soon after each other: the error page, then nothing",
         {{0, 'N', Step::Reload}, {100, 'N', Step::ShowError}, {200, 'N', Step::Leave}}},
        {"the network process's ends after the page loaded, within the time: the error page",
         {{0, 'N', Step::Reload}, {500, 'L'}, {kSoon - 1, 'N', Step::ShowError}}},
        {"the network process's ends minutes apart: a reload each time",
         {{0, 'N', Step::Reload},
          {500, 'L'},
          {4 * kSoon, 'N', Step::Reload},
          {4 * kSoon + 500, 'L'},
          {8 * kSoon, 'N', Step::Reload}}},
        {"the network process ends soon after the page's own end, and the other way round",
         {{0, 'E', Step::Reload},
          {100, 'N', Step::ShowError},
          {100 + kSoon, 'R'},
          {200 + kSoon, 'N', Step::Reload},
          {300 + kSoon, 'E', Step::ShowError}}},
        {"the error page's network process ends too: left as it is; the user's retry starts anew",
         {{0, 'N', Step::Reload},
          {1000, 'N', Step::ShowError},
          {2000, 'N', Step::Leave},
          {2500, 'R'},
          {3000, 'N', Step::Reload}}},
        {"the clock wraps round between the two ends",
         {{0xFFFFFF00u, 'E', Step::Reload}, {0xFFFFFF80u, 'L'}, {100, 'E', Step::ShowError}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t now = 0;
        ZREngineRecovery recovery([&now] { return now; });
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            now = e.at;
            if (e.what == 'E' || e.what == 'N') {
                const platform::EngineEnd reason = e.what == 'E'
                                                       ? platform::EngineEnd::Crashed
                                                       : platform::EngineEnd::NetworkEnded;
                EXPECT_EQ(recovery.OnEngineEnded(reason), e.expected) << "event " << i;
            } else if (e.what == 'L') {
                recovery.OnPageLoaded();
            } else {
                recovery.Reset();
            }
        }
    }
}

}  // namespace
}  // namespace Korvane
