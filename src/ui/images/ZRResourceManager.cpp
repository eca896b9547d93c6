#include "ui/images/ZRResourceManager.h"

#include <algorithm>
#include <fstream>

#include "base/ZRResource.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "ui/images/ZRImageCipher.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Korvane {
namespace {

struct StbPixels {
    unsigned char* p = nullptr;
    ~StbPixels() {
        if (p) stbi_image_free(p);
    }
};

// Decodes to 8-bit RGBA after checking the size from the header.
bool DecodeRgba(const std::uint8_t* data, std::size_t size, StbPixels& px, int& w, int& h) {
    if (!data || size == 0 || size > static_cast<std::size_t>(kMaxImageFileBytes)) return false;
    const int len = static_cast<int>(size);
    int comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<long long>(w) * h > kMaxImagePixels) {
        return false;
    }
    int w2 = 0, h2 = 0;
    px.p = stbi_load_from_memory(data, len, &w2, &h2, &comp, 4);
    if (!px.p || w2 != w || h2 != h) return false;
    return true;
}

ZRImagePtr MakeRecord(const StbPixels& px, int w, int h, std::uint32_t mask, bool forceOpaque) {
    auto bitmap = platform::Bitmap::Create(w, h);
    if (!bitmap) return nullptr;
    auto rec = std::make_shared<ZRImageRecord>();
    rec->width = w;
    rec->height = h;
    const int pitch = bitmap->Pitch();
    std::uint32_t* bits = bitmap->Bits();
    const unsigned char* s = px.p;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = bits + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < w; ++x, s += 4) {
            std::uint32_t r = s[0], g = s[1], b = s[2], a = forceOpaque ? 255u : s[3];
            if (a != 255) {
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
                rec->hasAlpha = true;
            }
            std::uint32_t pixel = (a << 24) | (r << 16) | (g << 8) | b;
            if (pixel == mask) {
                pixel = 0;
                rec->hasAlpha = true;
            }
            row[x] = pixel;
        }
    }
    bitmap->MarkDirty();
    rec->bitmap = std::move(bitmap);
    return rec;
}

std::string Narrow(const std::wstring& s) {
    return platform::WideToUtf8(s);
}

}  // namespace

bool ReadImageFile(const std::wstring& name, std::vector<std::uint8_t>& out) {
    std::ifstream in(Narrow(name), std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxImageFileBytes) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), size);
    return in.gcount() == size;
}

ZRImagePtr DecodeImage(const std::uint8_t* data, std::size_t size, std::uint32_t mask) {
    StbPixels px;
    int w = 0, h = 0;
    if (!DecodeRgba(data, size, px, w, h)) return nullptr;
    return MakeRecord(px, w, h, mask, false);
}

ZRImagePtr DecodeOpaqueBitmap(const std::uint8_t* data, std::size_t size, std::uint32_t mask) {
    StbPixels px;
    int w = 0, h = 0;
    if (!DecodeRgba(data, size, px, w, h)) return nullptr;
    return MakeRecord(px, w, h, mask, true);
}

ZRResourceManager& ZRResourceManager::Instance() {
    static ZRResourceManager instance;
    return instance;
}

ZRResourceManager::ZRResourceManager() = default;

ZRResourceManager::~ZRResourceManager() {
    RemoveAllImages();
    RemoveAllResourceImages();
}

void ZRResourceManager::SetBaseFolder(const std::wstring& folder) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    baseFolder_ = folder;
}

std::wstring ZRResourceManager::GetBaseFolder() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return baseFolder_;
}

ZRImagePtr ZRResourceManager::LoadImageFile(const std::wstring& fileName,
                                            const std::wstring& baseFolder, std::uint32_t mask,
                                            bool encrypt) {
    std::wstring name = fileName;
    if (!platform::PathExists(name)) name = baseFolder + name;
    std::vector<std::uint8_t> bytes;
    if (encrypt) {
        if (!ReadEncryptedImageFile(name, bytes) || bytes.empty()) return nullptr;
    } else if (!ReadImageFile(name, bytes)) {
        return nullptr;
    }
    return DecodeImage(bytes.data(), bytes.size(), mask);
}

ZRImagePtr ZRResourceManager::LoadImageResource(int id, const std::wstring& type,
                                                std::uint32_t mask) {
    if (id < 0) return nullptr;
    const std::string narrowType = Narrow(type);
    auto data = FindResourceData(narrowType, static_cast<unsigned>(id));
    if (!data || data->empty()) return nullptr;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data->data());
    if (narrowType == "BMP") return DecodeOpaqueBitmap(bytes, data->size(), mask);
    return DecodeImage(bytes, data->size(), mask);
}

void ZRResourceManager::EraseRecent(const std::wstring& name) {
    auto it = recentPlace_.find(name);
    if (it == recentPlace_.end()) return;
    recentImages_.erase(it->second);
    recentPlace_.erase(it);
}

ZRImagePtr ZRResourceManager::GetImage(const std::wstring& fileName, std::uint32_t mask,
                                       bool encrypt) {
    std::wstring base;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        auto it = namedImages_.find(fileName);
        if (it != namedImages_.end()) {
            // Names registered by code are not in the recency list and stay.
            auto r = recentPlace_.find(fileName);
            if (r != recentPlace_.end()) {
                recentImages_.splice(recentImages_.end(), recentImages_, r->second);
            }
            return it->second;
        }
        base = baseFolder_;
    }
    // Decoding runs without the lock so that a slow file does not hold up
    // other threads.
    ZRImagePtr rec = LoadImageFile(fileName, base, mask, encrypt);
    if (!rec) return nullptr;
    std::lock_guard<std::recursive_mutex> g(lock_);
    auto it = namedImages_.find(fileName);
    if (it != namedImages_.end()) return it->second;  // another thread was first
    while (recentImages_.size() >= kMaxRecentImages) RemoveImage(recentImages_.front());
    namedImages_.emplace(fileName, rec);
    recentPlace_[fileName] = recentImages_.insert(recentImages_.end(), fileName);
    return rec;
}

ZRImagePtr ZRResourceManager::GetResourceImage(int id, const std::wstring& type,
                                               std::uint32_t mask) {
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        auto it = resourceImages_.find(id);
        if (it != resourceImages_.end()) return it->second;
    }
    ZRImagePtr rec = LoadImageResource(id, type, mask);
    if (!rec) return nullptr;
    std::lock_guard<std::recursive_mutex> g(lock_);
    auto [it, inserted] = resourceImages_.emplace(id, rec);
    return it->second;
}

std::wstring ZRResourceManager::AddImageByName(const std::wstring& name, ZRImagePtr record) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    std::wstring key = name;
    if (key.empty()) key = std::to_wstring(nextImageId_++);
    namedImages_[key] = std::move(record);
    return key;
}

int ZRResourceManager::AddImageById(int id, ZRImagePtr record) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (id == 0) id = nextImageId_++;
    resourceImages_[id] = std::move(record);
    return id;
}

void ZRResourceManager::RemoveImage(const std::wstring& fileName) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    auto it = namedImages_.find(fileName);
    if (it == namedImages_.end()) return;
    EraseRecent(fileName);
    namedImages_.erase(it);
}

void ZRResourceManager::RemoveAllImages() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    namedImages_.clear();
    recentImages_.clear();
    recentPlace_.clear();
}

void ZRResourceManager::RemoveAllResourceImages() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    resourceImages_.clear();
}

std::wstring ZRResourceManager::LoadString(unsigned id) {
    if (id == 0) return L"";
    auto block = FindResourceData("STRINGS", id / 16 + 1);
    if (!block) return std::to_wstring(id);
    const std::string prefix = std::to_string(id) + "=";
    std::string_view text = *block;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, prefix.size()) == prefix) {
            std::wstring s = platform::Utf8ToWide(line.substr(prefix.size()));
            if (s.size() > 511) s.resize(511);
            return s;
        }
        pos = eol + 1;
    }
    return L"";
}

std::size_t ZRResourceManager::NamedImageCount() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return namedImages_.size();
}

std::size_t ZRResourceManager::ResourceImageCount() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return resourceImages_.size();
}

bool ZRResourceManager::IsNamedImageCached(const std::wstring& name) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return namedImages_.count(name) != 0;
}

ZRImagePtr GetCachedImage(const std::wstring& fileName, std::uint32_t mask, bool encrypt) {
    return ZRResourceManager::Instance().GetImage(fileName, mask, encrypt);
}

ZRImagePtr GetCachedResourceImage(int id, std::uint32_t mask, const std::wstring& type) {
    return ZRResourceManager::Instance().GetResourceImage(id, type, mask);
}

std::wstring AddCachedImage(const std::wstring& name, ZRImagePtr record) {
    return ZRResourceManager::Instance().AddImageByName(name, std::move(record));
}

}  // namespace Korvane
