#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/RegexBudget.h"
#include "base/RegexHelpers.h"

namespace Korvane {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A pattern that backtracks catastrophically on a long run of one letter:
// alone it runs until the matcher's complexity limit ends it.
const std::wstring kSlowPattern = L"((a+)+)+b";
const std::wstring kSlowText(20000, L'a');

// A rule of many fallback lines, every one of them slow.
std::wstring SlowRule(int lines) {
    std::wstring rule;
    for (int i = 0; i < lines; ++i) {
        if (i) rule += L"\r\n";
        rule += kSlowPattern + std::to_wstring(i);
    }
    return rule;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(RegexBudget, ManyFallbackPatternsShareOneTime) {
    ZRRegexBudget budget(milliseconds(300));
    const auto start = Clock::now();
    bool failed = false;
    EXPECT_EQ(ExtractByRules(kSlowText, SlowRule(16), &failed), L"");
    EXPECT_TRUE(failed);
    // Sixteen lines that each run to the complexity limit would take many
    // times as long.
    EXPECT_LT(SecondsSince(start), 3.0);
    EXPECT_TRUE(budget.IsSpent());
    EXPECT_FALSE(budget.WasStopped());
}

// A thread that waits while it parses (here in its stop check, as a thread
// of a busy machine waits for the processor) keeps its whole budget: only
// the time it computes counts.
TEST(RegexBudget, TimeTheThreadWaitsDoesNotCount) {
    std::string page;
    for (int i = 0; i < 1000; ++i) page += "<li>item " + std::to_string(i) + "</li>\n";
    int checks = 0;
    ZRRegexBudget budget(milliseconds(250), [&checks] {
        if (checks++ == 0) std::this_thread::sleep_for(milliseconds(400));
        return false;
    });
    int hits = 0;
    EXPECT_TRUE(ForEachMatch(page, "<li>(.*?)</li>", [&](std::string_view) {
        ++hits;
        return true;
    }));
    EXPECT_GT(checks, 1);  // the wait came before the walk was over
    EXPECT_EQ(hits, 1000);
    EXPECT_FALSE(budget.IsSpent());
}

TEST(RegexBudget, StopCheckEndsARunningExpression) {
    std::atomic<bool> stop{false};
    ZRRegexBudget budget(std::chrono::minutes(5), [&stop] { return stop.load(); });
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(milliseconds(200));
        stop = true;
    });
    const auto start = Clock::now();
    bool failed = false;
    EXPECT_EQ(ExtractByRules(kSlowText, SlowRule(16), &failed), L"");
    const double took = SecondsSince(start);
    stopper.join();
    EXPECT_TRUE(failed);
    EXPECT_LT(took, 3.0);
    EXPECT_TRUE(budget.WasStopped());
}

TEST(RegexBudget, SpentBudgetFailsEveryLaterExpressionUntilItEnds) {
    {
        ZRRegexBudget budget(std::chrono::minutes(1), [] { return true; });
        bool failed = false;
        EXPECT_EQ(RegexSearchGroup1(L"<b>x</b>", L"<b>(.*)</b>", &failed), L"");
        EXPECT_TRUE(failed);
        EXPECT_EQ(RegexReplace(std::string("abc"), "b", "x", &failed), "");
        EXPECT_TRUE(failed);
        EXPECT_FALSE(ForEachMatch("abc", "b", [](std::string_view) { return true; }));
        EXPECT_FALSE(IsImageChapter(L"<img src=a.png>"));
        // The clean-up helpers leave their text as it was.
        EXPECT_EQ(StripFormatTags(L"<b>x</b><!-- c -->"), L"<b>x</b><!-- c -->");
        EXPECT_EQ(StripBrTagsAndComments(L"a<br>b"), L"a<br>b");
    }
    // Out of its scope the thread has no budget any more.
    EXPECT_EQ(ZRRegexBudget::Current(), nullptr);
    EXPECT_EQ(RegexSearchGroup1(L"<b>x</b>", L"<b>(.*)</b>"), L"x");
}

TEST(RegexBudget, InnerBudgetEndsWithTheOuterOne) {
    std::atomic<bool> stop{false};
    ZRRegexBudget outer(std::chrono::minutes(1), [&stop] { return stop.load(); });
    {
        ZRRegexBudget inner(std::chrono::minutes(1));
        EXPECT_EQ(ZRRegexBudget::Current(), &inner);
        EXPECT_FALSE(inner.IsSpent());
        stop = true;
        EXPECT_TRUE(inner.IsSpent());
        EXPECT_TRUE(inner.WasStopped());
    }
    EXPECT_EQ(ZRRegexBudget::Current(), &outer);
    EXPECT_TRUE(outer.IsSpent());
}

TEST(RegexBudget, BudgetsBelongToTheirThread) {
    ZRRegexBudget budget(std::chrono::minutes(1), [] { return true; });
    std::wstring elsewhere;
    std::thread other([&] { elsewhere = RegexSearchGroup1(L"<b>x</b>", L"<b>(.*)</b>"); });
    other.join();
    EXPECT_EQ(elsewhere, L"x");
}

TEST(ForEachMatch, HandsOnMatchesInOrderUntilTold) {
    std::vector<std::string> seen;
    EXPECT_TRUE(
        ForEachMatch("<li>a</li><li>bb</li><li>c</li>", "<li>(.*?)</li>", [&](std::string_view m) {
            seen.emplace_back(m);
            return seen.size() < 2;
        }));
    EXPECT_EQ(seen, (std::vector<std::string>{"<li>a</li>", "<li>bb</li>"}));

    // Empty matches move on, so the walk ends.
    int count = 0;
    EXPECT_TRUE(ForEachMatch("abc", "x*", [&](std::string_view) { return ++count < 100; }));
    EXPECT_EQ(count, 4);

    EXPECT_FALSE(ForEachMatch("abc", "(", [](std::string_view) { return true; }));

    // What the caller's function throws reaches the caller.
    EXPECT_THROW(
        ForEachMatch("abc", "b", [](std::string_view) -> bool { throw std::logic_error("x"); }),
        std::logic_error);
}

}  // namespace
}  // namespace Korvane
