#pragma once
// One HTTP exchange on libcurl: one easy handle, driven on the calling thread.
// Connections, the DNS cache and TLS sessions outlive the exchange and serve
// the next one to the same server (see CurlTransferPool.h).
//
// The caller gives the request as a connection target (scheme, host, port)
// and a request (verb, path, header lines, body); the transfer reports its
// phases, the final response head and the body chunks to a sink, and polls
// the sink for a stop between every step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::platform {

struct HttpTransferRequest {
    bool secure = false;  // https
    std::string host;     // as written in the URL (UTF-8)
    std::uint16_t port = 80;
    std::string path = "/";  // path, query and the rest of the URL (UTF-8)
    std::string verb = "GET";
    std::vector<std::string> headerLines;  // "Name:value" lines, sent in this order
    std::string body;                      // sent as the whole body of a POST
    std::string userAgent;
    bool followRedirects = true;  // at most kMaxHttpRedirects; never from https to http
    long connectTimeoutMs = 0;    // 0: none
    long sendTimeoutMs = 0;       // idle time while sending; 0: none
    long receiveTimeoutMs = 0;    // idle time while receiving; 0: none
};

inline constexpr long kMaxHttpRedirects = 10;

// Largest body taken in, as received and as decoded. An exchange whose
// bodies (redirect answers included) come to more, or whose final answer
// announces more, fails.
inline constexpr std::size_t kMaxHttpBody = 64u * 1024u * 1024u;

// The slowest exchange accepted: one that moves fewer than bytesPerSecond
// bytes a second for `seconds` seconds in a row fails as timed out, so that
// a site that trickles its answer does not hold the request for ever.
struct HttpLowSpeedRule {
    long bytesPerSecond = 1024;
    long seconds = 30;
};
HttpLowSpeedRule GetHttpLowSpeedRule();
// Replaces the rule for the exchanges started from now on (tests shorten it).
void SetHttpLowSpeedRule(const HttpLowSpeedRule& rule);

enum class HttpTransferPhase {
    Connecting,         // before the connection is made
    SendingRequest,     // connected, the request is about to go out
    ReceivingResponse,  // the first bytes of the answer arrived
};

// Head of the answer that ended the exchange (after any redirects followed).
struct HttpResponseHead {
    int statusCode = 0;
    std::string
        rawHeaders;  // status line and header lines, CRLF-separated, ending with an empty line
    std::string requestHeaders;  // the request line and header lines as sent for this answer
    std::string effectiveUrl;    // URL that gave this answer

    // Value of the first header `name` (case-insensitive), trimmed; false when absent.
    bool Find(const std::string& name, std::string& value) const;
    // Every value of header `name`, in order.
    std::vector<std::string> FindAll(const std::string& name) const;
};

class IHttpTransferSink {
public:
    virtual ~IHttpTransferSink() = default;
    // Polled before and between all steps and for every chunk; true ends the exchange.
    virtual bool ShouldStop() = 0;
    virtual void OnPhase(HttpTransferPhase phase) = 0;
    // The final answer's head. Return true to receive the body, false to end
    // the exchange here (it then counts as completed).
    virtual bool OnResponseHead(const HttpResponseHead& head) = 0;
    // One chunk of the body as received. Return false to fail the exchange.
    virtual bool OnBodyData(const char* data, std::size_t size) = 0;
};

enum class HttpTransferResult {
    Completed,  // a final answer arrived and its body (when wanted) was read whole
    Stopped,    // the sink asked to stop
    Failed,     // no connection, refused redirect, time-out, too slow, body too large,
                // broken transfer, refused chunk
};

struct HttpTransferOutcome {
    HttpTransferResult result = HttpTransferResult::Failed;
    bool haveHead = false;  // a non-informational answer arrived
    HttpResponseHead head;  // the last such answer (a refused redirect's 3xx included)
    bool timedOut = false;  // an idle time-out, or slower than the low-speed rule
    std::string error;      // short diagnostic text of a failure (no headers, no cookies)
};

// Runs the exchange on the calling thread. The verb, path and header lines go
// out as given (spaces and non-ASCII bytes of host-less parts are percent-encoded
// first); libcurl adds Host (unless a line gives one), User-Agent and, for a
// body, Content-Length. Certificates are verified; the CA bundle named by the
// environment variable TOMEL_CA_BUNDLE replaces the system's when set. The
// proxy comes from http_proxy / https_proxy / no_proxy; hosts without a dot
// never use one.
HttpTransferOutcome PerformHttpTransfer(const HttpTransferRequest& request,
                                        IHttpTransferSink& sink);

// Percent-encodes spaces, control characters and bytes of 0x80 and above;
// everything else (including existing %XX escapes) stays as it is.
std::string EscapeUrlText(const std::string& text);

// The URL the transfer would connect to for this request.
std::string BuildTransferUrl(const HttpTransferRequest& request);

// Closes now the connections kept open for the next exchanges (they close by
// themselves after a short idle time). Exchanges in progress keep theirs.
void CloseIdleHttpConnections();

}  // namespace Korvane::platform
