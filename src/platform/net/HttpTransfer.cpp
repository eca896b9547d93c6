#include "platform/net/HttpTransfer.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include "platform/core/Text.h"
#include "platform/net/CurlTransferPool.h"

namespace Korvane::platform {

namespace {

using Clock = std::chrono::steady_clock;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    }
    return true;
}

// Name of a "Name:value" line and whether its value is blank.
bool SplitHeaderLine(const std::string& line, std::string& name, std::string& value) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) return false;
    name = TrimAscii(line.substr(0, colon));
    value = TrimAscii(line.substr(colon + 1));
    return !name.empty();
}

void EnsureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

enum class Abort { None, Stop, HeadDone, SinkRefused, IdleTimeout, BodyTooLarge };

std::mutex lowSpeedMutex;
HttpLowSpeedRule lowSpeedRule;

// Announced length of an answer's body; false when it announces none.
bool AnnouncedLength(const HttpResponseHead& head, unsigned long long& length) {
    std::string value;
    if (!head.Find("Content-Length", value) || value.empty()) return false;
    char* end = nullptr;
    length = std::strtoull(value.c_str(), &end, 10);
    return end != nullptr && *end == '\0' && value.front() != '-';
}

struct Exchange {
    const HttpTransferRequest& request;
    IHttpTransferSink& sink;
    HttpTransferOutcome outcome;
    CURL* easy = nullptr;

    std::string block;  // header block being received
    int blockStatus = 0;
    bool finalDelivered = false;
    bool responsePhaseSent = false;
    bool wantBody = true;
    std::string lastRequestHeaders;
    Abort abort = Abort::None;
    std::size_t bodyBytes = 0;  // of every answer of the exchange, redirects included

    bool connected = false;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastUpload = -1;

    Exchange(const HttpTransferRequest& r, IHttpTransferSink& s) : request(r), sink(s) {}

    void Touch() { lastActivity = Clock::now(); }

    // Data arrived: counts as activity; false when the exchange is to end here
    // (already cut short, or the sink asks to stop).
    bool Proceed() {
        Touch();
        if (abort != Abort::None) return false;
        if (sink.ShouldStop()) {
            abort = Abort::Stop;
            return false;
        }
        return true;
    }

    bool EndOfBlock() {
        const int status = blockStatus;
        std::string raw = std::move(block);
        block.clear();
        blockStatus = 0;
        if (status < 200) return true;  // informational answers are not heads
        outcome.haveHead = true;
        outcome.head.statusCode = status;
        outcome.head.rawHeaders = std::move(raw);
        outcome.head.requestHeaders = lastRequestHeaders;
        char* effective = nullptr;
        if (easy && curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
            effective) {
            outcome.head.effectiveUrl = effective;
        }
        std::string location;
        if (request.followRedirects && IsFollowedRedirect(status) &&
            outcome.head.Find("Location", location) && !location.empty()) {
            return true;  // libcurl follows it; a refused follow leaves this head as the outcome
        }
        finalDelivered = true;
        wantBody = sink.OnResponseHead(outcome.head);
        if (!wantBody) {
            abort = Abort::HeadDone;
            return false;
        }
        unsigned long long announced = 0;
        if (AnnouncedLength(outcome.head, announced) && announced > kMaxHttpBody) {
            abort = Abort::BodyTooLarge;
            return false;
        }
        return true;
    }
};

size_t HeaderCallback(char* data, size_t size, size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const size_t n = size * count;
    if (!ex->Proceed()) return 0;
    std::string line(data, n);
    if (!ex->responsePhaseSent) {
        ex->responsePhaseSent = true;
        ex->sink.OnPhase(HttpTransferPhase::ReceivingResponse);
    }
    if (StartsWithNoCase(line, "HTTP/")) {
        ex->block = line;
        const auto blank = line.find(' ');
        ex->blockStatus = blank == std::string::npos ? 0 : std::atoi(line.c_str() + blank + 1);
        return n;
    }
    ex->block += line;
    if (line == "\r\n" || line == "\n") {
        if (!ex->EndOfBlock()) return 0;
    }
    return n;
}

size_t WriteCallback(char* data, size_t size, size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const size_t n = size * count;
    if (!ex->Proceed()) return 0;
    ex->bodyBytes += n;
    if (ex->bodyBytes > kMaxHttpBody) {
        ex->abort = Abort::BodyTooLarge;
        return 0;
    }
    if (!ex->finalDelivered) return n;  // body of an answer that is no final head
    if (!ex->sink.OnBodyData(data, n)) {
        ex->abort = Abort::SinkRefused;
        return 0;
    }
    return n;
}

int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_OUT) {
        auto* ex = static_cast<Exchange*>(user);
        ex->lastRequestHeaders.assign(data, size);
    }
    return 0;
}

int PrereqCallback(void* user, char*, char*, int, int) {
    auto* ex = static_cast<Exchange*>(user);
    ex->connected = true;
    ex->Touch();
    if (ex->sink.ShouldStop()) {
        ex->abort = Abort::Stop;
        return CURL_PREREQFUNC_ABORT;
    }
    ex->sink.OnPhase(HttpTransferPhase::SendingRequest);
    return CURL_PREREQFUNC_OK;
}

// One attempt's easy handle on a multi handle from the pool; libcurl keeps
// the connection in the multi handle when the exchange ended cleanly and
// closes it when the exchange was cut short.
struct EasyHandle {
    PooledMultiHandle pooled;
    CURL* easy = curl_easy_init();
    CURLM* multi = pooled.Get();
    curl_slist* headers = nullptr;
    bool added = false;
    explicit EasyHandle(std::string origin) : pooled(std::move(origin)) {}
    ~EasyHandle() {
        if (added) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
        // The multi handle goes back to the pool when `pooled` ends, after the easy handle.
    }
};

// "scheme://host:port", an IPv6 address in brackets: the start of the URL,
// and the key under which connections to the server are kept.
std::string OriginOf(const HttpTransferRequest& request) {
    std::string origin = request.secure ? "https://" : "http://";
    if (request.host.find(':') != std::string::npos && request.host.front() != '[') {
        origin += '[' + request.host + ']';
    } else {
        origin += request.host;
    }
    return origin + ':' + std::to_string(request.port);
}

// Values of header `name` in order, until `wanted` of them are found (0: all).
std::vector<std::string> HeaderValues(const std::string& rawHeaders, const std::string& name,
                                      std::size_t wanted) {
    // Looked up several times for every answer: only the values found are copied.
    std::vector<std::string> values;
    const std::string_view raw(rawHeaders);
    std::size_t pos = raw.find('\n');  // skip the status line
    while (pos != std::string_view::npos && pos + 1 < raw.size()) {
        const std::size_t start = pos + 1;
        const std::size_t end = raw.find('\n', start);
        const std::string_view line =
            raw.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view lineName = TrimAsciiView(line.substr(0, colon));
            if (!lineName.empty() && lineName.size() == name.size() &&
                StartsWithNoCase(lineName, name)) {
                values.push_back(TrimAscii(line.substr(colon + 1)));
                if (values.size() == wanted) break;
            }
        }
        pos = end;
    }
    return values;
}

}  // namespace

HttpLowSpeedRule GetHttpLowSpeedRule() {
    std::lock_guard<std::mutex> lock(lowSpeedMutex);
    return lowSpeedRule;
}

void SetHttpLowSpeedRule(const HttpLowSpeedRule& rule) {
    std::lock_guard<std::mutex> lock(lowSpeedMutex);
    lowSpeedRule = rule;
}

bool HttpResponseHead::Find(const std::string& name, std::string& value) const {
    auto first = HeaderValues(rawHeaders, name, 1);
    if (first.empty()) return false;
    value = std::move(first.front());
    return true;
}

std::vector<std::string> HttpResponseHead::FindAll(const std::string& name) const {
    return HeaderValues(rawHeaders, name, 0);
}

std::string EscapeUrlText(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string BuildTransferUrl(const HttpTransferRequest& request) {
    std::string path = EscapeUrlText(request.path);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return OriginOf(request) + path;
}

HttpTransferOutcome PerformHttpTransfer(const HttpTransferRequest& request,
                                        IHttpTransferSink& sink) {
    EnsureCurlGlobal();
    Exchange ex(request, sink);
    HttpTransferOutcome& out = ex.outcome;

    if (sink.ShouldStop()) {
        out.result = HttpTransferResult::Stopped;
        return out;
    }
    if (request.host.empty()) {
        out.error = "no host";
        return out;
    }
    EasyHandle h(OriginOf(request));
    if (!h.easy || !h.multi) {
        out.error = "no transfer handle";
        return out;
    }
    CURL* e = h.easy;
    ex.easy = e;
    const std::string url = BuildTransferUrl(request);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 128L * 1024L);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (CURLSH* share = SharedTransferData()) curl_easy_setopt(e, CURLOPT_SHARE, share);
    if (!request.userAgent.empty()) {
        curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str());
    }

    // Redirects: libcurl follows at most kMaxHttpRedirects, and never from
    // https to http (that follow fails, leaving the redirect's head).
    if (request.followRedirects) {
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxHttpRedirects);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, request.secure ? "https" : "http,https");
    } else {
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    }

    // Certificates are always verified.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* bundle = std::getenv("TOMEL_CA_BUNDLE"); bundle != nullptr && *bundle != '\0') {
        curl_easy_setopt(e, CURLOPT_CAINFO, bundle);
    }

    // libcurl takes the proxy from http_proxy / https_proxy / no_proxy; local
    // names (no dot) always go direct.
    if (request.host.find('.') == std::string::npos) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");

    if (request.connectTimeoutMs > 0) {
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    }
    // libcurl's own low-speed check: the idle time-out below never fires for
    // a server that sends a byte now and then.
    const HttpLowSpeedRule slowest = GetHttpLowSpeedRule();
    if (slowest.bytesPerSecond > 0 && slowest.seconds > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, slowest.bytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, slowest.seconds);
    }

    // Header lines in the caller's order. A line with an empty value is left out
    // (libcurl would take it as "drop that header"), and so is a line with a
    // line break inside: values such as the Referer come from downloaded pages,
    // and a break would add header lines of the page's choosing. libcurl's own
    // Accept and Expect lines are switched off so that only the caller's lines go out.
    bool haveAccept = false;
    for (const auto& line : request.headerLines) {
        std::string name, value;
        if (!SplitHeaderLine(line, name, value) || value.empty()) continue;
        if (line.find_first_of("\r\n") != std::string::npos) continue;
        if (StartsWithNoCase(name, "accept") && name.size() == 6) haveAccept = true;
        h.headers = curl_slist_append(h.headers, line.c_str());
    }
    if (!haveAccept) h.headers = curl_slist_append(h.headers, "Accept:");
    h.headers = curl_slist_append(h.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, h.headers);

    if (request.verb == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else if (request.verb != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
        }
    }

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, PrereqCallback);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &ex);
    // The debug hook only keeps the request head as sent; nothing is printed.
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, DebugCallback);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &ex);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);

    if (curl_multi_add_handle(h.multi, e) != CURLM_OK) {
        out.error = "cannot add transfer";
        return out;
    }
    h.added = true;
    sink.OnPhase(HttpTransferPhase::Connecting);

    CURLcode code = CURLE_OK;
    bool finished = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(h.multi, &running) != CURLM_OK) {
            h.pooled.Discard();
            out.error = "transfer engine failure";
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(h.multi, &left)) {
                if (msg->msg == CURLMSG_DONE) code = msg->data.result;
            }
            finished = true;
            break;
        }
        if (ex.abort != Abort::None) break;
        if (sink.ShouldStop()) {
            ex.abort = Abort::Stop;
            break;
        }
        // libcurl reads and drops the body of a redirect it follows, without
        // handing it over: its count is the only sign of an endless one.
        curl_off_t downloaded = 0;
        if (curl_easy_getinfo(e, CURLINFO_SIZE_DOWNLOAD_T, &downloaded) == CURLE_OK &&
            downloaded > static_cast<curl_off_t>(kMaxHttpBody)) {
            ex.abort = Abort::BodyTooLarge;
            break;
        }
        if (ex.connected) {
            // Idle time-outs: time since the last byte moved in either direction.
            curl_off_t uploaded = 0;
            curl_easy_getinfo(e, CURLINFO_SIZE_UPLOAD_T, &uploaded);
            if (uploaded != ex.lastUpload) {
                ex.lastUpload = uploaded;
                ex.Touch();
            }
            const bool sending =
                !request.body.empty() && uploaded < static_cast<curl_off_t>(request.body.size());
            const long limit = sending ? request.sendTimeoutMs : request.receiveTimeoutMs;
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
                Clock::now() - ex.lastActivity);
            if (limit > 0 && idle.count() > limit) {
                ex.abort = Abort::IdleTimeout;
                break;
            }
        }
        curl_multi_poll(h.multi, nullptr, 0, 50, nullptr);
    }

    switch (ex.abort) {
        case Abort::Stop:
            out.result = HttpTransferResult::Stopped;
            return out;
        case Abort::HeadDone:
            out.result = HttpTransferResult::Completed;
            return out;
        case Abort::SinkRefused:
            out.result = HttpTransferResult::Failed;
            out.error = "body refused";
            return out;
        case Abort::IdleTimeout:
            out.result = HttpTransferResult::Failed;
            out.timedOut = true;
            out.error = "idle time-out";
            return out;
        case Abort::BodyTooLarge:
            out.result = HttpTransferResult::Failed;
            out.error = "body too large";
            return out;
        case Abort::None:
            break;
    }
    if (!finished) {
        out.result = HttpTransferResult::Failed;
        return out;
    }
    if (code == CURLE_OK && out.haveHead) {
        out.result = HttpTransferResult::Completed;
        return out;
    }
    out.result = HttpTransferResult::Failed;
    out.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    out.error = code == CURLE_OK ? "no answer" : curl_easy_strerror(code);
    return out;
}

}  // namespace Korvane::platform
