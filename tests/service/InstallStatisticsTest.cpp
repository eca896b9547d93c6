#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServiceWorld.h"
#include "base/Md5.h"
#include "base/ProgramVersion.h"
#include "base/Shell.h"
#include "base/http/HostTag.h"
#include "service/InstallStatistics.h"

namespace Korvane {
namespace {

using tomel_test::U;

class InstallStatistics : public tomel_test::ServiceWorld {};

TEST(DeviceIdentifier, IsTheDigestOfTheAdapterAndTheTrimmedDiskSerial) {
    struct Case {
        std::wstring mac, serial, hashed;
    };
    const Case cases[] = {
        {L"a1b2c3d4e5f6", L"WD-123", L"a1b2c3d4e5f6WD-123"},
        {L"", L"WD-123", L"000000000000WD-123"},
        {L"a1b2c3d4e5f6", L" \t WD 123\r\n", L"a1b2c3d4e5f6WD 123"},
        {L"a1b2c3d4e5f6", L"", L"a1b2c3d4e5f6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeDeviceIdentifier(c.mac, c.serial), Md5HexOfString(c.hashed)) << c.hashed;
    }
    const std::wstring id = GetDeviceIdentifier();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos) << U(id);
    EXPECT_EQ(GetDeviceIdentifier(), id);
}

TEST_F(InstallStatistics, TheRunRequestReachesTheServiceWithItsFacts) {
    Service().ClearRequests();
    SendInstallStatistics(L"RUN");
    Korvane::standin::StandinRequest seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.path.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const auto& request : Service().Requests()) {
            if (request.path == "/ad/install") seen = request;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(seen.path, "/ad/install");
    EXPECT_EQ(seen.host, U(GetHostTag()));
    for (const std::string& part :
         {std::string("action=RUN"), "version=" + U(GetVersionText()), "ad=" + U(GetChannel()),
          "device=" + U(GetDeviceIdentifier())}) {
        EXPECT_NE(seen.target.find(part), std::string::npos) << part << " in " << seen.target;
    }
}

}  // namespace
}  // namespace Korvane
