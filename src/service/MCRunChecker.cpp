#include "service/MCRunChecker.h"

#include <vector>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "base/zip/ZRZip.h"
#include "platform/core/FileSystem.h"
#include "service/ResourcePack.h"
#include "service/ServiceRequests.h"
#include "sites/PendingRequest.h"

namespace Korvane {
namespace {

constexpr int32_t kStageAddress = 0;
constexpr int32_t kStageDownload = 1;

// The downloaded archive holds the pack as its first file: it may unpack to
// no more than a pack may hold, with room for the archive's other files.
constexpr uint64_t kMaxDownloadBytes = kMaxPackBytes + (1u << 20);

bool IsHttpsAddress(const std::wstring& address) {
    return Lowered(address.substr(0, 8)) == L"https://";
}

}  // namespace

MCRunChecker::MCRunChecker() : MCRunChecker(GetResourcePackPath(), GetDataFolder()) {}

MCRunChecker::MCRunChecker(std::wstring packPath, std::wstring dataFolder)
    : packPath_(std::move(packPath)), dataFolder_(WithTrailingSlash(std::move(dataFolder))) {
    // The request manager is made first, so that a checker kept until the
    // process exits is destroyed before it: its destructor still detaches a
    // pending request through the manager.
    ZRSingleton<MCWinHttpManager>::Instance();
}

MCRunChecker::~MCRunChecker() {
    DetachPendingRequest(lock_, request_);
}

bool MCRunChecker::CheckResourcePack() {
    MCWinHttp* request = NewServiceRequest(this, kStageAddress);
    {
        ZRAutoLock guard(lock_);
        if (request_) {
            delete request;
            return true;
        }
        request_ = request;
        redirects_ = 0;
    }
    ZRSingleton<MCWinHttpManager>::Instance().Start(request,
                                                    PackUpgradeUrl(GetPackVersion(packPath_)));
    return true;
}

bool MCRunChecker::IsRunning() {
    ZRAutoLock guard(lock_);
    return request_ != nullptr;
}

std::wstring MCRunChecker::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring next;
    if (request->RequestType() == kStageAddress) {
        if (!failed) next = OnAddress(request);
    } else if (request->RequestType() == kStageDownload) {
        if (failed) {
            // A redirection the transfer did not follow itself; a chain
            // longer than kMaxRedirects (a loop) ends the check.
            if (request->StatusCode() == 302 && IsHttpsAddress(request->GetLocation())) {
                ZRAutoLock guard(lock_);
                if (redirects_ < kMaxRedirects) {
                    ++redirects_;
                    next = GetOnlyAddress(request->GetLocation());
                }
            }
        } else {
            OnDownload(request);
        }
    }
    // After the last reply the request finishes by itself.
    if (next.empty()) ReleasePendingRequest(lock_, request_, request);
    return next;
}

std::wstring MCRunChecker::OnAddress(MCWinHttp* request) {
    const std::string body = request->GetBodyText();
    if (body.find("http") == std::string::npos) return {};
    const std::wstring address = AnsiToWide(body);
    if (!IsHttpsAddress(address)) return {};
    request->SetHostTag(std::wstring());
    request->SetRequestType(kStageDownload);
    return GetOnlyAddress(address);
}

void MCRunChecker::OnDownload(MCWinHttp* request) {
    ZRBuffer<unsigned char>& body = request->GetBody();
    if (body.Size() == 0 || dataFolder_.empty()) return;
    const std::wstring archive = dataFolder_ + L"TempResource.zip";
    const std::wstring unpacked = dataFolder_ + L"TempResource/";
    platform::RemoveTree(unpacked);
    if (platform::WriteFileAtomic(
            archive, std::string_view(reinterpret_cast<const char*>(body.Data()), body.Size()),
            0600) &&
        platform::MakeDirectory(unpacked, 0700)) {
        std::vector<std::wstring> files;
        ZRUnzipLimits limits;
        limits.maxEntryBytes = kMaxDownloadBytes;
        limits.maxTotalBytes = kMaxDownloadBytes;
        if (UnzipToFolder(files, unpacked, archive, limits) && !files.empty()) {
            InstallResourcePackAt(files.front(), packPath_, dataFolder_);
        }
    }
    platform::RemoveTree(unpacked);
    platform::RemoveFile(archive);
}

}  // namespace Korvane
