#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "ServiceWorld.h"
#include "service/ServiceRequests.h"

extern char** environ;

namespace Korvane {
namespace {

using tomel_test::ScopedEnv;

// The stand-in as a program: it prints its CA and the environment for the
// programs, then answers until it is told to stop.
class StandinProgram : public tomel_test::ServiceWorld {};

TEST_F(StandinProgram, PrintsItsSettingsAndAnswers) {
    const std::string program =
        std::string(TOMEL_BINARY_DIR) + "/tools/standin-service/standin-service";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()),
                    const_cast<char*>("--port"),
                    const_cast<char*>("0"),
                    const_cast<char*>("--user"),
                    const_cast<char*>("7"),
                    const_cast<char*>("k7"),
                    const_cast<char*>("演示"),
                    nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    std::map<std::string, std::string> settings;
    std::string ca;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, lines)) {
        std::string line(buffer);
        while (!line.empty() && line.back() == '\n') line.pop_back();
        if (line == "ready") break;
        if (line.rfind("CA certificate: ", 0) == 0) ca = line.substr(16);
        const auto eq = line.find('=');
        if (eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
    EXPECT_FALSE(ca.empty());
    EXPECT_EQ(settings["TOMEL_CA_BUNDLE"], ca);
    ASSERT_EQ(settings["TOMEL_SERVICE_API_BASE"].rfind("https://127.0.0.1:", 0), 0u);
    {
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (const auto& [name, value] : settings) {
            env.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
        }
        EXPECT_EQ(tomel_test::U(FetchStaticDomain()), settings["TOMEL_PRODUCT_SITE"] + "/static/");
        const auto answer = Fetch(UserInfoUrl(L"7", L"k7"));
        EXPECT_TRUE(answer.ok);
        EXPECT_NE(answer.body.find("演示"), std::string::npos) << answer.body;
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::fclose(lines);
}

}  // namespace
}  // namespace Korvane
