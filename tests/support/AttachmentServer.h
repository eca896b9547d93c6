// A server on 127.0.0.1 (a port of its own) whose "/attach?name=NAME" answers
// a few bytes as an attachment named NAME, as a hostile page's server would
// to have a view save them; it notes every address it served. Further pages
// are added with Get before Start.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korvane::testsupport {

class AttachmentServer {
public:
    AttachmentServer() {
        server_.Get("/attach", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Disposition",
                           "attachment; filename=\"" + req.get_param_value("name") + "\"");
            res.set_content("HOSTILE BYTES\n", "text/plain");
        });
        server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            served_.push_back(req.target);
        });
    }
    ~AttachmentServer() { Stop(); }
    AttachmentServer(const AttachmentServer&) = delete;
    AttachmentServer& operator=(const AttachmentServer&) = delete;

    httplib::Server& Routes() { return server_; }

    // Bound to `address`: "0.0.0.0" answers every 127.x.y.z, each of them
    // an origin of its own for the engine.
    void Start(const std::string& address = "127.0.0.1") {
        port_ = server_.bind_to_any_port(address);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    void Stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    // "http://127.0.0.1:PORT" and `path`.
    std::string Url(const std::string& path) const { return UrlAt("127.0.0.1", path); }
    // The same on another address of the server's.
    std::string UrlAt(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(port_) + path;
    }

    // Whether the server answered `target` (path and query).
    bool Served(const std::string& target) {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::find(served_.begin(), served_.end(), target) != served_.end();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> served_;
};

}  // namespace Korvane::testsupport
