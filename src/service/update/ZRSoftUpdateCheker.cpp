#include "service/update/ZRSoftUpdateCheker.h"

#include <ctime>
#include <string_view>
#include <vector>

#include "base/Files.h"
#include "base/Md5.h"
#include "base/Paths.h"
#include "base/ProgramVersion.h"
#include "base/Shell.h"
#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "base/zip/ZRZip.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/FileSystem.h"
#include "service/ServiceRequests.h"
#include "sites/PendingRequest.h"

namespace Korvane {

namespace p = platform;

namespace {

bool IsWebAddress(const std::wstring& address) {
    const std::wstring head = Lowered(address.substr(0, 8));
    return head.rfind(L"http://", 0) == 0 || head == L"https://";
}

// The reply body in a new temporary file "MC~..." deleted with the object.
bool SaveReply(MCWinHttp* request, ZRTempFile& file, std::wstring& path) {
    if (!file.Create(path)) return false;
    const std::string body = request->GetBodyText();
    return p::WriteFileAtomic(path, body, 0600);
}

}  // namespace

bool ReplaceTemplateDatabase(const std::wstring& newDatabase, const std::wstring& templatePath) {
    const std::wstring folder = GetFolderOfPath(templatePath, NameAlone::GivesEmpty);
    std::wstring temp;
    if (folder.empty() || !p::CreateUniqueFile(folder, L".idata~", temp)) return false;
    p::RemoveFile(temp);
    const bool done = p::CopyFileNoOverwrite(newDatabase, temp) && p::MakeWritable(temp) &&
                      p::RenamePath(temp, templatePath);
    if (!done) p::RemoveFile(temp);
    return done;
}

ZRSoftUpdateCheker::ZRSoftUpdateCheker()
    : ZRSoftUpdateCheker(GetTemplateDatabasePath(), GetDataFolder()) {}

ZRSoftUpdateCheker::ZRSoftUpdateCheker(std::wstring templateDatabasePath, std::wstring dataFolder)
    : templatePath_(std::move(templateDatabasePath)),
      dataFolder_(WithTrailingSlash(std::move(dataFolder))),
      programVersion_(GetVersionText()) {
    // Made first so that it outlives a checker kept until the process ends.
    ZRSingleton<MCWinHttpManager>::Instance();
}

ZRSoftUpdateCheker::~ZRSoftUpdateCheker() {
    SetListener(nullptr);
    DetachPendingRequest(lock_, request_);
}

void ZRSoftUpdateCheker::SetListener(ISoftUpdateCheker* listener) {
    ZRAutoLock guard(lock_);
    listener_ = listener;
}

void ZRSoftUpdateCheker::CheckUpdate(bool beta) {
    DetachPendingRequest(lock_, request_);
    beta_ = beta;
    Start(kModeProgram);
}

void ZRSoftUpdateCheker::CheckSiteDbUpdate() {
    DetachPendingRequest(lock_, request_);
    Start(kModeSiteDatabase);
}

void ZRSoftUpdateCheker::Start(int mode) {
    mode_ = mode;
    MCWinHttp* request = NewServiceRequest(this, mode);
    {
        ZRAutoLock guard(lock_);
        request_ = request;
    }
    ZRSingleton<MCWinHttpManager>::Instance().Start(request, ProgramUpgradeUrl(programVersion_));
}

bool ZRSoftUpdateCheker::IsRunning() {
    ZRAutoLock guard(lock_);
    return request_ != nullptr;
}

int ZRSoftUpdateCheker::GetUserDatabaseVersion() {
    const std::wstring text = MCBookDataBase::Instance().GetDataBaseVersion();
    int version = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9' || version > 100000000) break;
        version = version * 10 + (c - L'0');
    }
    return version;
}

std::wstring ZRSoftUpdateCheker::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring next;
    if (!failed) {
        if (mode_ == kModeDownload) {
            InstallSiteDatabase(request);
        } else {
            ZRTempFile reply;
            std::wstring path;
            if (SaveReply(request, reply, path)) {
                next = mode_ == kModeProgram ? OnProgramReply(path) : OnSiteDatabaseReply(path);
            }
        }
    }
    if (!next.empty()) {
        // The archive is no request of the service API: no host tag.
        request->SetHostTag(std::wstring());
        mode_ = kModeDownload;
    } else {
        ReleasePendingRequest(lock_, request_, request);
    }
    return next;
}

std::wstring ZRSoftUpdateCheker::OnProgramReply(const std::wstring& replyPath) {
    MCSettings::SetLastCheckUpdateDate(static_cast<int>(std::time(nullptr)));
    const MCUpdateReply reply = ReadUpdateReply(replyPath, beta_);
    const MCUpdateOffer offer =
        DecideProgramUpdate(reply, programVersion_, IsVersionIgnored(reply.version));
    if (offer == MCUpdateOffer::NoUpdate) {
        NotifyNoUpdate();
    } else {
        const MCUpdateInfo info = MakeUpdateInfo(reply, offer, beta_);
        Notify(offer == MCUpdateOffer::Offer ? kUpdateOffered : kUpdateDownload, info.downsite,
               info);
    }
    return OnSiteDatabaseReply(replyPath);
}

std::wstring ZRSoftUpdateCheker::OnSiteDatabaseReply(const std::wstring& replyPath) {
    const MCUpdateReply reply = ReadUpdateReply(replyPath, false);
    if (reply.dbVersion <= GetUserDatabaseVersion()) return {};
    // Only a web address is fetched; what it brings is checked by its digest.
    if (!IsWebAddress(reply.dbUrl)) return {};
    expectedMd5_ = reply.dbMd5;
    return reply.dbUrl;
}

void ZRSoftUpdateCheker::InstallSiteDatabase(MCWinHttp* request) {
    ZRBuffer<unsigned char>& body = request->GetBody();
    if (dataFolder_.empty() || body.Size() == 0) return;
    const std::wstring folder = dataFolder_ + L"update/";
    const std::wstring database = folder + L"temp.db";
    const std::wstring archive = database + L".tmp";
    const std::wstring unpacked = folder + L"unpacked/";
    // What an earlier download left is not trusted.
    p::RemoveTree(folder);
    if (!p::MakeDirectoryTree(unpacked)) return;
    std::vector<std::wstring> files;
    // A refused entry (one that would leave the folder) refuses the archive.
    const bool unzipped =
        p::WriteFileAtomic(
            archive, std::string_view(reinterpret_cast<const char*>(body.Data()), body.Size()),
            0600) &&
        UnzipToFolder(files, unpacked, archive);
    bool verified = false;
    if (unzipped && !files.empty() && p::IsRegularFile(files.front()) &&
        p::RenamePath(files.front(), database)) {
        verified =
            !expectedMd5_.empty() && Lowered(Md5HexOfFile(database)) == Lowered(expectedMd5_);
    }
    if (verified) {
        ZRAutoLock guard(lock_);
        if (listener_ && ReplaceTemplateDatabase(database, templatePath_)) {
            listener_->OnUpdate(kUpdateSiteDatabase, std::wstring(), MCUpdateInfo());
        }
    }
    p::RemoveTree(folder);
}

void ZRSoftUpdateCheker::Notify(int kind, const std::wstring& text, const MCUpdateInfo& info) {
    ZRAutoLock guard(lock_);
    if (listener_) listener_->OnUpdate(kind, text, info);
}

void ZRSoftUpdateCheker::NotifyNoUpdate() {
    ZRAutoLock guard(lock_);
    if (listener_) listener_->OnNoUpdate();
}

}  // namespace Korvane
