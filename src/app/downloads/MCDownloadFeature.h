// The main window as listener of the site engine's shelf work: the download
// manager that keeps every shelf book downloaded, the shelf update check and
// the download-finished tips. The engine calls its listeners on request
// threads; it gets this feature's relays, so every event below arrives on
// the UI thread, in the engine's order, and none after the feature is gone.
//
// - Downloads (started, queued, progress, finished, failed) show on the
//   shelf's items; a finished one opens a download-finished tip at the work
//   area's corner while "FinishTip" is set.
// - The shelf check marks each book with new chapters on the shelf and
//   collects it in the shelf's update pop-up; at the end of a check that
//   found any, the window gets 2036 (the pop-up shows, the shelf reloads).
// - The download manager is made at the first shelf load and follows every
//   later one; it goes when the window closes.
// - The advertisement pop-up is made hidden at the start; ShowAdvert shows
//   the notice page the service offered (the address its notice reply
//   holds), nothing without one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MCMainFeature.h"
#include "app/downloads/MCAdvertWnd.h"
#include "app/downloads/MCDownloadTipWnd.h"
#include "app/shelf/popups/MCPopupHandle.h"
#include "database/MCBookRecords.h"
#include "shared/MCUiRelays.h"

namespace Korvane {

class MCShelfMainFeature;
class MCFeatureHost;

class MCDownloadFeature : public MCMainFeature,
                          public IBookDLMgr,
                          public IStoryConcern,
                          public IDownloadTip {
public:
    explicit MCDownloadFeature(MCShelfMainFeature& shelf);
    ~MCDownloadFeature() override;

    void Attach(MCFeatureHost& host) override;

    // The shelf update check: the update pop-up's list empties and a new
    // check walks the shelf (a running one is dropped).
    void CheckShelfUpdates();

    // The download manager, once the shelf has been loaded.
    MCBookDLMgr* DownloadManager() const { return manager_.get(); }
    // The open download-finished tips.
    std::vector<MCDownloadTipWnd*> Tips() const;

    // The advert pop-up shows the service's notice page at this address
    // (the body of a notice reply); blank: none is offered.
    void ShowAdvert(const std::wstring& page);
    MCAdvertWnd* Advert() const { return advert_.Get(); }

    // IBookDLMgr, on the UI thread (through the relay).
    void OnDownloadStarted(const std::wstring& siteId, const std::wstring& storyId) override;
    void OnDownloadQueued(const std::wstring& siteId, const std::wstring& storyId) override;
    void OnDownloadFinished(MCBook* book, const std::wstring& siteId,
                            const std::wstring& storyId) override;
    void OnDownloadFailed(const std::wstring& siteId, const std::wstring& storyId) override;
    void OnDownloadProgress(const std::wstring& siteId, const std::wstring& storyId,
                            float percent) override;

    // IStoryConcern, on the UI thread (through the relay).
    void OnBookUpdated(ZRStoryConcern* checker, const std::wstring& siteId,
                       const std::wstring& storyId) override;
    void OnCheckFinished(ZRStoryConcern* checker) override;

    // IDownloadTip
    void RemoveTip(MCDownloadTipWnd* tip) override;
    void StartRead(const std::wstring& siteId, const std::wstring& storyId) override;
    void ShowShelf() override;

private:
    void OnShelfLoaded(const std::vector<MCShelfBookRecord>& records);
    void ShowFinishedTip(const std::wstring& siteId, const std::wstring& storyId);
    void CreateAdvert();
    void Close();

    MCShelfMainFeature& shelf_;
    MCFeatureHost* host_ = nullptr;
    std::vector<MCPopupHandle<MCDownloadTipWnd>> tips_;
    MCPopupHandle<MCAdvertWnd> advert_;
    // Each relay outlives the engine object that calls it.
    MCBookDLMgrRelay downloadRelay_{this};
    std::unique_ptr<MCBookDLMgr> manager_;
    MCStoryConcernRelay checkRelay_{this};
    std::unique_ptr<ZRStoryConcern> checker_;
};

}  // namespace Korvane
