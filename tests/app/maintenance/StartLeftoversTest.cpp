// What killed exports and downloads left goes when the program starts, not
// only when the same book is exported or downloaded again: old partial files
// in the export folder, old EPUB work folders in the temporary folder and
// old temporary files in the book folders. What is younger than a minute
// (work of the other program, or just begun) and what is not ours stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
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

// Entries named like leftovers, with a leftover's mode and age, that are no
// regular file: a FIFO, a socket and a link stay (and the link's target,
// itself like a leftover); the regular leftover beside them goes.
TEST_F(StartLeftovers, OnlyRegularFilesGo) {
    const fs::path book = downloads_ / kBook;
    MakeBook(book);
    fs::create_directories(exports_);
    const fs::path target = root_ / "home" / (kChapterTemp + ".Tt00Tt");
    Make(target, 5);
    // Old enough to go, as the entry itself (a link's own time).
    const auto age = [](const fs::path& path) {
        timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 5 * 60;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    enum class Kind { Fifo, Socket, Link };
    const auto make = [&](const fs::path& path, Kind kind) {
        switch (kind) {
            case Kind::Fifo:
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
                break;
            case Kind::Socket: {
                // Bound at a short path (a socket's path is short), then
                // moved into place.
                const fs::path bound = root_ / "s";
                const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                ASSERT_GE(fd, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(bound.string().size(), sizeof address.sun_path);
                std::strcpy(address.sun_path, bound.c_str());
                ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                close(fd);
                fs::rename(bound, path);
                break;
            }
            case Kind::Link:
                fs::create_symlink(target, path);
                break;
        }
        if (kind != Kind::Link) fs::permissions(path, fs::perms(0644), fs::perm_options::replace);
        age(path);
    };
    struct Case {
        fs::path path;
        Kind kind;
    };
    const std::string part = ".epub.part";
    const Case cases[] = {
        {book / (kChapterTemp + ".Ff11Ff"), Kind::Fifo},
        {book / (kChapterTemp + ".Ss22Ss"), Kind::Socket},
        {book / (kChapterTemp + ".Ll33Ll"), Kind::Link},
        {exports_ / ("." + std::string(kGuid2) + part), Kind::Fifo},
        {exports_ / ("." + std::string(kGuid3) + part), Kind::Socket},
        {exports_ / ("." + std::string(kGuid4) + part), Kind::Link},
    };
    for (const Case& c : cases) make(c.path, c.kind);
    Make(book / (kChapterTemp + ".Rr44Rr"), 5);
    Make(exports_ / ("." + std::string(kGuid1) + part), 5);

    RemoveStartLeftovers(p::Utf8ToWide(downloads_.string()), p::Utf8ToWide(exports_.string()),
                         nullptr);
    for (const Case& c : cases) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(c.path))) << c.path;
    }
    EXPECT_TRUE(fs::is_regular_file(target));
    EXPECT_FALSE(fs::exists(book / (kChapterTemp + ".Rr44Rr")));
    EXPECT_FALSE(fs::exists(exports_ / ("." + std::string(kGuid1) + part)));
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
