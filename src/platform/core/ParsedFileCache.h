// What was parsed from files, kept while each file stays unchanged on disk
// (see FileStamp.h for what counts as unchanged). Safe to use from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/FileStamp.h"

namespace Korvane::platform {

template <class T>
class ParsedFileCache {
public:
    explicit ParsedFileCache(std::size_t capacity) : capacity_(capacity) {}

    // What `parse` makes of the file at `nativePath` as it is now. `parse`
    // runs unless the file is unchanged since a parse that was kept; it also
    // runs, and nothing is kept, when there is no such file.
    template <class Parse>
    std::shared_ptr<const T> Get(const std::string& nativePath, Parse&& parse) {
        return Get(nativePath, parse, parse);
    }

    // As Get, but when there is no file at `nativePath` (none can be looked
    // at), the value is what `absent` gives, and the file is not opened.
    template <class Parse, class Absent>
    std::shared_ptr<const T> Get(const std::string& nativePath, Parse&& parse, Absent&& absent) {
        const std::optional<FileStamp> stamp = FileStamp::OfNative(nativePath);
        if (!stamp) return std::make_shared<const T>(absent());
        {
            std::lock_guard<std::mutex> guard(mutex_);
            for (const Entry& e : entries_) {
                if (e.path == nativePath && e.stamp.SameFileAs(*stamp)) return e.value;
            }
        }
        auto value = std::make_shared<const T>(parse());
        if (stamp->Settled()) {
            std::lock_guard<std::mutex> guard(mutex_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->path == nativePath) {
                    entries_.erase(it);
                    break;
                }
            }
            if (entries_.size() >= capacity_) entries_.pop_front();
            entries_.push_back(Entry{nativePath, *stamp, value});
        }
        return value;
    }

private:
    struct Entry {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const T> value;
    };
    const std::size_t capacity_;
    std::mutex mutex_;
    std::deque<Entry> entries_;
};

}  // namespace Korvane::platform
