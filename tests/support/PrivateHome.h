// A home folder of the test's own, with files of the user's in it and in its
// download folder, for tests of what pages may write. HOME and the desktop's
// folders (config, with a user-dirs.dirs naming the download folder; data;
// cache; state) point into a temporary folder for the life of the object;
// config, data, cache and state lie beside the home, so that what libraries
// keep there is not taken for a file a page wrote.
//
// GLib reads the home and the download folder once per process: the object
// must be made before the toolkit starts (each test of a display test binary
// runs in a process of its own). InEffect() says whether GLib took them.
#pragma once

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"

namespace Korvane::testsupport {

class PrivateHome {
public:
    PrivateHome() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "tomel-home-XXXXXX").string();
        if (!g_mkdtemp(pattern.data())) return;
        root_ = pattern;
        home_ = root_ / "home";
        downloads_ = home_ / "Downloads";
        fs::create_directories(downloads_);
        for (const char* folder : {"config", "data", "cache", "state"}) {
            fs::create_directories(root_ / folder);
        }
        std::ofstream(root_ / "config" / "user-dirs.dirs")
            << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
        env_.push_back(std::make_unique<tomel_test::ScopedEnv>("HOME", home_.string()));
        env_.push_back(std::make_unique<tomel_test::ScopedEnv>("XDG_CONFIG_HOME",
                                                               (root_ / "config").string()));
        env_.push_back(
            std::make_unique<tomel_test::ScopedEnv>("XDG_DATA_HOME", (root_ / "data").string()));
        env_.push_back(
            std::make_unique<tomel_test::ScopedEnv>("XDG_CACHE_HOME", (root_ / "cache").string()));
        env_.push_back(
            std::make_unique<tomel_test::ScopedEnv>("XDG_STATE_HOME", (root_ / "state").string()));
        for (const fs::path& folder : {home_, downloads_}) {
            std::ofstream(folder / "keep.txt", std::ios::binary) << "the user's own words\n";
            std::ofstream(folder / "notes.txt", std::ios::binary) << "notes of the user's\n";
        }
        std::ofstream(home_ / ".profile", std::ios::binary) << "# the user's profile\n";
    }
    ~PrivateHome() {
        env_.clear();
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::filesystem::path& Home() const { return home_; }
    const std::filesystem::path& Downloads() const { return downloads_; }

    // Whether GLib, and so the engine, takes this home and download folder.
    bool InEffect() const {
        const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        return !root_.empty() && home_ == g_get_home_dir() && downloads && downloads_ == downloads;
    }

    // Every file and folder in the home (the download folder included) by
    // its path under the home: a file with its bytes, a folder as "/".
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(home_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = std::filesystem::relative(it->path(), home_).string();
            if (it->is_directory()) {
                files[name] = "/";
                continue;
            }
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[name] = bytes.str();
        }
        return files;
    }

private:
    std::filesystem::path root_;
    std::filesystem::path home_;
    std::filesystem::path downloads_;
    std::vector<std::unique_ptr<tomel_test::ScopedEnv>> env_;
};

}  // namespace Korvane::testsupport
