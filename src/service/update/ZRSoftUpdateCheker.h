// The update check: asks the service whether a newer program or a newer
// site database exists. A program update is only reported to the listener
// (nothing downloaded here is ever run); a newer site database is
// downloaded on the same request, verified against the reply's MD5 and
// installed atomically over the template database of the program folder,
// after which the listener restarts the main program with "-convertdb" to
// bring the user's database up to it.
//
// Replies are handled on the request's thread, and the listener is called
// there: listeners hand the result to their window by posting. The listener
// is called under the checker's lock, so clearing it (SetListener(nullptr))
// waits for a call in progress.
#pragma once

#include <string>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "service/update/UpdateReply.h"

namespace Korvane {

class MCWinHttp;

// Kinds of OnUpdate.
inline constexpr int kUpdateOffered = 0;       // a program update the user may take
inline constexpr int kUpdateDownload = 1;      // a program update to download from `text`
inline constexpr int kUpdateSiteDatabase = 2;  // the site database was replaced

class ISoftUpdateCheker {
public:
    virtual void OnNoUpdate() = 0;
    virtual void OnUpdate(int kind, const std::wstring& text, const MCUpdateInfo& info) = 0;

protected:
    ~ISoftUpdateCheker() = default;
};

class ZRSoftUpdateCheker : public IWinHttp {
public:
    // Modes of the request in flight.
    static constexpr int kModeProgram = 0;
    static constexpr int kModeSiteDatabase = 1;
    static constexpr int kModeDownload = 2;

    // The installation's template database and the user's data folder.
    ZRSoftUpdateCheker();
    ZRSoftUpdateCheker(std::wstring templateDatabasePath, std::wstring dataFolder);
    // Detaches a request still running: no reply reaches the checker after.
    ~ZRSoftUpdateCheker() override;
    ZRSoftUpdateCheker(const ZRSoftUpdateCheker&) = delete;
    ZRSoftUpdateCheker& operator=(const ZRSoftUpdateCheker&) = delete;

    void SetListener(ISoftUpdateCheker* listener);
    // The version the program reports and compares (default: this build's).
    void SetProgramVersion(const std::wstring& version) { programVersion_ = version; }

    // Program check (then the site database), for the test build when `beta`.
    // A check still running is retired first. UI thread.
    void CheckUpdate(bool beta);
    // Site-database check only. UI thread.
    void CheckSiteDbUpdate();
    // True while a request of the checker runs.
    bool IsRunning();

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

protected:
    // The site-database version of the user's database (HTMLParam "Version").
    virtual int GetUserDatabaseVersion();

private:
    void Start(int mode);
    // Reads the saved reply; returns the database's address to fetch next.
    std::wstring OnProgramReply(const std::wstring& replyPath);
    std::wstring OnSiteDatabaseReply(const std::wstring& replyPath);
    void InstallSiteDatabase(MCWinHttp* request);
    void Notify(int kind, const std::wstring& text, const MCUpdateInfo& info);
    void NotifyNoUpdate();

    const std::wstring templatePath_;
    const std::wstring dataFolder_;
    std::wstring programVersion_;
    ZRLock lock_;
    MCWinHttp* request_ = nullptr;
    ISoftUpdateCheker* listener_ = nullptr;
    // Request thread only (one request at a time).
    bool beta_ = false;
    int mode_ = kModeProgram;
    std::wstring expectedMd5_;
};

// Installs a verified site database: copies it beside the template, then
// renames it over the template, so the template is always whole. A failed
// copy keeps the old template. True when the new file is in place.
bool ReplaceTemplateDatabase(const std::wstring& newDatabase, const std::wstring& templatePath);

}  // namespace Korvane
