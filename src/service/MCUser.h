// The account record of a program: name, user id, login key and three
// counters from the service, stored in table User. Each program holds one
// (ZRSingleton<MCUser>); the main program observes it through IUser.
//
// Signed in means user id and login key both non-empty. The login key goes
// only into the user-information request and the database; it is never
// logged.
//
// Threads: Load, SetUser and RequestUserInfo run on the UI thread; the reply
// of the user-information request runs on its request thread. The fields
// are guarded by the record's own lock, so readers on any thread see a
// whole record.
#pragma once

#include <cstdint>
#include <string>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"

namespace Korvane {

class IUser;
class MCBookDataBase;

class MCUser : public IWinHttp {
public:
    // The program's database and data folder (where "user.png" lives).
    MCUser();
    MCUser(MCBookDataBase& db, std::wstring dataFolder);
    // Detaches a user-information request still running.
    ~MCUser() override;
    MCUser(const MCUser&) = delete;
    MCUser& operator=(const MCUser&) = delete;

    void SetObserver(IUser* observer);

    // Reads the stored user; false when there is none. Then tells the
    // observer of the change; with a user id it also asks the service for
    // the user's information and reports the login.
    bool Load();
    // Sets the whole record and tells the observer. With a user id the
    // record is stored and the login reported; without one table User is
    // emptied (books and categories stay: logging out clears those).
    void SetUser(const std::wstring& userName, const std::wstring& loginKey,
                 const std::wstring& userId, std::int32_t registeredTime, std::int32_t onlineTime,
                 std::int32_t userType);
    bool IsLogin() const;
    MCUserRecord Record() const;
    std::wstring UserID() const;

    // Asks the service for the user's name, counters and avatar; a request
    // still running is retired first.
    void RequestUserInfo();
    bool IsRequestRunning();

    // "user.png" in the data folder.
    std::wstring AvatarPath() const;

    // The user information: counters and name stored, the avatar written to
    // "user.png" when it is a PNG image (through a temporary file, so the
    // old picture stays until the new one is whole). A reply that does not
    // parse or has no data changes nothing.
    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, std::int32_t, double) override {}

private:
    IUser* Observer();

    MCBookDataBase& db_;
    const std::wstring dataFolder_;
    mutable ZRLock lock_;  // the record and the observer
    MCUserRecord record_;
    IUser* observer_ = nullptr;
    ZRLock requestLock_;
    MCWinHttp* request_ = nullptr;
};

}  // namespace Korvane
