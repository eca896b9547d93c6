#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Shell.h"
#include "base/shell/ShellTestSupport.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Process.h"
#include "support/TestPaths.h"

namespace Korvane {
namespace {

using namespace shelltest;

TEST(SplitCommandLineArgumentsTest, FollowsTheWindowsRules) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> args;
    };
    const std::vector<Case> cases = {
        {L"", {}},
        {L"   ", {}},
        {L"-convertdb", {L"-convertdb"}},
        {L"a  b\tc", {L"a", L"b", L"c"}},
        {L"\"two words\" x", {L"two words", L"x"}},
        {L"pre\"quoted part\"post", {L"prequoted partpost"}},
        {L"\"\"", {L""}},
        {L"a\\\\b", {L"a\\\\b"}},
        {L"a\\\"b", {L"a\"b"}},
        {L"a\\\\\"b c\"", {L"a\\b c"}},
        {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}},
        {L"\"unterminated quote", {L"unterminated quote"}},
        {L"-search=\x4e66\x540d", {L"-search=\x4e66\x540d"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCommandLineArguments(c.text), c.args) << platform::ToNativePath(c.text);
    }
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Writes each argument on a line of the file named by its first one.
        WriteScript(dir_ / "record",
                    "out=\"$1\"; shift; for a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                    "\"$out.tmp\"; mv \"$out.tmp\" \"$out\"\nexit 7\n");
    }
    TempDir dir_;
};

TEST_F(ProcessTest, ArgumentsArriveAsGivenAndNothingRunsThroughAShell) {
    const fs::path out = dir_ / "args.txt";
    const std::vector<std::wstring> args = {
        tomel_test::WidePath(out),
        L"plain",
        L"two words",
        L"$(touch pwned)",
        L"; touch pwned2",
        L"`touch pwned3`",
        L"\"quoted\"",
        L"\x7b2c\x4e00\x7ae0",
        L"*",
    };
    platform::ChildProcess child;
    ASSERT_TRUE(platform::StartProcess(tomel_test::WidePath(dir_ / "record"), args, &child));
    int code = -1;
    ASSERT_TRUE(child.Wait(-1, &code));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(ReadText(out),
              "plain\ntwo words\n$(touch pwned)\n; touch pwned2\n`touch "
              "pwned3`\n\"quoted\"\n\xe7\xac\xac\xe4\xb8\x80\xe7\xab\xa0\n*\n");
    for (const char* name : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(dir_ / name));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(ProcessTest, ShellExecuteStartsExecutablesForTheKnownVerbs) {
    struct Case {
        std::wstring verb;
        bool started;
    };
    for (const Case& c : {Case{L"", true}, Case{L"open", true}, Case{L"RunAs", true},
                          Case{L"print", false}, Case{L"edit", false}}) {
        const fs::path out = dir_ / ("verb-" + platform::ToNativePath(c.verb) + ".txt");
        platform::ChildProcess child;
        EXPECT_EQ(ShellExecuteProgram(&child, c.verb, tomel_test::WidePath(dir_ / "record"),
                                      L"\"" + tomel_test::WidePath(out) + L"\" -convertdb \"a b\""),
                  c.started)
            << platform::ToNativePath(c.verb);
        if (!c.started) continue;
        int code = 0;
        ASSERT_TRUE(child.Wait(-1, &code));
        EXPECT_EQ(code, 7);
        EXPECT_EQ(ReadText(out), "-convertdb\na b\n");
    }
    // Not executable, missing, a folder: nothing starts.
    WriteText(dir_ / "document.txt", "text");
    platform::ChildProcess child;
    EXPECT_FALSE(
        ShellExecuteProgram(&child, L"open", tomel_test::WidePath(dir_ / "document.txt"), L""));
    EXPECT_FALSE(ShellExecuteProgram(&child, L"open", tomel_test::WidePath(dir_ / "missing"), L""));
    EXPECT_FALSE(ShellExecuteProgram(&child, L"open", tomel_test::WidePath(dir_.path()), L""));
    EXPECT_FALSE(child.IsValid());
    EXPECT_FALSE(platform::StartProcess(tomel_test::WidePath(dir_ / "missing"), {}));

    // Elevation starts the program plainly and does not wait.
    const fs::path elevated = dir_ / "elevated.txt";
    EXPECT_TRUE(RunElevated(tomel_test::WidePath(dir_ / "record"),
                            L"\"" + tomel_test::WidePath(elevated) + L"\" /S"));
    ASSERT_TRUE(WaitForFile(elevated));
    EXPECT_EQ(ReadText(elevated), "/S\n");
}

TEST_F(ProcessTest, WaitHonoursItsTimeLimit) {
    WriteScript(dir_ / "slow", "sleep 0.4\nexit 3\n");
    platform::ChildProcess child;
    ASSERT_TRUE(platform::StartProcess(tomel_test::WidePath(dir_ / "slow"), {}, &child));
    EXPECT_TRUE(child.IsValid());
    int code = 0;
    EXPECT_FALSE(child.Wait(20, &code));
    EXPECT_TRUE(child.Wait(5000, &code));
    EXPECT_EQ(code, 3);
    // Once ended, waiting again gives the same answer at once.
    EXPECT_TRUE(child.Wait(0, &code));
    EXPECT_EQ(code, 3);
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A stand-in for xdg-open, found first on PATH, that records the address.
        WriteScript(dir_ / "bin" / "xdg-open", "printf '%s' \"$1\" > \"" +
                                                   (dir_ / "opened.tmp").string() + "\"; mv \"" +
                                                   (dir_ / "opened.tmp").string() + "\" \"" +
                                                   (dir_ / "opened").string() + "\"\n");
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        setenv("PATH", ((dir_ / "bin").string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

    TempDir dir_;
    std::string savedPath_;
};

TEST_F(BrowserTest, OpensOnlyWebAndFileAddresses) {
    struct Case {
        std::wstring url;
        bool opened;
    };
    const std::vector<Case> cases = {
        {L"http://example.com/book?id=1&x=$(id)", true},
        {L"https://example.com/", true},
        {L"HTTPS://EXAMPLE.COM/", true},
        {L"file:///tmp/page.html", true},
        {L"javascript:alert(1)", false},
        {L"ftp://example.com/", false},
        {L"mailto:someone@example.com", false},
        {L"--help", false},
        {L"/etc/passwd", false},
        {L"www.example.com", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToNativePath(c.url));
        fs::remove(dir_ / "opened");
        EXPECT_EQ(OpenUrlInBrowser(c.url), c.opened);
        if (c.opened) {
            ASSERT_TRUE(WaitForFile(dir_ / "opened"));
            EXPECT_EQ(ReadText(dir_ / "opened"), platform::ToNativePath(c.url));
        }
    }
    EXPECT_FALSE(SetIeStartPage(L"https://example.com/"));
}

}  // namespace
}  // namespace Korvane
