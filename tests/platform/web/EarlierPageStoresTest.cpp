// What is cleared as the views' context is made: the stores an earlier
// version's views kept in the data folder's "webkit" folder, by their
// names, and nothing else: not the content rules, not a file or folder of
// the user's beside them, not what a link there points at, and nothing at
// all where "webkit" is itself a link.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/web/EarlierPageStores.h"

namespace fs = std::filesystem;

namespace Korvane::webtest {
namespace {

// A folder of the test's own, removed with what is in it (links as links).
class Folder {
public:
    Folder() {
        gchar* made = g_dir_make_tmp("kept-page-data-XXXXXX", nullptr);
        path_ = made ? made : "";
        g_free(made);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

void Write(const fs::path& file, const std::string& text = "kept") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(EarlierPageStores, OnlyTheEnginesOwnStoresGo) {
    Folder temp;
    ASSERT_FALSE(temp.Path().empty());
    const fs::path data = temp.Path() / "data";
    const fs::path webkit = data / "webkit";
    const fs::path outside = temp.Path() / "users-own";
    // An earlier version's stores.
    Write(webkit / "localstorage" / "http_127.0.0.1_80.localstorage");
    Write(webkit / "databases" / "indexeddb" / "v1" / "db.sqlite3");
    Write(webkit / "storage" / "salt");
    Write(webkit / "cache" / "WebKitCache" / "Version 16" / "Records" / "r");
    Write(webkit / "cache" / "hsts-storage.sqlite");
    Write(webkit / "mediakeys" / "v1" / "k");
    // A store that holds a link out of the folder: the link goes, not what
    // it points at.
    Write(outside / "linked" / "holiday.jpg");
    fs::create_directory_symlink(outside / "linked", webkit / "cache" / "linked");
    // The program's content rules and what is the user's.
    Write(webkit / "filters" / "ContentRuleList-bridge");
    Write(webkit / "thesis.odt");
    Write(webkit / "photos" / "a.jpg");
    // A store's name that is a link to a folder of the user's.
    Write(outside / "notes" / "n.txt");
    fs::create_directory_symlink(outside / "notes", webkit / "itp");

    platform::RemoveEarlierPageStores(data.string());

    for (const char* gone : {"localstorage", "databases", "storage", "cache", "mediakeys"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(webkit / gone))) << gone;
    }
    EXPECT_TRUE(fs::exists(webkit / "filters" / "ContentRuleList-bridge"));
    EXPECT_TRUE(fs::exists(webkit / "thesis.odt"));
    EXPECT_TRUE(fs::exists(webkit / "photos" / "a.jpg"));
    EXPECT_TRUE(fs::is_symlink(webkit / "itp"));
    EXPECT_TRUE(fs::exists(outside / "notes" / "n.txt"));
    EXPECT_TRUE(fs::exists(outside / "linked" / "holiday.jpg"));
}

// A data folder whose "webkit" is a link to a folder of the user's (or a
// home folder used as the data folder, holding a "webkit" of the user's
// that is a link): nothing in it is touched.
TEST(EarlierPageStores, AWebkitFolderThatIsALinkIsLeftAlone) {
    Folder temp;
    ASSERT_FALSE(temp.Path().empty());
    const fs::path data = temp.Path() / "data";
    const fs::path users = temp.Path() / "work";
    Write(users / "thesis.odt");
    Write(users / "localstorage" / "mine.txt");
    Write(users / "cache" / "mine.txt");
    fs::create_directories(data);
    fs::create_directory_symlink(users, data / "webkit");

    platform::RemoveEarlierPageStores(data.string());

    EXPECT_TRUE(fs::exists(users / "thesis.odt"));
    EXPECT_TRUE(fs::exists(users / "localstorage" / "mine.txt"));
    EXPECT_TRUE(fs::exists(users / "cache" / "mine.txt"));
}

}  // namespace
}  // namespace Korvane::webtest
