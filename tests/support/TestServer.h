#pragma once
// An HTTP(S) server on 127.0.0.1 (port chosen by the system) running in the
// test process, recording every request it receives.

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ListenBacklog.h"
#include "support/ScopedEnv.h"

namespace tomel_test {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as received
    httplib::Headers headers;
    std::string body;

    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    bool HasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
};

// A temporary folder removed with its contents at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A test certificate authority and a server certificate for 127.0.0.1 and
// localhost signed by it, made with the openssl tool once per process.
struct TestCa {
    std::string caCert;
    std::string serverCert;
    std::string serverKey;
    static const TestCa& Get();
};

class TestServer {
public:
    explicit TestServer(bool tls = false);
    ~TestServer();

    httplib::Server& Http() { return *server_; }
    // Starts listening; call after the routes are set.
    void Start();
    void Stop();
    int Port() const { return port_; }
    std::string Base() const;  // "http://127.0.0.1:<port>" (or https)
    std::string Url(const std::string& path) const { return Base() + path; }
    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<tomel_test::ListenBacklog> backlog_;
    bool tls_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

std::string GzipBytes(const std::string& data);
std::string ZlibBytes(const std::string& data);
std::string RawDeflateBytes(const std::string& data);

}  // namespace tomel_test
