// The process-wide owner of what the UI framework loads: decoded images
// (cached by file name with least-recently-used eviction, and by resource
// id), string-table strings and the program's module handle.
//
// The caches are safe to use from any thread: request threads test
// downloaded covers with GetCachedImage. Records are shared, so an image that
// is evicted or replaced while someone still draws or holds it stays alive
// until the last holder lets go.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gui/Draw.h"

namespace Korvane {

// One decoded image: premultiplied 32-bit top-down pixels.
struct ZRImageRecord {
    std::unique_ptr<platform::Bitmap> bitmap;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;  // some pixel is not fully opaque
};
using ZRImagePtr = std::shared_ptr<ZRImageRecord>;

// Limits on images decoded from files and resources (downloaded files are
// outside input): larger images are refused before their pixels are
// allocated.
inline constexpr int kMaxImageSide = 8192;
inline constexpr long long kMaxImagePixels = 16LL * 1024 * 1024;
inline constexpr long long kMaxImageFileBytes = 64LL * 1024 * 1024;

// Reads a whole image file; false when it is missing, empty or larger than
// kMaxImageFileBytes.
bool ReadImageFile(const std::wstring& name, std::vector<std::uint8_t>& out);

// Decodes image bytes (PNG, JPEG, BMP, GIF's first frame, ...) into a record:
// premultiplied, then every pixel equal to mask (0xAARRGGBB) cleared to 0.
// Null when undecodable or beyond the limits.
ZRImagePtr DecodeImage(const std::uint8_t* data, std::size_t size, std::uint32_t mask);
// The "BMP" resource form: decoded, every alpha set to 255, then the mask.
ZRImagePtr DecodeOpaqueBitmap(const std::uint8_t* data, std::size_t size, std::uint32_t mask);

class ZRResourceManager {
public:
    static ZRResourceManager& Instance();

    ZRResourceManager();
    ~ZRResourceManager();
    ZRResourceManager(const ZRResourceManager&) = delete;
    ZRResourceManager& operator=(const ZRResourceManager&) = delete;

    // The program's module handle (opaque; stored by start-up).
    void SetInstance(void* instance) { instance_ = instance; }
    void* GetInstance() const { return instance_; }

    // Prefix for image names that do not exist under their own name.
    void SetBaseFolder(const std::wstring& folder);
    std::wstring GetBaseFolder() const;

    // The cached image of a file, loading it on a miss; null when the file
    // cannot be read or decoded. The mask and encrypt flag of the first load
    // of a name decide.
    ZRImagePtr GetImage(const std::wstring& fileName, std::uint32_t mask, bool encrypt);
    // The cached image of an embedded resource of that type ("BMP": opaque
    // bitmap with mask).
    ZRImagePtr GetResourceImage(int id, const std::wstring& type, std::uint32_t mask);

    // Register a record made by code. An empty name / id 0 takes the next
    // number of the shared counter. Replacing an entry frees the old record
    // (once nobody holds it). Names registered here are never evicted.
    std::wstring AddImageByName(const std::wstring& name, ZRImagePtr record);
    int AddImageById(int id, ZRImagePtr record);

    void RemoveImage(const std::wstring& fileName);
    void RemoveAllImages();
    void RemoveAllResourceImages();

    // A string of the program's string table. Strings live in resources of
    // type "STRINGS" numbered id / 16 + 1, UTF-8 lines "id=text". Id 0 and a
    // missing string of an existing block give the empty string; an id
    // without a block gives its decimal text. Cut at 511 characters.
    std::wstring LoadString(unsigned id);

    // For tests and diagnostics.
    std::size_t NamedImageCount() const;
    std::size_t ResourceImageCount() const;
    bool IsNamedImageCached(const std::wstring& name) const;

    static ZRImagePtr LoadImageFile(const std::wstring& fileName, const std::wstring& baseFolder,
                                    std::uint32_t mask, bool encrypt);
    static ZRImagePtr LoadImageResource(int id, const std::wstring& type, std::uint32_t mask);

    static constexpr std::size_t kMaxRecentImages = 1000;

private:
    void EraseRecent(const std::wstring& name);

    mutable std::recursive_mutex lock_;
    std::wstring baseFolder_;
    std::map<int, ZRImagePtr> resourceImages_;
    std::map<std::wstring, ZRImagePtr> namedImages_;
    int nextImageId_ = 0;
    void* instance_ = nullptr;
    // Loaded names, least recently used first, and where each stands in it.
    std::list<std::wstring> recentImages_;
    std::unordered_map<std::wstring, std::list<std::wstring>::iterator> recentPlace_;
};

// Free wrappers used by the drawing code and the programs.
ZRImagePtr GetCachedImage(const std::wstring& fileName, std::uint32_t mask, bool encrypt);
ZRImagePtr GetCachedResourceImage(int id, std::uint32_t mask, const std::wstring& type);
std::wstring AddCachedImage(const std::wstring& name, ZRImagePtr record);

}  // namespace Korvane
