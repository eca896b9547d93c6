#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/Shell.h"
#include "base/UrlCoding.h"
#include "base/shell/ShellTestSupport.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Process.h"
#include "support/DesktopHandler.h"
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

// The desktop of this test program: its browser handles http and https, its
// file manager folders; nothing handles anything else.
const testsupport::DesktopHandler& g_desktop = testsupport::DesktopHandler::ForProcess();

// Addresses go to the desktop's default handler for them, each as one
// argument that no shell reads; true only when a handler took the address.
TEST(OpenUrlInBrowserTest, HandsTheAddressToTheDesktopsHandlerForIt) {
    TempDir dir;
    // A folder whose name needs escaping in an address: Chinese letters, a
    // blank, a "%" and a "#".
    const fs::path folder = dir / "下载 目录 100%#1";
    fs::create_directories(folder);
    // A file of a type that nothing handles.
    {
        std::ofstream blob(dir / "book.tomelblob", std::ios::binary);
        blob << std::string("\0\1\2\xff\xfe", 5);
    }
    struct Case {
        std::wstring url;
        std::string received;  // the handler's line, empty: nothing opened
    };
    const std::vector<Case> cases = {
        {L"http://example.com/book?id=1&x=$(touch pwned)`touch pwned2`;touch pwned3",
         "browser http://example.com/book?id=1&x=$(touch pwned)`touch pwned2`;touch pwned3"},
        {L"https://example.com/", "browser https://example.com/"},
        {L"HTTPS://EXAMPLE.COM/", "browser HTTPS://EXAMPLE.COM/"},
        {L"https://example.com/'\"; touch pwned4 #",
         "browser https://example.com/'\"; touch pwned4 #"},
        {FileUrlOf(tomel_test::WidePath(folder)), "folder " + folder.string()},
        {FileUrlOf(tomel_test::WidePath(dir / "book.tomelblob")), ""},
        {FileUrlOf(tomel_test::WidePath(dir / "missing folder")), ""},
        {L"tomel-nothing://example.com/", ""},
        {L"javascript:alert(1)", ""},
        {L"ftp://example.com/", ""},
        {L"mailto:someone@example.com", ""},
        {L"--help", ""},
        {L"/etc/passwd", ""},
        {L"www.example.com", ""},
        {L"", ""},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToNativePath(c.url));
        EXPECT_EQ(OpenUrlInBrowser(c.url), !c.received.empty());
        if (c.received.empty()) continue;
        expected.push_back(c.received);
        ASSERT_TRUE(g_desktop.WaitForLines(expected.size()));
    }
    // Each address reached its handler once, as it was given; no shell ran
    // any part of one.
    EXPECT_EQ(g_desktop.Received(), expected);
    for (const char* name : {"pwned", "pwned2", "pwned3", "pwned4"}) {
        EXPECT_FALSE(fs::exists(fs::current_path() / name)) << name;
        EXPECT_FALSE(fs::exists(g_desktop.Root() / name)) << name;
    }
    EXPECT_FALSE(SetIeStartPage(L"https://example.com/"));
}

}  // namespace
}  // namespace Korvane
