// One HTTP request with its own thread, stop event and lock.
//
// Ownership of a request pointer:
//  - The owner creates it (new), sets its fields and hands it to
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
    std::wstring GetLocation() const { return Location; }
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

    // Fields (set by the owner before the start; read after completion).
    // Body holds the answer once an attempt has ended (not during the download).
    int32_t RequestType = 0;
    std::wstring Referer;
    std::wstring UserAgent;
    ZRBuffer<unsigned char> Body;
    bool BodyDecoded = false;
    int32_t StatusCode = 0;
    std::wstring ContentType;
    std::wstring ContentEncoding;
    std::wstring ResponseHeaders;
    std::wstring RequestHeaders;
    std::wstring ResponseHeadersCopy;
    std::wstring SetCookie;
    int32_t ContentLength = 0;
    std::wstring RequestPath;
    std::wstring Location;
    std::wstring Accept;
    std::wstring Connection;
    std::wstring AcceptEncoding;
    std::wstring Authorization;
    std::vector<MCCookieEntry> Cookies;
    std::wstring HostName;
    bool AllowRedirects = true;
    int32_t ConnectTimeout = 10000;
    int32_t ReceiveTimeout = 10000;
    int32_t SendTimeout = 10000;
    bool HeadersOnly = false;
    std::wstring MultipartBoundary;
    std::wstring Url;
    std::wstring PostData;
    int32_t RetryLimit = 0;
    int32_t Retries = 0;
    bool AutoFinish = true;
    std::wstring HostTag;
    bool CookieWriteBack = false;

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
