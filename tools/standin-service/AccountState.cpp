#include "AccountState.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/core/JsonParse.h"

namespace Korvane::standin {
namespace {

namespace fs = std::filesystem;

// Far more than the accounts of a demonstration ever hold.
constexpr std::uintmax_t kMaxStateBytes = 64u << 20;

bool IsText(const Json::Value& v, const char* name) {
    return v.isObject() && v[name].isString();
}

bool CategoryOk(const Json::Value& e) {
    return IsText(e, "name") && !e["name"].asString().empty() && e["data"].isObject();
}
bool ShelfEntryOk(const Json::Value& e) {
    return IsText(e, "site_id") && IsText(e, "book_id") && e["data"].isObject();
}
bool HistoryRecordOk(const Json::Value& e) {
    return IsText(e, "siteid") && IsText(e, "bookid");
}

// The well-formed entries of a list, moved out of it; `dropped` set when
// any was not.
Json::Value GoodEntries(Json::Value& list, bool (*ok)(const Json::Value&), bool& dropped) {
    Json::Value out(Json::arrayValue);
    for (Json::Value& e : list) {
        if (ok(e)) {
            out.append(std::move(e));
        } else {
            dropped = true;
        }
    }
    return out;
}

// The whole regular file at `path` into `bytes`; false, with `why` set, when
// it cannot be read whole.
bool ReadWhole(const std::string& path, std::string& bytes, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string tooLarge = "larger than " + std::to_string(kMaxStateBytes) + " bytes";
    auto fail = [&](const std::string& what) {
        why = what;
        if (fd >= 0) close(fd);
        return false;
    };
    auto failed = [&] { return fail(std::string("cannot be read: ") + std::strerror(errno)); };
    if (fd < 0) return failed();
    struct stat st {};
    if (fstat(fd, &st) != 0) return failed();
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxStateBytes) return fail(tooLarge);
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed();
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxStateBytes) return fail(tooLarge);
    }
    close(fd);
    return true;
}

}  // namespace

AccountStateRead ReadAccountState(const std::string& path) {
    AccountStateRead read;
    std::error_code ec;
    // A file that cannot even be looked at counts as there.
    if (fs::status(path, ec).type() == fs::file_type::not_found) return read;
    read.found = true;
    std::string bytes;
    if (!ReadWhole(path, bytes, read.problem)) {
        read.unreadable = true;
        return read;
    }
    Json::Value root;
    std::string why;
    if (!platform::ParseJson(bytes, &root, {}, &why)) {
        for (char& c : why) c = c == '\n' ? ' ' : c;
        read.problem = "no JSON (" + why + ")";
        return read;
    }
    if (!root.isObject() || !root["users"].isObject()) {
        read.problem = "no \"users\" object";
        return read;
    }
    bool dropped = false;
    // Entries are moved out of the parsed file, not copied: it may hold tens
    // of thousands.
    Json::Value& users = root["users"];
    for (const std::string& id : users.getMemberNames()) {
        Json::Value& u = users[id];
        if (id.empty() || !u.isObject()) {
            dropped = true;
            continue;
        }
        Json::Value kept(Json::objectValue);
        const struct {
            const char* name;
            bool (*ok)(const Json::Value&);
        } lists[] = {
            {"categories", CategoryOk}, {"shelf", ShelfEntryOk}, {"history", HistoryRecordOk}};
        for (const auto& list : lists) {
            if (!u.isMember(list.name)) continue;
            if (u[list.name].isArray()) {
                kept[list.name] = GoodEntries(u[list.name], list.ok, dropped);
            } else {
                dropped = true;
            }
        }
        if (u.isMember("settings")) {
            if (u["settings"].isObject() || u["settings"].isNull()) {
                kept["settings"] = std::move(u["settings"]);
            } else {
                dropped = true;
            }
        }
        read.users[id] = std::move(kept);
    }
    if (dropped) read.problem = "entries of the wrong form were left out";
    return read;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    auto fail = [&](const char* step) {
        if (error) *error = std::string(step) + ": " + std::strerror(errno);
        return false;
    };
    if (fd < 0) return fail("cannot make a temporary file");
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool written = done == text.size() && fsync(fd) == 0;
    const int saved = errno;
    close(fd);
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int why = written ? errno : saved;
        unlink(temp.c_str());
        errno = why;
        return fail(written ? "cannot replace the file" : "cannot write");
    }
    // The rename itself reaches the disc with the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string KeepBrokenCopy(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    std::string copy = path + ".broken-" + std::to_string(seconds);
    for (int n = 1; fs::exists(copy, ec); ++n) {
        copy = path + ".broken-" + std::to_string(seconds) + "-" + std::to_string(n);
    }
    return fs::copy_file(path, copy, ec) ? copy : std::string();
}

}  // namespace Korvane::standin
