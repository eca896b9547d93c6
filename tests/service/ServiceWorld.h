// One stand-in service for the whole test binary, with the programs'
// deployment settings pointed at it and a temporary data folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StandinService.h"
#include "base/Strings.h"
#include "base/http/MCWinHttp.h"
#include "support/ScopedEnv.h"

namespace tomel_test {

inline constexpr const char* kUserId = "10086";
inline constexpr const char* kLoginKey = "key-10086";

class ServiceWorld : public ::testing::Test {
public:
    static void SetUpTestSuite();
    // Stops the service and removes the folders (when the binary ends).
    static void Shutdown();
    static Korvane::standin::StandinService& Service() { return *service_; }
    static std::string DataFolder() { return dataFolder_; }

    struct Answer {
        bool ok = false;
        int status = 0;
        std::string body;
        std::wstring host;
    };
    // Runs one request of the service API synchronously ("url|body" posts).
    static Answer Fetch(const std::wstring& url);

private:
    static std::unique_ptr<Korvane::standin::StandinService> service_;
    static std::string dataFolder_;
};

inline std::wstring W(const std::string& utf8) {
    return Korvane::Utf8StringToWide(utf8);
}
inline std::string U(const std::wstring& text) {
    return Korvane::WideToUtf8(text);
}

}  // namespace tomel_test
