#include "app/maintenance/StartLeftovers.h"

#include <vector>

#include "app/MCFeatureHost.h"
#include "app/maintenance/CacheFolders.h"
#include "base/ZRThread.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "export/ExportChapters.h"
#include "export/ExportLeftovers.h"
#include "sites/BookFiles.h"

namespace Korvane {

void RemoveStartLeftovers(const std::wstring& downloadDir, const std::wstring& exportFolder,
                          const std::atomic<bool>* stop) {
    RemoveExportLeftovers(exportFolder.empty() ? std::wstring()
                                               : ExportFolderWithSlash(exportFolder));
    if (CheckCacheRoot(downloadDir) != CacheRootCheck::Usable) return;
    // Every book folder: the shelf's books are downloaded too.
    std::vector<std::wstring> books;
    FindCacheFolders(downloadDir, {}, stop, books);
    for (const std::wstring& book : books) {
        if (stop && stop->load()) return;
        RemoveWriteLeftovers(book + L"/");
    }
}

struct MCStartLeftovers::Job {
    std::wstring downloadDir;
    std::wstring exportFolder;
    std::atomic<bool> stop{false};
};

MCStartLeftovers::MCStartLeftovers() = default;

MCStartLeftovers::~MCStartLeftovers() {
    if (job_) job_->stop = true;
    Wait();
}

void MCStartLeftovers::Attach(MCFeatureHost& host) {
    host.OnStep(MCMainStep::Started, [this] { Start(); });
}

void MCStartLeftovers::Start() {
    if (thread_) return;
    job_ = std::make_shared<Job>();
    job_->downloadDir = MCSettings::GetDownloadDir();
    job_->exportFolder = MCBookDataBase::Instance().GetExportFolder();
    thread_ = std::make_unique<ZRThread>(
        [job = job_](void*) {
            RemoveStartLeftovers(job->downloadDir, job->exportFolder, &job->stop);
        },
        nullptr);
    if (!thread_->Start()) thread_.reset();
}

void MCStartLeftovers::Wait() {
    if (thread_) thread_->Join();
}

}  // namespace Korvane
