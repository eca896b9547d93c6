#include "export/ExportTarget.h"

#include <algorithm>

#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

namespace {

constexpr size_t kKeptPaths = 64;
constexpr uint64_t kMaxRecordBytes = 1u << 20;
constexpr int kMaxNames = 1000;
// A site name in a file name takes at most this much of it.
constexpr size_t kMaxSiteNameBytes = 60;

size_t Utf8Bytes(wchar_t c) {
    const auto code = static_cast<unsigned long>(c);
    if (code < 0x80) return 1;
    if (code < 0x800) return 2;
    if (code < 0x10000) return 3;
    return 4;
}

size_t Utf8Length(const std::wstring& text) {
    size_t bytes = 0;
    for (wchar_t c : text) bytes += Utf8Bytes(c);
    return bytes;
}

std::wstring Absolute(const std::wstring& path) {
    return platform::MakeAbsolutePath(path);
}

}  // namespace

std::wstring CutToUtf8Bytes(const std::wstring& text, size_t maxBytes) {
    size_t bytes = 0;
    size_t count = 0;
    for (; count < text.size(); ++count) {
        const size_t next = Utf8Bytes(text[count]);
        if (bytes + next > maxBytes) break;
        bytes += next;
    }
    return text.substr(0, count);
}

std::wstring FitFileName(const std::wstring& stem, const std::wstring& tail) {
    const std::wstring safe = MakeSafeFileName(stem);
    const size_t tailBytes = Utf8Length(tail);
    const size_t room = tailBytes < kMaxFileNameBytes ? kMaxFileNameBytes - tailBytes : 0;
    std::wstring cut = CutToUtf8Bytes(safe, room);
    if (cut.size() < safe.size()) {
        while (!cut.empty() && (cut.back() == L' ' || cut.back() == 0x3000)) cut.pop_back();
    }
    return cut + tail;
}

ExportRecord::ExportRecord(const std::wstring& bookFolder) {
    if (bookFolder.empty()) return;
    file_ = bookFolder + (bookFolder.back() == L'/' ? L"" : L"/") + L"exports.lst";
    std::string bytes;
    if (!platform::ReadWholeFile(file_, bytes, kMaxRecordBytes)) return;
    const std::wstring text = Utf8StringToWide(bytes);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        if (end > pos) paths_.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

bool ExportRecord::Owns(const std::wstring& path) const {
    const std::wstring absolute = Absolute(path);
    return std::find(paths_.begin(), paths_.end(), absolute) != paths_.end();
}

void ExportRecord::Add(const std::wstring& path) {
    const std::wstring absolute = Absolute(path);
    // A line break would split the entry; such a path is not remembered.
    if (file_.empty() || absolute.empty() ||
        absolute.find_first_of(L"\r\n") != std::wstring::npos) {
        return;
    }
    paths_.erase(std::remove(paths_.begin(), paths_.end(), absolute), paths_.end());
    paths_.push_back(absolute);
    if (paths_.size() > kKeptPaths) {
        paths_.erase(paths_.begin(), paths_.end() - static_cast<std::ptrdiff_t>(kKeptPaths));
    }
    std::wstring text;
    for (const std::wstring& line : paths_) text += line + L'\n';
    platform::WriteFileAtomic(file_, WideToUtf8(text), 0600);
}

std::wstring ChooseExportPath(const std::wstring& folder, const std::wstring& title,
                              const std::wstring& siteName, const std::wstring& extension,
                              const ExportRecord& record) {
    const std::wstring site = CutToUtf8Bytes(MakeSafeFileName(siteName), kMaxSiteNameBytes);
    for (int n = 1; n <= kMaxNames; ++n) {
        std::wstring suffix;
        if (n > 1) {
            std::wstring inside = site;
            if (n > 2 || site.empty()) {
                inside += (site.empty() ? L"" : L" ") + std::to_wstring(site.empty() ? n : n - 1);
            }
            suffix = L"\uFF08" + inside + L"\uFF09";
        }
        const std::wstring path = folder + FitFileName(title, suffix + extension);
        platform::FileStatus status;
        if (!platform::GetFileStatus(path, status, false)) return path;
        if (!status.IsDirectory() && !status.IsLink() && record.Owns(path)) return path;
    }
    return {};
}

}  // namespace Korvane
