#include "base/http/MCWinHttp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "base/http/HttpBodyCollector.h"
#include "base/http/MCWinHttpManager.h"
#include "platform/core/Folders.h"
#include "platform/core/Text.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/InflateHttpBody.h"

namespace Korvane {

namespace {

const wchar_t kStatusInit[] = L"正在进行 HTTP 组件初始化 ...";
const wchar_t kStatusConnect[] = L"建立连接 ...";
const wchar_t kStatusPrepare[] = L"准备发送请求 ...";
const wchar_t kStatusSend[] = L"发送请求 ...";
const wchar_t kStatusReceive[] = L"开始数据接收 ...";
const wchar_t kStatusReceiving[] = L"正在接收数据(%d%%) ...";
const wchar_t kStatusStopped[] = L"已停止";

std::wstring FromWire(const std::string& bytes) {
    return platform::Utf8ToWide(bytes);
}
std::string ToWire(const std::wstring& text) {
    return platform::WideToUtf8(text);
}

std::string CookieFilePath() {
    return platform::WideToUtf8(GetCookieStorePath());
}

// The name of a "Name: value" line, without the blanks and tabs around it.
std::wstring_view HeaderLineName(const std::wstring& line) {
    std::wstring_view name(line);
    name = name.substr(0, name.find(L':'));
    const auto first = name.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos) return {};
    return name.substr(first, name.find_last_not_of(L" \t") - first + 1);
}

// Header names compare without case, as Lowered compares them.
bool SameHeaderName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && Lowered(std::wstring(1, a[i])) != Lowered(std::wstring(1, b[i]))) {
            return false;
        }
    }
    return true;
}

bool DomainMatchesWide(const std::wstring& host, const std::wstring& domain) {
    return platform::DomainMatches(ToWire(host), ToWire(domain));
}

}  // namespace

// Bridges one transfer to the request: status texts, the head of the answer,
// the body chunks, progress and the stop checks.
class MCWinHttp::Attempt : public platform::IHttpTransferSink {
public:
    explicit Attempt(MCWinHttp& request) : r_(request) {}

    bool ShouldStop() override { return r_.IsStopped(); }

    void OnPhase(platform::HttpTransferPhase phase) override {
        switch (phase) {
            case platform::HttpTransferPhase::Connecting:
                break;
            case platform::HttpTransferPhase::SendingRequest:
                r_.SetStatusText(kStatusSend);
                break;
            case platform::HttpTransferPhase::ReceivingResponse:
                r_.SetStatusText(kStatusReceive);
                break;
        }
    }

    bool OnResponseHead(const platform::HttpResponseHead& head) override {
        headSeen_ = true;
        ApplyHead(head);
        if (r_.statusCode_ != 200) return false;
        if (r_.headersOnly_) return false;
        start_ = std::chrono::steady_clock::now();
        if (r_.contentLength_ > 0) body_.Expect(static_cast<std::size_t>(r_.contentLength_));
        return true;
    }

    bool OnBodyData(const char* data, std::size_t size) override {
        // The text shows the percent reached before this chunk; it is made
        // anew only when that changes, not for every chunk.
        if (percent_ != shownPercent_) {
            shownPercent_ = percent_;
            r_.SetStatusText(FormatString(kStatusReceiving, percent_));
        }
        if (!body_.Append(data, size)) return false;
        const std::uint64_t received = body_.Size();
        if (r_.contentLength_ > 0) {
            percent_ = static_cast<int32_t>(received * 100u /
                                            static_cast<std::uint64_t>(r_.contentLength_));
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start_)
                                 .count();
        if (elapsed != 0) {
            rate_ =
                static_cast<double>(received) / (static_cast<double>(elapsed) / 1000.0) / 1024.0;
        }
        ZRAutoLock guard(r_.lock_);
        if (r_.sink_ && !r_.IsStopped()) {
            try {
                r_.sink_->OnHttpProgress(&r_, percent_, rate_);
            } catch (...) {
                // A failing progress display does not end the download.
            }
        }
        return true;
    }

    // Status, Location and, for a 200 answer, the header fields.
    void ApplyHead(const platform::HttpResponseHead& head) {
        r_.contentLength_ = 0;
        r_.body_.Resize(0);
        body_.Clear();
        r_.statusCode_ = head.statusCode;
        r_.location_.clear();
        std::string value;
        if (head.statusCode >= 300 && head.statusCode < 400) {
            if (head.Find("Location", value)) r_.location_ = FromWire(value);
            return;
        }
        if (head.statusCode != 200) return;
        r_.contentType_ = head.Find("Content-Type", value) ? FromWire(value) : std::wstring();
        r_.contentEncoding_ =
            head.Find("Content-Encoding", value) ? FromWire(value) : std::wstring();
        r_.responseHeaders_ = FromWire(head.rawHeaders);
        r_.requestHeaders_ = FromWire(head.requestHeaders);
        if (head.Find("Content-Length", value)) {
            char* end = nullptr;
            const long long n = std::strtoll(value.c_str(), &end, 10);
            r_.contentLength_ = (n > 0 && n <= INT32_MAX) ? static_cast<int32_t>(n) : 0;
        }
        const auto setCookies = head.FindAll("Set-Cookie");
        r_.setCookie_ = setCookies.empty() ? std::wstring() : FromWire(setCookies.front());
        // The request path: between the first and the second blank of the request head.
        const auto first = r_.requestHeaders_.find(L' ');
        const auto second = first == std::wstring::npos ? std::wstring::npos
                                                        : r_.requestHeaders_.find(L' ', first + 1);
        r_.requestPath_ = second == std::wstring::npos
                              ? std::wstring()
                              : r_.requestHeaders_.substr(first + 1, second - first - 1);
        // Cookies belong to the host that answered (after any redirect).
        std::wstring host = r_.hostName_, path = path_;
        bool secure = false;
        std::wstring answerHost, answerPath;
        if (!head.effectiveUrl.empty() &&
            CrackUrl(FromWire(head.effectiveUrl), answerHost, answerPath, secure)) {
            host = answerHost;
            path = answerPath;
        }
        if (r_.cookieWriteBack_ && !setCookies.empty()) {
            platform::CookieStore store(CookieFilePath());
            store.SetCookieFromHeader(setCookies.front(), ToWire(host), ToWire(path),
                                      platform::CookieClockNow());
        }
        r_.ReadSetCookies(head, host);
    }

    void SetPath(const std::wstring& path) { path_ = path; }
    // The body as received, handed over once.
    bool TakeBody(ZRBuffer<unsigned char>& to) { return body_.Take(to); }
    bool HeadSeen() const { return headSeen_; }

private:
    MCWinHttp& r_;
    std::wstring path_;
    HttpBodyCollector body_;
    bool headSeen_ = false;
    int32_t percent_ = 0;
    int32_t shownPercent_ = -1;  // the percent of the status text, -1 before the first chunk
    double rate_ = 0.0;
    std::chrono::steady_clock::time_point start_;
};

MCWinHttp::MCWinHttp() {
    SetDefaults();
}

MCWinHttp::MCWinHttp(IWinHttp* sink) : MCWinHttp() {
    SetSink(sink);
}

MCWinHttp::~MCWinHttp() {
    ZRThread* thread = nullptr;
    {
        ZRAutoLock guard(lock_);
        std::swap(thread, thread_);
    }
    if (thread) {
        thread->Wait(kZRInfinite);
        ZRThread::Destroy(thread);
    }
}

void MCWinHttp::SetDefaults() {
    userAgent_ = kDefaultUserAgent;
    accept_ = L"text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    connection_ = L"Keep-Alive";
    acceptEncoding_ = L"gzip,deflate";
    allowRedirects_ = true;
    connectTimeout_ = receiveTimeout_ = sendTimeout_ = 10000;
    autoFinish_ = true;
    if (stopEvent_.IsEmpty()) stopEvent_.Reset(CreateFlagEventHandle(false));
}

bool MCWinHttp::Start(const std::wstring& url, const std::wstring& postData) {
    // Under the lock: the new thread first takes it to copy the address, and
    // a destructor running on another thread sees the thread once it exists.
    ZRAutoLock guard(lock_);
    url_ = url;
    postData_ = postData;
    if (thread_) return true;
    thread_ = new ZRThread(&MCWinHttp::ThreadProc, this);
    return thread_->Start();
}

void MCWinHttp::ThreadProc(void* data) {
    auto* request = static_cast<MCWinHttp*>(data);
    std::wstring url, post;
    {
        ZRAutoLock guard(request->lock_);
        url = request->url_;
        post = request->postData_;
    }
    try {
        request->Run(url, post);
    } catch (...) {
        // A sink that throws (a bad site rule, say) ends the run; the
        // request is still handed on below.
    }
    if (request->autoFinish_) {
        MCWinHttpManager* manager = request->manager_;
        if (manager) {
            // Started through a manager: nobody reads the request after its
            // run, and its deletion may come later. The body is given back
            // here, on the thread that filled it, for the next answer this
            // thread receives.
            HttpBodyCollector::Recycle(std::move(request->body_));
        } else {
            manager = &ZRSingleton<MCWinHttpManager>::Instance();
        }
        manager->Finish(request);  // the request may be deleted from here on
    }
}

bool MCWinHttp::Run(const std::wstring& url, const std::wstring& postData) {
    {
        ZRAutoLock guard(lock_);
        url_ = url;
        postData_ = postData;
    }
    retries_ = 0;
    cookieStoreRead_ = false;
    for (;;) {
        const AttemptResult result = RunAttempt();
        if (result == AttemptResult::Failed && retries_ < retryLimit_) {
            ++retries_;
            continue;
        }
        if (result == AttemptResult::Stopped) return false;
        const bool completed = result == AttemptResult::Completed;
        ZRAutoLock guard(lock_);
        // A stop that came after the last check still suppresses the completion.
        if (!sink_ || IsStopped()) return completed;
        const std::wstring next = sink_->OnHttpComplete(this, !completed, &stopEvent_);
        if (next.empty()) return completed;
        url_ = next;
        postData_.clear();
        retries_ = 0;
    }
}

MCWinHttp::AttemptResult MCWinHttp::RunAttempt() {
    std::wstring url, post;
    {
        ZRAutoLock guard(lock_);
        if (postData_.empty()) {
            const auto bar = url_.find(L'|');
            if (bar != std::wstring::npos) {
                postData_ = url_.substr(bar + 1);
                url_.erase(bar);
            }
        }
        url = url_;
        post = postData_;
    }
    SetStatusText(kStatusInit);
    bodyDecoded_ = false;
    headerLines_.clear();

    Attempt attempt(*this);
    auto finish = [&](AttemptResult result) {
        if (result != AttemptResult::Completed) SetStatusText(kStatusStopped);
        return result;
    };
    if (IsStopped()) return finish(AttemptResult::Stopped);

    std::wstring host, path;
    bool secure = false;
    CrackUrl(url, host, path, secure);
    hostName_ = host;
    SetStatusText(kStatusConnect);
    if (IsStopped()) return finish(AttemptResult::Stopped);
    if (host.empty()) return finish(AttemptResult::Failed);

    platform::HttpTransferRequest req;
    req.secure = secure;
    req.host = ToWire(host);
    req.port = PortOfUrl(url, secure);
    req.path = ToWire(path);
    req.verb = post.empty() ? "GET" : "POST";
    req.userAgent = ToWire(userAgent_);
    req.followRedirects = allowRedirects_;
    if (connectTimeout_ > 0) req.connectTimeoutMs = connectTimeout_;
    if (sendTimeout_ > 0) req.sendTimeoutMs = sendTimeout_;
    if (receiveTimeout_ > 0) req.receiveTimeoutMs = receiveTimeout_;
    SetStatusText(kStatusPrepare);
    if (IsStopped()) return finish(AttemptResult::Stopped);

    if (!cookieStoreRead_) {
        cookieStoreRead_ = true;
        ReadCookieStore(secure, path);
    }
    AddCookieHeader(hostName_);
    AddAcceptHeader();
    AddRefererHeader();
    AddAcceptEncodingHeader();
    AddConnectionHeaders();
    AddAuthorizationHeader();
    AddHeaderLine(L"Host: " + hostTag_);
    if (IsStopped()) return finish(AttemptResult::Stopped);

    SetStatusText(kStatusSend);
    if (!post.empty()) {
        if (!multipartBoundary_.empty()) {
            AddHeaderLine(L"Content-Type: multipart/form-data; boundary=" + multipartBoundary_);
        } else {
            AddHeaderLine(L"Content-Type: application/x-www-form-urlencoded");
        }
        req.body = WideToAnsi(post);
    }
    for (const auto& line : headerLines_) req.headerLines.push_back(ToWire(line));
    attempt.SetPath(path);

    const platform::HttpTransferOutcome outcome = platform::PerformHttpTransfer(req, attempt);
    if (outcome.result == platform::HttpTransferResult::Stopped) {
        return finish(AttemptResult::Stopped);
    }
    // An answer that never reached the request (a refused, endless or
    // unfollowable redirect) still tells its status and Location.
    if (outcome.haveHead && !attempt.HeadSeen()) attempt.ApplyHead(outcome.head);
    if (outcome.result == platform::HttpTransferResult::Failed) {
        return finish(AttemptResult::Failed);
    }
    if (statusCode_ != 200) return finish(AttemptResult::Failed);

    if (!attempt.TakeBody(body_)) return finish(AttemptResult::Failed);
    bodyDecoded_ = false;  // a sink may have asked for the (then empty) body during the download
    bool tooLarge = false;
    DecodeBody(&tooLarge);
    if (tooLarge) {
        body_.Resize(0);
        return finish(AttemptResult::Failed);
    }
    return AttemptResult::Completed;
}

void MCWinHttp::Abort() {
    SetEventHandle(stopEvent_.Get());
    ZRAutoLock guard(lock_);
    sink_ = nullptr;
}

std::wstring MCWinHttp::GetUrl() const {
    ZRAutoLock guard(const_cast<ZRLock&>(lock_));
    return url_;
}

IWinHttp* MCWinHttp::GetSink() {
    ZRAutoLock guard(lock_);
    return sink_;
}

void MCWinHttp::SetSink(IWinHttp* sink) {
    ZRAutoLock guard(lock_);
    sink_ = sink;
}

bool MCWinHttp::IsStopped() const {
    // Polled for every chunk: the request's own flag event is read without
    // the lock that all waitable objects share.
    if (const auto* flag = dynamic_cast<const ZRFlagEvent*>(stopEvent_.Get().get())) {
        return flag->IsSet();
    }
    return WaitForObject(stopEvent_.Get(), 0) == kZRWaitObject0;
}

void MCWinHttp::SetStatusText(const std::wstring& text) {
    std::lock_guard<std::mutex> g(statusMutex_);
    statusText_ = text;
}

std::wstring MCWinHttp::GetStatusText() const {
    std::lock_guard<std::mutex> g(statusMutex_);
    return statusText_;
}

bool MCWinHttp::DecodeBody(bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (bodyDecoded_) return true;
    bodyDecoded_ = true;
    if (body_.Size() == 0) return true;
    platform::HttpBodyCoding coding;
    if (FindNoCase(contentEncoding_, L"gzip") != std::wstring::npos) {
        coding = platform::HttpBodyCoding::Gzip;
    } else if (FindNoCase(contentEncoding_, L"deflate") != std::wstring::npos) {
        coding = platform::HttpBodyCoding::Deflate;
    } else {
        return true;
    }
    // Decoded into a buffer that grows in place (a large block is remapped,
    // not copied), so a big page is not held twice over while it grows, nor
    // copied once more at the end.
    class ToBuffer : public platform::IInflateOutput {
    public:
        unsigned char* Resize(std::size_t size) override {
            return buffer.Resize(size) ? buffer.Data() : nullptr;
        }
        ZRBuffer<unsigned char> buffer;
    } out;
    if (!platform::InflateHttpBody(body_.Data(), body_.Size(), coding, out, platform::kMaxHttpBody,
                                   tooLarge)) {
        return false;  // the body stays as received
    }
    body_ = std::move(out.buffer);
    return true;
}

void MCWinHttp::SetDecodedBody(std::string_view bytes) {
    body_.Assign(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    bodyDecoded_ = true;
}

ZRBuffer<unsigned char>& MCWinHttp::GetBody() {
    DecodeBody(nullptr);
    return body_;
}

std::string MCWinHttp::GetBodyText() {
    return std::string(GetBodyTextView());
}

std::string_view MCWinHttp::GetBodyTextView() {
    auto& body = GetBody();
    const char* data = reinterpret_cast<const char*>(body.Data());
    const std::size_t size = body.Size();
    if (!data || size == 0) return {};
    const void* nul = std::memchr(data, 0, size);
    return std::string_view(data, nul ? static_cast<const char*>(nul) - data : size);
}

void MCWinHttp::ReadCookieStore(bool secure, const std::wstring& path) {
    const std::string file = CookieFilePath();
    if (file.empty()) return;
    platform::CookieStore store(file);
    const std::string text =
        store.CookiesForUrl(ToWire(hostName_), ToWire(path), secure, platform::CookieClockNow());
    if (!text.empty()) ParseCookies(FromWire(text));
}

void MCWinHttp::AddHeaderLine(const std::wstring& line) {
    // Add and replace: a later line of the same name replaces an earlier one.
    const std::wstring_view name = HeaderLineName(line);
    if (line.find(L':') != std::wstring::npos) {
        for (auto it = headerLines_.begin(); it != headerLines_.end(); ++it) {
            if (it->find(L':') != std::wstring::npos && SameHeaderName(HeaderLineName(*it), name)) {
                headerLines_.erase(it);
                break;
            }
        }
    }
    headerLines_.push_back(line);
}

void MCWinHttp::AddCookieHeader(const std::wstring& hostIn) {
    const std::wstring host = Lowered(hostIn);
    std::wstring line;
    for (const auto& entry : cookies_) {
        const std::wstring domain = Lowered(entry.Domain);
        const bool take =
            domain.empty() || (entry.HostOnly ? host == domain : DomainMatchesWide(host, domain));
        if (!take) continue;
        line += line.empty() ? L"Cookie: " : L"; ";
        line += entry.Name + L"=" + entry.Value;
    }
    if (!line.empty()) AddHeaderLine(line);  // never traced: cookies stay out of every log
}

void MCWinHttp::AddAcceptHeader() {
    if (!accept_.empty()) AddHeaderLine(L"Accept:" + accept_);
}

void MCWinHttp::AddRefererHeader() {
    if (!referer_.empty()) AddHeaderLine(L"Referer:" + referer_);
}

void MCWinHttp::AddAcceptEncodingHeader() {
    if (!acceptEncoding_.empty()) AddHeaderLine(L"Accept-Encoding:" + acceptEncoding_);
}

void MCWinHttp::AddConnectionHeaders() {
    if (!connection_.empty()) AddHeaderLine(L"Connection:" + connection_);
    AddHeaderLine(L"Accept-Language:zh-cn");
}

void MCWinHttp::AddAuthorizationHeader() {
    if (!authorization_.empty()) AddHeaderLine(L"Authorization:" + authorization_);
}

void MCWinHttp::ParseCookies(const std::wstring& text) {
    // The store lists the most specific path first: the first of a name wins.
    std::vector<std::wstring> seen;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(L';', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring piece = text.substr(start, end - start);
        TrimLeft(piece, L" \r\t\n");
        if (!piece.empty()) {
            const auto eq = piece.find(L'=');
            std::wstring name = eq == std::wstring::npos ? std::wstring() : piece.substr(0, eq);
            std::wstring value = eq == std::wstring::npos ? piece : piece.substr(eq + 1);
            name = Trimmed(name, L" \r\t\n");
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
                seen.push_back(name);
                AddCookie(name, Trimmed(value, L" \r\t\n"), hostName_, true);
            }
        }
        start = end + 1;
    }
}

void MCWinHttp::ParseSetCookie(const std::wstring& header, const std::wstring& host) {
    const auto cookie = platform::ParseSetCookie(
        ToWire(header), ToWire(host.empty() ? hostName_ : host), "/", platform::CookieClockNow());
    if (!cookie) return;
    const std::wstring name = FromWire(cookie->name), domain = FromWire(cookie->domain);
    if (cookie->expires != 0 && cookie->expires <= platform::CookieClockNow()) {
        // An expiry in the past deletes the cookie.
        cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                      [&](const MCCookieEntry& e) {
                                          return e.Name == name && e.Domain == domain;
                                      }),
                       cookies_.end());
        return;
    }
    AddCookie(name, FromWire(cookie->value), domain, cookie->hostOnly);
}

void MCWinHttp::AddCookie(const std::wstring& name, const std::wstring& value,
                          const std::wstring& domain, bool hostOnly) {
    for (auto& entry : cookies_) {
        if (entry.Domain == domain && entry.Name == name) {
            entry.Value = value;
            entry.HostOnly = hostOnly;
            return;
        }
    }
    cookies_.push_back(MCCookieEntry{name, value, domain, hostOnly});
}

void MCWinHttp::ReadSetCookies(const platform::HttpResponseHead& head, const std::wstring& host) {
    for (const auto& header : head.FindAll("Set-Cookie")) ParseSetCookie(FromWire(header), host);
}

std::wstring GetCookieStorePath() {
    const std::wstring folder = platform::DataFolder();
    if (folder.empty()) return std::wstring();
    return folder + L"/cookies.txt";
}

bool CrackUrl(const std::wstring& url, std::wstring& host, std::wstring& path, bool& secure) {
    host.clear();
    path.clear();
    secure = false;
    const auto sep = url.find(L"://");
    if (sep == std::wstring::npos) return false;
    const std::wstring scheme = Lowered(url.substr(0, sep));
    if (scheme == L"https") {
        secure = true;
    } else if (scheme != L"http") {
        return false;
    }
    const auto authStart = sep + 3;
    auto authEnd = url.find_first_of(L"/?#", authStart);
    if (authEnd == std::wstring::npos) authEnd = url.size();
    std::wstring authority = url.substr(authStart, authEnd - authStart);
    const auto at = authority.rfind(L'@');
    if (at != std::wstring::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == L'[') {
        const auto close = authority.find(L']');
        if (close == std::wstring::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(L':'));
    }
    if (host.empty()) {
        secure = false;
        return false;
    }
    path = url.substr(authEnd);
    if (path.empty() || path[0] != L'/') path.insert(path.begin(), L'/');
    return true;
}

uint16_t PortOfUrl(const std::wstring& url, bool secure) {
    uint16_t port = secure ? 443 : 80;
    for (std::size_t i = 0; i + 1 < url.size(); ++i) {
        if (url[i] != L':' || url[i + 1] < L'0' || url[i + 1] > L'9') continue;
        uint32_t value = 0;
        for (std::size_t j = i + 1; j < url.size() && url[j] >= L'0' && url[j] <= L'9'; ++j) {
            value = value * 10 + static_cast<uint32_t>(url[j] - L'0');
        }
        return static_cast<uint16_t>(value);
    }
    return port;
}

}  // namespace Korvane
