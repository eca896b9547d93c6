// A desktop of the test program's own, as the programs find it through GIO:
// its default handler for http and https addresses (a "browser") and for
// folders (a "file manager", inode/directory) is a script that appends what
// it gets to a file, one line each: "browser <address>" or "folder <path>"
// (the browser's Exec line takes the address, %u; the file manager's the
// local path, %f, as such programs do). The user's folders (XDG_DATA_HOME,
// XDG_CONFIG_HOME) hold the two .desktop files and the mimeapps.list that
// makes them the defaults; the system's data folders are seen without their
// applications, so that no program installed on the machine is chosen; and
// PATH keeps no folder that holds an xdg-open.
//
// GLib reads these variables once per process: a test program makes the
// desktop before anything asks GLib (DesktopHandler::ForProcess at static
// initialisation). Programs started by the test inherit it.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace Korvane::testsupport {

class DesktopHandler {
public:
    // The process's desktop, made at the first call.
    static DesktopHandler& ForProcess() {
        static DesktopHandler handler;
        return handler;
    }

    // The lines the handler has written so far (complete lines only).
    std::vector<std::string> Received() const {
        std::ifstream in(log_, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

    // Waits until at least `count` lines have arrived; the handler runs on its
    // own, after the call that started it has returned.
    bool WaitForLines(std::size_t count, int timeoutMs = 20000) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Received().size() < count) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    void Clear() const { std::ofstream(log_, std::ios::trunc); }

    const std::filesystem::path& Root() const { return root_; }

private:
    DesktopHandler() {
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() / ("tomel-desktop-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        const fs::path apps = root_ / "data" / "applications";
        fs::create_directories(apps);
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "system-config");
        log_ = root_ / "received.txt";
        Clear();

        const fs::path script = root_ / "handler";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$2\" >> '" << log_.string() << "'\n";
        }
        fs::permissions(script, fs::perms::owner_all);
        WriteEntry(apps / "tomel-test-browser.desktop", "Test Browser", script, "browser %u",
                   "x-scheme-handler/http;x-scheme-handler/https;");
        WriteEntry(apps / "tomel-test-files.desktop", "Test Files", script, "folder %f",
                   "inode/directory;");
        // Beside the applications too, where GIO also reads it: a test that
        // gives XDG_CONFIG_HOME a folder of its own keeps the defaults.
        for (const fs::path& folder : {root_ / "config", apps}) {
            std::ofstream out(folder / "mimeapps.list");
            out << "[Default Applications]\n"
                   "x-scheme-handler/http=tomel-test-browser.desktop\n"
                   "x-scheme-handler/https=tomel-test-browser.desktop\n"
                   "inode/directory=tomel-test-files.desktop\n";
        }
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root_ / "system-config").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", MirrorSystemData().c_str(), 1);
        ::setenv("PATH", PathWithoutOpener().c_str(), 1);
    }
    ~DesktopHandler() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    DesktopHandler(const DesktopHandler&) = delete;
    DesktopHandler& operator=(const DesktopHandler&) = delete;

    static void WriteEntry(const std::filesystem::path& file, const std::string& name,
                           const std::filesystem::path& script, const std::string& arguments,
                           const std::string& types) {
        std::ofstream out(file);
        out << "[Desktop Entry]\nType=Application\nName=" << name
            << "\nExec=" << QuotedExecWord(script.string()) << " " << arguments
            << "\nMimeType=" << types << "\nNoDisplay=true\n";
    }

    // A word of an Exec line that stays one word whatever it holds (a blank,
    // a quote): quoted, with the characters quoting reserves escaped, and
    // those escapes and a percent sign written as the entry's value needs.
    static std::string QuotedExecWord(const std::string& word) {
        std::string out = "\"";
        for (const char c : word) {
            if (c == '\\') {
                out += "\\\\\\\\";
                continue;
            }
            if (c == '"' || c == '`' || c == '$') out += "\\\\";
            out += c;
            if (c == '%') out += '%';
        }
        return out + "\"";
    }

    // One data folder that links to everything of the system's data folders
    // but their applications (the first folder that has a name wins).
    std::string MirrorSystemData() const {
        namespace fs = std::filesystem;
        const fs::path mirror = root_ / "system-data";
        fs::create_directories(mirror);
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
        std::set<std::string> taken = {"applications"};
        for (std::string dir; std::getline(list, dir, ':');) {
            std::error_code error;
            for (fs::directory_iterator it(dir, error), end; !error && it != end;
                 it.increment(error)) {
                const std::string name = it->path().filename().string();
                if (taken.insert(name).second) {
                    std::error_code linked;
                    fs::create_directory_symlink(it->path(), mirror / name, linked);
                }
            }
        }
        return mirror.string();
    }

    static std::string PathWithoutOpener() {
        namespace fs = std::filesystem;
        const char* path = std::getenv("PATH");
        std::stringstream list(path ? path : "");
        std::string kept;
        for (std::string dir; std::getline(list, dir, ':');) {
            std::error_code error;
            if (dir.empty() || fs::exists(fs::path(dir) / "xdg-open", error)) continue;
            kept += (kept.empty() ? "" : ":") + dir;
        }
        return kept;
    }

    std::filesystem::path root_;
    std::filesystem::path log_;
};

}  // namespace Korvane::testsupport
