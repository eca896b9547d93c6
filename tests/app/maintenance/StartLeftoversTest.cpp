// What killed exports and downloads left goes when the program starts, not
// only when the same book is exported or downloaded again: old partial files
// in the export folder, old EPUB work folders in the temporary folder and
// old temporary files in the book folders. What is younger than a minute
// (work of the other program, or just begun) and what is not ours stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "FolderWorld.h"
#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/maintenance/StartLeftovers.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/Text.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/OffscreenUi.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;

constexpr char kBook[] = "0123456789abcdef0123456789abcdef";
constexpr char kGuid1[] = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr char kGuid2[] = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
constexpr char kGuid3[] = "6fa459ea-ee8a-3ca4-894e-db77e160355e";
constexpr char kGuid4[] = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
// The temporary name of a chapter's text as the program writes it.
const std::string kChapterTemp = ".0123456789ABCDEF0123456789ABCDEF.txt";

class StartLeftovers : public tomel_test::FolderWorld {
protected:
    void SetUp() override {
        FolderWorld::SetUp();
        downloads_ = root_ / "home" / "books";
        exports_ = root_ / "home" / "导出";
        temp_ = root_ / "tmp";
        fs::create_directories(temp_);
        setenv("TMPDIR", temp_.c_str(), 1);
    }

    // A file of the given age (minutes) and mode (the program's own
    // temporary files are 0600 or 0644 whatever the umask).
    static void Make(const fs::path& file, int minutes, fs::perms mode = fs::perms(0644)) {
        Write(file, "x");
        fs::permissions(file, mode, fs::perm_options::replace);
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
    }
    // A work folder as an export makes it (mode 0700) unless told otherwise.
    static void MakeFolder(const fs::path& folder, int minutes,
                           fs::perms mode = fs::perms::owner_all) {
        Write(folder / "OEBPS" / "c1.xhtml", "x");
        Write(folder / ".claim", "");
        fs::permissions(folder, mode, fs::perm_options::replace);
        fs::last_write_time(folder,
                            fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
    }

    // Old and young leftovers, and files that only look like them.
    void LayOut() {
        const fs::path book = downloads_ / kBook;
        MakeBook(book);
        Make(book / (kChapterTemp + ".Ab12Cd"), 5);                 // a killed download: goes
        Make(book / ".cover.jpg.q1W2e3", 5, fs::perms(0600));       // killed before its mode
        Make(book / (kChapterTemp + ".Zz99Yy"), 0);                 // being written: stays
        Make(downloads_ / "mine" / (kChapterTemp + ".Ab12Cd"), 5);  // not a book folder
        // The user's own files that look like a write's temporary file: a
        // name the program never writes, or a mode it never gives.
        Make(book / ".notes.backup", 5);
        Make(book / ".chapter1.txt.Ab12Cd", 5);
        Make(book / (kChapterTemp + ".Qq11Rr"), 5, fs::perms(0664));
        Make(exports_ / ("." + std::string(kGuid1) + ".epub.part"), 5);  // killed export: goes
        Make(exports_ / ("." + std::string(kGuid2) + ".txt.part"), 0);   // running: stays
        Make(exports_ / ".mine.epub.part", 5);                           // not ours: stays
        MakeFolder(temp_ / ("tomel-epub-" + std::string(kGuid1)), 5);    // killed: goes
        MakeFolder(temp_ / ("tomel-epub-" + std::string(kGuid2)), 0);    // running: stays
        // Someone else's folder under our name, open to everyone: stays.
        MakeFolder(temp_ / ("tomel-epub-" + std::string(kGuid3)), 5, fs::perms::all);
        // ... or private to them (only root can give a folder away).
        if (geteuid() == 0) {
            const fs::path other = temp_ / ("tomel-epub-" + std::string(kGuid4));
            MakeFolder(other, 5);
            ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
        }
    }
    void ExpectOnlyOldLeftoversGone() {
        const fs::path book = downloads_ / kBook;
        EXPECT_FALSE(fs::exists(book / (kChapterTemp + ".Ab12Cd")));
        EXPECT_FALSE(fs::exists(book / ".cover.jpg.q1W2e3"));
        EXPECT_TRUE(fs::exists(book / (kChapterTemp + ".Zz99Yy")));
        EXPECT_TRUE(fs::exists(book / "chapter1.txt"));
        EXPECT_TRUE(fs::exists(downloads_ / "mine" / (kChapterTemp + ".Ab12Cd")));
        EXPECT_TRUE(fs::exists(book / ".notes.backup"));
        EXPECT_TRUE(fs::exists(book / ".chapter1.txt.Ab12Cd"));
        EXPECT_TRUE(fs::exists(book / (kChapterTemp + ".Qq11Rr")));
        EXPECT_FALSE(fs::exists(exports_ / ("." + std::string(kGuid1) + ".epub.part")));
        EXPECT_TRUE(fs::exists(exports_ / ("." + std::string(kGuid2) + ".txt.part")));
        EXPECT_TRUE(fs::exists(exports_ / ".mine.epub.part"));
        EXPECT_FALSE(fs::exists(temp_ / ("tomel-epub-" + std::string(kGuid1))));
        EXPECT_TRUE(fs::exists(temp_ / ("tomel-epub-" + std::string(kGuid2))));
        for (const char* guid : {kGuid3, kGuid4}) {
            if (guid == kGuid4 && geteuid() != 0) continue;
            EXPECT_TRUE(
                fs::exists(temp_ / ("tomel-epub-" + std::string(guid)) / "OEBPS" / "c1.xhtml"))
                << guid;
        }
    }

    fs::path downloads_, exports_, temp_;
};

TEST_F(StartLeftovers, OnlyOldLeftoversOfOursGo) {
    LayOut();
    RemoveStartLeftovers(p::Utf8ToWide(downloads_.string()), p::Utf8ToWide(exports_.string()),
                         nullptr);
    ExpectOnlyOldLeftoversGone();

    // A download folder where no clean-up may look is not walked; the
    // temporary folder still is.
    MakeFolder(temp_ / ("tomel-epub-" + std::string(kGuid1)), 5);
    RemoveStartLeftovers(L"/", L"", nullptr);
    EXPECT_FALSE(fs::exists(temp_ / ("tomel-epub-" + std::string(kGuid1))));
}

TEST_F(StartLeftovers, TheMainWindowRemovesThemWhenItStarts) {
    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
    p::offscreen::SetAutoAdvance(false);
    MCBookDataBase::Instance().Open(p::Utf8ToWide((root_ / "data" / "idata.dll").string()));
    MCBookDataBase::Instance().EnsureTables();
    MCSettings::SetDownloadDir(p::Utf8ToWide(downloads_.string()));
    MCBookDataBase::Instance().SetExportFolder(p::Utf8ToWide(exports_.string()));
    LayOut();

    auto* window = new ZRTomelWnd();
    auto& leftovers = window->Features().Add<MCStartLeftovers>();
    ASSERT_NE(window->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 40, 30,
                             1024, 680),
              nullptr);
    const HWindow handle = window->GetHWND();
    window->ShowWindow(true, true);
    testsupport::PumpPending();
    leftovers.Wait();
    ExpectOnlyOldLeftoversGone();

    p::DestroyWindow(handle);
    testsupport::PumpPending();
    p::ShutdownWindowSystem();
}

}  // namespace
}  // namespace Korvane
