// One HTTP request with its own thread, stop event and lock.
//
// Ownership of a request pointer:
//  - The owner creates it (new), sets it up and hands it to
//    MCWinHttpManager::Start. From then until MCWinHttpManager::Finish the
//    owner may use it but must not delete it.
//  - With auto-finish on (the default) the request thread hands the request
//    to the manager after the run; the manager deletes it on its worker
//    thread. An owner that keeps the pointer must drop it in its last
//    OnHttpComplete, or detach earlier with MCWinHttpManager::Finish (after
//    which no sink call starts) and forget the pointer.
//  - A request started with MCWinHttp::Start or run with MCWinHttp::Run and
//    auto-finish off stays with its owner, which ends it with Abort and
//    deletes it (the destructor waits for the thread).
//
// Threads: Run executes on the request thread (or on the caller's thread for
// a synchronous run); both sink operations are called there with the request
// lock held. Abort and the manager clear the sink under the same lock, so
// once they return no sink call starts. Once the stop event is signalled
// (Abort, Cancel, Finish, Shutdown) no further sink call is made.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/ZRBuffer.h"
#include "base/ZRLock.h"
#include "base/ZRThread.h"
#include "base/http/IWinHttp.h"

namespace Korvane {

namespace platform {
struct HttpResponseHead;
}

class MCWinHttpManager;

// One cookie of a request: name=value and the host or domain it goes to.
struct MCCookieEntry {
    std::wstring Name;
    std::wstring Value;
    std::wstring Domain;
    bool HostOnly = true;  // false: also sent to sub-domains of Domain
};

inline constexpr wchar_t kDefaultUserAgent[] =
    L"Mozilla/5.0 (Windows NT 5.1) AppleWebKit/537.31 (KHTML, like Gecko) Chrome/26.0.1410.64 "
    L"Safari/537.31";

class MCWinHttp {
public:
    MCWinHttp();
    explicit MCWinHttp(IWinHttp* sink);
    // Waits for the request thread without a time limit.
    virtual ~MCWinHttp();
    MCWinHttp(const MCWinHttp&) = delete;
    MCWinHttp& operator=(const MCWinHttp&) = delete;

    void SetDefaults();

    // Stores url and post data; the first call creates and starts the
    // request thread, later calls only store.
    bool Start(const std::wstring& url, const std::wstring& postData = std::wstring());
    // Performs the request (attempts, retries, restarts); true when the last
    // attempt succeeded. A POST is made by post data, or by "url|a=1&b=2".
    bool Run(const std::wstring& url, const std::wstring& postData);
    // Signals the stop event and clears the sink; no callback follows.
    void Abort();

    std::wstring GetUrl() const;
    std::wstring GetLocation() const { return location_; }
    // The body, decoded (gzip / deflate) once.
    ZRBuffer<unsigned char>& GetBody();
    // The decoded body up to its first NUL byte, without charset conversion.
    std::string GetBodyText();
    // The same bytes read in place: valid while the body is kept.
    std::string_view GetBodyTextView();
    // The progress text of the current step.
    std::wstring GetStatusText() const;

    // The request's thread is inside its run (a hint: read without a lock).
    bool IsRunning() const { return thread_ && thread_->IsRunning(); }
    IWinHttp* GetSink();
    void SetSink(IWinHttp* sink);
    bool IsStopped() const;
    ZRHandle& StopEvent() { return stopEvent_; }

    // Header and cookie steps of an attempt.
    void AddCookieHeader(const std::wstring& host);
    void AddAcceptHeader();
    void AddRefererHeader();
    void AddAcceptEncodingHeader();
    void AddConnectionHeaders();
    void AddAuthorizationHeader();
    void AddHeaderLine(const std::wstring& line);
    // Cookies read from the cookie store ("a=1; b=2"): each pair is a cookie
    // of the request's host.
    void ParseCookies(const std::wstring& text);
    // One Set-Cookie header received from host (empty: the request's host):
    // its name=value pair is a cookie; its attributes (domain, path,
    // expires, ...) only describe it. A Domain that does not cover the host
    // drops the cookie.
    void ParseSetCookie(const std::wstring& header, const std::wstring& host = std::wstring());
    void AddCookie(const std::wstring& name, const std::wstring& value, const std::wstring& domain,
                   bool hostOnly = true);
    void ReadSetCookies(const platform::HttpResponseHead& head,
                        const std::wstring& host = std::wstring());

    // What the owner sets before the start (or, for a restart, in its
    // OnHttpComplete).
    int32_t RequestType() const { return requestType_; }  // the owner's own tag
    void SetRequestType(int32_t type) { requestType_ = type; }
    void SetReferer(const std::wstring& referer) { referer_ = referer; }
    void SetAuthorization(const std::wstring& value) { authorization_ = value; }
    // A POST body goes out as multipart/form-data with this boundary.
    void SetMultipartBoundary(const std::wstring& boundary) { multipartBoundary_ = boundary; }
    // The Host line's value; empty: the URL's host.
    const std::wstring& HostTag() const { return hostTag_; }
    void SetHostTag(const std::wstring& tag) { hostTag_ = tag; }
    void SetAllowRedirects(bool allow) { allowRedirects_ = allow; }
    // Idle time while receiving, in milliseconds; 0: none.
    void SetReceiveTimeout(int32_t ms) { receiveTimeout_ = ms; }
    // Only the head of a 200 answer is read; the exchange ends there.
    void SetHeadersOnly(bool only) { headersOnly_ = only; }
    // A failed attempt is repeated up to this many times.
    void SetRetryLimit(int32_t limit) { retryLimit_ = limit; }
    // On (the default): the request thread hands the request to the manager
    // after its run (see the ownership rules above).
    bool AutoFinish() const { return autoFinish_; }
    void SetAutoFinish(bool on) { autoFinish_ = on; }
    // The first Set-Cookie of an answer is written to the cookie store.
    void SetCookieWriteBack(bool on) { cookieWriteBack_ = on; }

    // The answer (read after completion, or in the sink's calls).
    int32_t StatusCode() const { return statusCode_; }
    // Content-Length of the last 200 answer; 0 without one.
    int32_t ContentLength() const { return contentLength_; }
    const std::wstring& ContentType() const { return contentType_; }
    // The status line and header lines of the last 200 answer.
    const std::wstring& ResponseHeaders() const { return responseHeaders_; }
    // The same lines, under the name older callers know.
    const std::wstring& ResponseHeadersCopy() const { return responseHeaders_; }
    // The request line and header lines as sent for the last 200 answer.
    const std::wstring& RequestHeaders() const { return requestHeaders_; }
    // The path of that request line (what relative addresses resolve against).
    const std::wstring& RequestPath() const { return requestPath_; }
    // The first Set-Cookie value of the last 200 answer.
    const std::wstring& SetCookieHeader() const { return setCookie_; }
    // The host of the attempt's URL.
    const std::wstring& HostName() const { return hostName_; }
    void SetHostName(const std::wstring& host) { hostName_ = host; }
    const std::vector<MCCookieEntry>& Cookies() const { return cookies_; }
    void SetCookies(const std::vector<MCCookieEntry>& cookies) { cookies_ = cookies; }
    // The body's size as held now: as received, or decoded once asked for.
    std::size_t BodySize() const { return body_.Size(); }
    bool IsBodyDecoded() const { return bodyDecoded_; }
    // Drops the body (a reply that has read it).
    void ClearBody() { body_.Resize(0); }
    // Takes bytes as an answer's decoded body (a page that came another way).
    void SetDecodedBody(std::string_view bytes);

    // The request line's header lines of the attempt being built.
    const std::vector<std::wstring>& HeaderLines() const { return headerLines_; }

    static void ThreadProc(void* request);

private:
    friend class MCWinHttpManager;
    class Attempt;
    enum class AttemptResult { Completed, Failed, Stopped };

    AttemptResult RunAttempt();
    void SetStatusText(const std::wstring& text);
    void ReadCookieStore(bool secure, const std::wstring& path);
    bool DecodeBody(bool* tooLarge);

    int32_t requestType_ = 0;
    std::wstring referer_;
    std::wstring userAgent_;
    // The answer once an attempt has ended (not during the download).
    ZRBuffer<unsigned char> body_;
    bool bodyDecoded_ = false;
    int32_t statusCode_ = 0;
    std::wstring contentType_;
    std::wstring contentEncoding_;
    std::wstring responseHeaders_;
    std::wstring requestHeaders_;
    std::wstring setCookie_;
    int32_t contentLength_ = 0;
    std::wstring requestPath_;
    std::wstring location_;
    std::wstring accept_;
    std::wstring connection_;
    std::wstring acceptEncoding_;
    std::wstring authorization_;
    std::vector<MCCookieEntry> cookies_;
    std::wstring hostName_;
    bool allowRedirects_ = true;
    int32_t connectTimeout_ = 10000;
    int32_t receiveTimeout_ = 10000;
    int32_t sendTimeout_ = 10000;
    bool headersOnly_ = false;
    std::wstring multipartBoundary_;
    std::wstring url_;       // guarded by lock_
    std::wstring postData_;  // guarded by lock_
    int32_t retryLimit_ = 0;
    int32_t retries_ = 0;
    bool autoFinish_ = true;
    std::wstring hostTag_;
    bool cookieWriteBack_ = false;

    IWinHttp* sink_ = nullptr;
    ZRThread* thread_ = nullptr;
    ZRHandle stopEvent_;
    ZRLock lock_;
    MCWinHttpManager* manager_ = nullptr;  // the manager that started it, if any
    bool cookieStoreRead_ = false;
    std::vector<std::wstring> headerLines_;
    mutable std::mutex statusMutex_;
    std::wstring statusText_;
};

// The user's cookie store: "cookies.txt" (Netscape format) in the data
// folder; empty when no data folder is known.
std::wstring GetCookieStorePath();

// Splits a URL into host (as written), the path with everything after it,
// and the scheme's secure flag. False (host and path empty) for schemes other
// than http and https.
bool CrackUrl(const std::wstring& url, std::wstring& host, std::wstring& path, bool& secure);

// The port of a URL: 443 for https, else 80, replaced by the first ":digits"
// anywhere in the URL (16 bits).
uint16_t PortOfUrl(const std::wstring& url, bool secure);

}  // namespace Korvane
