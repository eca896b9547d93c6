// Observer of the account record (MCUser), implemented by the main window's
// account feature. Calls come from the thread that changed the record: the
// UI thread for Load and SetUser, a request thread for the refresh from the
// service; an observer that touches windows posts to its window first.
#pragma once

namespace Korvane {

class IUser {
public:
    // The account data changed (loaded, set, refreshed).
    virtual void OnUserChanged() = 0;
    // A user id is present after loading or setting; the sync queue also
    // calls it to start the account download chain again.
    virtual void OnUserLoggedIn() = 0;

protected:
    ~IUser() = default;
};

}  // namespace Korvane
