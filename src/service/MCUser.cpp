#include "service/MCUser.h"

#include <utility>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "service/IUser.h"
#include "service/MCServiceReply.h"
#include "service/ServiceRequests.h"
#include "service/UserAvatar.h"
#include "sites/PendingRequest.h"

namespace Korvane {

MCUser::MCUser() : MCUser(MCBookDataBase::Instance(), GetDataFolder()) {}

MCUser::MCUser(MCBookDataBase& db, std::wstring dataFolder)
    : db_(db), dataFolder_(WithTrailingSlash(std::move(dataFolder))) {
    // Made first, so a record kept until the process ends goes before the
    // manager it detaches its request from.
    ZRSingleton<MCWinHttpManager>::Instance();
}

MCUser::~MCUser() {
    DetachPendingRequest(requestLock_, request_);
}

void MCUser::SetObserver(IUser* observer) {
    ZRAutoLock guard(lock_);
    observer_ = observer;
}

IUser* MCUser::Observer() {
    ZRAutoLock guard(lock_);
    return observer_;
}

bool MCUser::Load() {
    MCUserRecord stored;
    const bool found = db_.LoadUser(stored);
    {
        ZRAutoLock guard(lock_);
        record_ = found ? stored : MCUserRecord();
    }
    if (IUser* observer = Observer()) observer->OnUserChanged();
    if (!stored.UserID.empty() && found) {
        RequestUserInfo();
        if (IUser* observer = Observer()) observer->OnUserLoggedIn();
    }
    return found;
}

void MCUser::SetUser(const std::wstring& userName, const std::wstring& loginKey,
                     const std::wstring& userId, std::int32_t registeredTime,
                     std::int32_t onlineTime, std::int32_t userType) {
    {
        ZRAutoLock guard(lock_);
        record_ = MCUserRecord{userName, userId, loginKey, registeredTime, onlineTime, userType};
    }
    if (IUser* observer = Observer()) observer->OnUserChanged();
    if (userId.empty()) {
        DetachPendingRequest(requestLock_, request_);
        db_.ClearTable(L"User");
        return;
    }
    // In place of the user stored before, in one step.
    db_.SaveUser(userName, loginKey, userId, registeredTime, onlineTime, userType);
    if (IUser* observer = Observer()) observer->OnUserLoggedIn();
}

bool MCUser::IsLogin() const {
    ZRAutoLock guard(lock_);
    return !record_.UserID.empty() && !record_.LoginKey.empty();
}

MCUserRecord MCUser::Record() const {
    ZRAutoLock guard(lock_);
    return record_;
}

std::wstring MCUser::UserID() const {
    ZRAutoLock guard(lock_);
    return record_.UserID;
}

std::wstring MCUser::AvatarPath() const {
    return UserAvatarPath(dataFolder_);
}

void MCUser::RequestUserInfo() {
    DetachPendingRequest(requestLock_, request_);
    const MCUserRecord user = Record();
    if (user.UserID.empty()) return;
    MCWinHttp* request = NewServiceRequest(this, 0);
    {
        ZRAutoLock guard(requestLock_);
        request_ = request;
    }
    ZRSingleton<MCWinHttpManager>::Instance().Start(request,
                                                    UserInfoUrl(user.UserID, user.LoginKey));
}

bool MCUser::IsRequestRunning() {
    ZRAutoLock guard(requestLock_);
    return request_ != nullptr;
}

std::wstring MCUser::OnHttpComplete(MCWinHttp* request, bool, ZRHandle*) {
    MCServiceReply reply;
    MCServiceUserInfo info;
    if (reply.Parse(request->GetBodyText()) && ReadUserInfo(reply, info)) {
        MCUserRecord stored;
        bool same;
        {
            ZRAutoLock guard(lock_);
            // A reply for a user who has since logged out or changed is dropped.
            same = !record_.UserID.empty() &&
                   request->GetUrl() == UserInfoUrl(record_.UserID, record_.LoginKey);
            if (same) {
                record_.RegisteredTime = info.RegisteredDays;
                record_.OnlineTime = info.OnlineDays;
                record_.UserType = info.LoginType;
                record_.UserName = info.UserName;
                stored = record_;
            }
        }
        if (same) {
            if (!info.Avatar.empty()) SaveUserAvatar(dataFolder_, info.Avatar);
            db_.SaveUser(stored.UserName, stored.LoginKey, stored.UserID, stored.RegisteredTime,
                         stored.OnlineTime, stored.UserType);
            if (IUser* observer = Observer()) observer->OnUserChanged();
        }
    }
    ReleasePendingRequest(requestLock_, request_, request);
    return {};
}

}  // namespace Korvane
