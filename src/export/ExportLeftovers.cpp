#include "export/ExportLeftovers.h"

#include <chrono>
#include <cstdint>

#include "base/Strings.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"

namespace Korvane {

namespace {

constexpr std::wstring_view kWorkPrefix = L"tomel-epub-";
constexpr std::wstring_view kPartSuffix = L".part";
// File times count 100 ns from 1601-01-01; the Unix epoch is this far on.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;
constexpr uint64_t kQuietFileTime = 60ull * 10000000ull;  // one minute

bool IsGuid(std::wstring_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != L'-') return false;
        } else if (platform::HexDigitValue(c) < 0) {
            return false;
        }
    }
    return true;
}

uint64_t NowFileTime() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochFileTime +
           static_cast<uint64_t>(
               std::chrono::duration_cast<std::chrono::microseconds>(since).count()) *
               10;
}

// Not written to for a while (a time in the future counts as recent).
bool IsQuiet(const platform::FileStatus& status) {
    const uint64_t now = NowFileTime();
    return status.written < now && now - status.written >= kQuietFileTime;
}

// Made by an export of this user: its owner, and no mode bit beyond those it
// is made with (a umask takes bits away, never adds any).
bool IsOwnMade(const platform::FileStatus& status, uint32_t madeWith) {
    return status.ownedByUs && (status.mode & ~madeWith) == 0 && !status.IsLink();
}

template <class Visit>
void ForEachEntry(const std::wstring& folder, const std::wstring& pattern, Visit visit) {
    platform::DirectorySearch search;
    std::wstring name;
    platform::FileStatus status;
    for (bool found = search.First(folder + pattern, name, status); found;
         found = search.Next(name, status)) {
        visit(name);
    }
}

}  // namespace

std::wstring NewPartialName(const std::wstring& extension) {
    return L"." + NewGuidString() + extension + std::wstring(kPartSuffix);
}

bool IsPartialName(std::wstring_view name) {
    if (name.size() < 1 + 36 || name[0] != L'.' || !IsGuid(name.substr(1, 36))) return false;
    const std::wstring_view rest = name.substr(37);
    return rest == L".epub.part" || rest == L".txt.part";
}

std::wstring NewWorkFolderName() {
    return std::wstring(kWorkPrefix) + NewGuidString();
}

bool IsWorkFolderName(std::wstring_view name) {
    return name.size() == kWorkPrefix.size() + 36 &&
           name.substr(0, kWorkPrefix.size()) == kWorkPrefix &&
           IsGuid(name.substr(kWorkPrefix.size()));
}

bool ExportClaim::Claim(const std::wstring& path) {
    return lock_.Open(path) && lock_.Lock(0);
}

std::wstring WorkFolderClaimPath(const std::wstring& workFolder) {
    return workFolder + L".claim";
}

void RemoveExportLeftovers(const std::wstring& exportFolder) {
    if (!exportFolder.empty()) {
        ForEachEntry(exportFolder, L".*.part", [&](const std::wstring& name) {
            if (!IsPartialName(name)) return;
            const std::wstring path = exportFolder + name;
            platform::FileStatus status;
            // Only a regular file is opened and removed: a FIFO, socket or
            // device of that name is no export's.
            if (!platform::GetFileStatus(path, status, false) || !status.IsRegular() ||
                !IsOwnMade(status, 0644) || status.links != 1 || !IsQuiet(status)) {
                return;
            }
            platform::FileLock probe;
            if (probe.Open(path) && probe.Lock(0)) platform::RemoveFile(path);
        });
    }
    const std::wstring temp = platform::TempFolder();
    ForEachEntry(temp, std::wstring(kWorkPrefix) + L"*", [&](const std::wstring& name) {
        if (!IsWorkFolderName(name)) return;
        const std::wstring path = temp + name + L"/";
        platform::FileStatus status;
        // Another user's folder, or one open to others, is not ours whatever
        // its name: the temporary folder is shared.
        if (!platform::GetFileStatus(temp + name, status, false) || !IsOwnMade(status, 0700) ||
            !status.IsDirectory() || !IsQuiet(status)) {
            return;
        }
        platform::FileLock probe;
        if (probe.Open(WorkFolderClaimPath(path)) && probe.Lock(0)) platform::RemoveTree(path);
    });
}

}  // namespace Korvane
