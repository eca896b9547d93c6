#include "support/TestServer.h"

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace tomel_test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    for (int i = 0; i < 100; ++i) {
        auto candidate = fs::temp_directory_path() / ("tomel-http-" + std::to_string(gen()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

const TestCa& TestCa::Get() {
    static TempDir dir;
    static TestCa ca = [] {
        TestCa c;
        const std::string d = dir.Path().string();
        c.caCert = d + "/ca.pem";
        c.serverCert = d + "/server.pem";
        c.serverKey = d + "/server.key";
        const std::string ext = d + "/ext.cnf";
        {
            std::FILE* f = std::fopen(ext.c_str(), "w");
            std::fputs("subjectAltName=IP:127.0.0.1,DNS:localhost\n", f);
            std::fclose(f);
        }
        const std::string q = " 2>/dev/null >/dev/null";
        // The folder may hold blanks and non-ASCII letters: every path is quoted.
        const auto quoted = [](const std::string& path) { return "'" + path + "'"; };
        const std::string cmds[] = {
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
                quoted(d + "/ca.key") + " -out " + quoted(c.caCert) +
                " -days 2 -subj /CN=TomelTestCA" +
                " -addext basicConstraints=critical,CA:TRUE -addext "
                "keyUsage=critical,keyCertSign,cRLSign" +
                q,
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
                quoted(c.serverKey) + " -out " + quoted(d + "/server.csr") +
                " -subj /CN=127.0.0.1" + q,
            "openssl x509 -req -in " + quoted(d + "/server.csr") + " -CA " + quoted(c.caCert) +
                " -CAkey " + quoted(d + "/ca.key") + " -CAcreateserial -out " +
                quoted(c.serverCert) + " -days 2 -extfile " + quoted(ext) + q,
        };
        for (const auto& cmd : cmds) {
            if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl failed: " + cmd);
        }
        return c;
    }();
    return ca;
}

TestServer::TestServer(bool tls) : tls_(tls) {
    if (tls) {
        const auto& ca = TestCa::Get();
        server_ = std::make_unique<httplib::SSLServer>(ca.serverCert.c_str(), ca.serverKey.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    backlog_ = std::make_unique<tomel_test::ListenBacklog>(*server_);
    // Recorded after the handler ran (the body has been read by then) and
    // before the answer goes out.
    server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        RecordedRequest r;
        r.method = req.method;
        r.target = req.target;
        r.headers = req.headers;
        r.body = req.body;
        std::lock_guard<std::mutex> g(mutex_);
        requests_.push_back(std::move(r));
    });
}

TestServer::~TestServer() {
    Stop();
}

void TestServer::Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind");
    backlog_->Widen();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestServer::Stop() {
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

std::string TestServer::Base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordedRequest> TestServer::Requests() const {
    std::lock_guard<std::mutex> g(mutex_);
    return requests_;
}

std::size_t TestServer::RequestCount() const {
    std::lock_guard<std::mutex> g(mutex_);
    return requests_.size();
}

namespace {

std::string Deflate(const std::string& data, int windowBits) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

std::string GzipBytes(const std::string& data) {
    return Deflate(data, 15 + 16);
}
std::string ZlibBytes(const std::string& data) {
    return Deflate(data, 15);
}
std::string RawDeflateBytes(const std::string& data) {
    return Deflate(data, -15);
}

}  // namespace tomel_test
