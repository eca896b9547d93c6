// What killed work left, removed when the program starts: the hidden
// partial files of exports in the export folder and the EPUB work folders
// in the temporary folder (RemoveExportLeftovers), and the temporary files
// of downloads in the book folders of the download folder
// (RemoveWriteLeftovers). Each is removed only once it has not been written
// for a minute and (for an export) nobody holds it, so a copy of either
// program at work keeps its files. Without this they would go only when the
// same book is exported or downloaded again.
//
// MCStartLeftovers runs the clean-up on a thread of its own once the main
// window has started, so that the start does not wait for the folders; the
// feature waits for the thread when it goes (it stops between folders).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/MCMainFeature.h"

namespace Korvane {

class ZRThread;

// The clean-up itself. exportFolder: the folder exports were last written
// to (empty for none: only the work folders are looked at). The download
// folder is looked into only where a cache clean-up could be. Stops between
// book folders when `stop` is set.
void RemoveStartLeftovers(const std::wstring& downloadDir, const std::wstring& exportFolder,
                          const std::atomic<bool>* stop);

class MCStartLeftovers : public MCMainFeature {
public:
    MCStartLeftovers();
    ~MCStartLeftovers() override;

    void Attach(MCFeatureHost& host) override;
    // Starts the clean-up of the settings' folders; once per window.
    void Start();
    // Waits until the clean-up has ended (tests).
    void Wait();

private:
    struct Job;
    std::shared_ptr<Job> job_;
    std::unique_ptr<ZRThread> thread_;
};

}  // namespace Korvane
