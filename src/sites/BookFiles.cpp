#include "sites/BookFiles.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <chrono>
#include <string_view>
#include <vector>

#include "base/Strings.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

bool WriteBookFile(const std::wstring& path, const std::string& bytes) {
    // Without a download folder the path is relative: nothing is written.
    if (path.empty() || path[0] != L'/') return false;
    return platform::WriteFileAtomic(path, bytes);
}

bool WritePageFile(const std::wstring& path, const std::wstring& page) {
    return WriteBookFile(path, WideToAnsi(page));
}

std::wstring StoreChapterImage(const std::wstring& bookFolder, const std::string& bytes,
                               const std::wstring& address) {
    if (bytes.empty() || bookFolder.empty()) return address;
    const std::wstring path = bookFolder + ImageFileName(address);
    return WriteBookFile(path, bytes) ? path : address;
}

namespace {

// A name WriteBookFile gives a file of a book folder: a chapter's text
// (MD5 + ".txt"), an image (MD5), the chapter list (key + ".list"), the
// cover and the export record.
bool IsBookFileName(std::wstring_view name) {
    if (name == L"cover.jpg" || name == L"exports.lst") return true;
    constexpr std::size_t kDigest = 32;
    if (name.size() < kDigest) return false;
    for (std::size_t i = 0; i < kDigest; ++i) {
        const wchar_t c = name[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
    }
    const std::wstring_view rest = name.substr(kDigest);
    return rest.empty() || rest == L".txt" || rest == L".list";
}

// The name WriteBookFile's temporary file has: '.', the final name, '.' and
// six letters or digits.
bool IsTemporaryName(std::wstring_view name) {
    constexpr std::size_t kSuffix = 6;
    if (name.size() < 2 + 1 + kSuffix || name[0] != L'.') return false;
    if (name[name.size() - kSuffix - 1] != L'.') return false;
    for (std::size_t i = name.size() - kSuffix; i < name.size(); ++i) {
        const wchar_t c = name[i];
        const bool alnum =
            (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        if (!alnum) return false;
    }
    return IsBookFileName(name.substr(1, name.size() - kSuffix - 2));
}

// A temporary file as WriteBookFile leaves it: a regular file of this user
// (the entry itself: no link, folder, FIFO, socket or device) with one link,
// with the mode it is made with (0600) or given (0644).
bool IsOwnTemporaryFile(const platform::FileStatus& status) {
    return status.IsRegular() && status.ownedByUs && status.links == 1 &&
           (status.mode == 0600 || status.mode == 0644);
}

// Now as a file time (100-nanosecond intervals since 1601-01-01 UTC).
uint64_t FileTimeNow() {
    constexpr uint64_t kUnixEpochIn1601 = 11644473600ULL;
    const auto since1970 = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return (static_cast<uint64_t>(since1970.count()) + kUnixEpochIn1601) * 10000000ULL;
}

}  // namespace

void RemoveWriteLeftovers(const std::wstring& bookFolder) {
    if (bookFolder.empty() || bookFolder.back() != L'/') return;
    const uint64_t before = FileTimeNow() - kWriteLeftoverAgeSeconds * 10000000ULL;
    std::vector<std::wstring> leftovers;
    platform::DirectorySearch search;
    std::wstring name;
    platform::FileStatus status;
    for (bool found = search.First(bookFolder + L".*", name, status); found;
         found = search.Next(name, status)) {
        if (!IsTemporaryName(name) || !IsOwnTemporaryFile(status)) continue;
        if (status.written <= before) leftovers.push_back(name);
    }
    search.Close();
    for (const std::wstring& leftover : leftovers) platform::RemoveFile(bookFolder + leftover);
}

bool IsDecodableImageFile(const std::wstring& path) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes, 64u << 20) || bytes.empty()) return false;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()), &w, &h, &n, 0);
    if (!pixels) return false;
    stbi_image_free(pixels);
    return w > 0 && h > 0;
}

}  // namespace Korvane
