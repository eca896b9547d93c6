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

bool BookFileExists(const std::wstring& path) {
    return platform::IsRegularFile(path);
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
