#include "ReaderTestWorld.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "base/ZREvent.h"
#include "database/BookPaths.h"
#include "platform/gui/Window.h"
#include "service/ResourcePack.h"

namespace Korvane::testing {

namespace {

class ListOwner : public IStoryReader {
public:
    void OnStoryFailed(const std::wstring&, const std::wstring&, bool) override { ended.Set(); }
    std::wstring GetNextChapterUrl(ZRStoryReader*, const std::wstring& path) override {
        if (path.size() > 5 && path.substr(path.size() - 5) == L".list") listed = true;
        ended.Set();
        return {};
    }
    std::atomic<bool> listed{false};
    ZREvent ended{true, false};
};

}  // namespace

bool FetchBookList(const std::wstring& siteId, const std::wstring& storyId) {
    ListOwner owner;
    ZRStoryReader reader;
    reader.SetOwner(&owner);
    reader.RequestBookInfo(siteId, storyId);
    if (owner.ended.Wait(20000) != kZRWaitObject0) return false;
    reader.FinishPending();
    return owner.listed.load();
}

void WriteCachedChapter(const std::wstring& siteId, const std::wstring& storyId,
                        const std::wstring& chapterId, const std::wstring& text) {
    const std::wstring page = L"<!--published:1-->\n<!-- ChapterName=<[" + chapterId +
                              L"]>; Author=<[a]>; UpdateTime=<[t]>; SiteName=<[s]>; -->\n" + text;
    // In the code page the engine writes its pages in.
    WriteFileBytes(ChapterTextPath(siteId, storyId, chapterId), WideToAnsi(page));
}

void InstallReadingPages() {
    namespace fs = std::filesystem;
    const fs::path model = U(GetModelFolder());
    const fs::path css = model.parent_path().parent_path() / "css";
    const fs::path pack = fs::path(TOMEL_SOURCE_DIR) / "resources/pack";
    fs::create_directories(model);
    fs::create_directories(css);
    for (const auto& entry : fs::directory_iterator(pack / "model")) {
        fs::copy_file(entry.path(), model / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
    for (const auto& entry : fs::directory_iterator(pack / "css")) {
        fs::copy_file(entry.path(), css / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
    // As the reader does at start: the pack's pages are its own.
    OwnPackPages();
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        // On the UI thread, what other threads queued for it (the fetcher's
        // reports to the view) runs here, as the message loop would run it.
        platform::Msg msg;
        while (platform::IsUiThread() && platform::PeekMessage(&msg, true)) {
            platform::DispatchMessage(msg);
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace Korvane::testing
