// A service that holds every request until the test lets it go (at most two
// minutes), then answers {"result":"fail"}: a close that waited for its
// requests would not end.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/TestServer.h"

namespace tomel_test {

class HoldingService {
public:
    // Listens at once; with `holdPosts` POST requests are held too.
    explicit HoldingService(bool holdPosts) {
        const auto hold = [this](const httplib::Request&, httplib::Response& reply) {
            ++arrived;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!released && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            reply.set_content("{\"result\":\"fail\"}", "application/json");
        };
        server_.Http().Get(".*", hold);
        if (holdPosts) server_.Http().Post(".*", hold);
        server_.Start();
    }
    // Requests still held are let go before the server stops.
    ~HoldingService() { released = true; }
    HoldingService(const HoldingService&) = delete;
    HoldingService& operator=(const HoldingService&) = delete;

    std::string Base() const { return server_.Base(); }

    std::atomic<bool> released{false};
    std::atomic<int> arrived{0};

private:
    TestServer server_;
};

}  // namespace tomel_test
