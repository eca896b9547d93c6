#include "ServiceWorld.h"

#include <stdlib.h>

#include <filesystem>

#include "service/ServiceRequests.h"

namespace tomel_test {

std::unique_ptr<Korvane::standin::StandinService> ServiceWorld::service_;
std::string ServiceWorld::dataFolder_;

namespace {
// Stops the service and removes its folders when the binary ends.
struct Cleanup {
    ~Cleanup() { ServiceWorld::Shutdown(); }
} g_cleanup;
}  // namespace

void ServiceWorld::SetUpTestSuite() {
    if (service_) return;
    char name[] = "/tmp/tomel-service-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dataFolder_ = name;
    std::filesystem::create_directories(dataFolder_ + "/data");
    std::filesystem::create_directories(dataFolder_ + "/run");
    ::setenv("TOMEL_DATA_DIR", (dataFolder_ + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dataFolder_ + "/run").c_str(), 1);
    Korvane::standin::StandinOptions options;
    options.folder = dataFolder_ + "/standin";
    service_ = std::make_unique<Korvane::standin::StandinService>(options);
    ASSERT_TRUE(service_->Start());
    for (const auto& [variable, value] : service_->ClientEnvironment()) {
        ::setenv(variable.c_str(), value.c_str(), 1);
    }
    Korvane::standin::StandinUser user;
    user.id = kUserId;
    user.loginKey = kLoginKey;
    user.name = "读者甲";
    user.regDay = 12;
    user.onlineDay = 7;
    user.loginType = 2;
    user.avatarPng = "\x89PNG fake avatar";
    service_->AddUser(user);
}

void ServiceWorld::Shutdown() {
    service_.reset();
    if (!dataFolder_.empty()) std::filesystem::remove_all(dataFolder_);
    dataFolder_.clear();
}

ServiceWorld::Answer ServiceWorld::Fetch(const std::wstring& url) {
    std::unique_ptr<Korvane::MCWinHttp> request(Korvane::NewServiceRequest(nullptr, 0));
    request->SetAutoFinish(false);
    Answer a;
    a.ok = request->Run(url, std::wstring());
    a.status = request->StatusCode();
    a.body = request->GetBodyText();
    a.host = request->HostTag();
    return a;
}

}  // namespace tomel_test
