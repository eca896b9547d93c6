#include "ui/images/ZRIconFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/ZRResource.h"
#include "ui/images/ZRImageDraw.h"
#include "ui/images/ZRImageString.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

using platform::Bitmap;

namespace {

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::unique_ptr<Bitmap> FromRecord(const ZRImagePtr& rec) {
    if (!rec || !rec->bitmap) return nullptr;
    return rec->bitmap->Clone();
}

// A bitmap entry: header, colours (bottom-up rows, height doubled), AND mask.
std::unique_ptr<Bitmap> DecodeDib(const std::uint8_t* p, std::size_t n) {
    if (n < 40) return nullptr;
    const std::uint32_t headerSize = U32(p);
    const int w = static_cast<std::int32_t>(U32(p + 4));
    const int h2 = static_cast<std::int32_t>(U32(p + 8));
    const int bpp = U16(p + 14);
    if (headerSize < 40 || headerSize > n || w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || (h2 & 1)) {
        return nullptr;
    }
    if (bpp != 32 && bpp != 24) return nullptr;
    const int h = h2 / 2;
    const std::size_t colorStride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    const std::size_t colors = headerSize;
    const std::size_t mask = colors + colorStride * h;
    const bool haveMask = mask + maskStride * h <= n;
    if (mask > n) return nullptr;
    auto out = Bitmap::Create(w, h);
    if (!out) return nullptr;
    bool anyAlpha = false;
    if (bpp == 32) {
        for (int y = 0; y < h && !anyAlpha; ++y) {
            for (int x = 0; x < w; ++x) anyAlpha |= p[colors + colorStride * y + x * 4 + 3] != 0;
        }
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = p + colors + colorStride * (h - 1 - y);
        const std::uint8_t* mrow = p + mask + maskStride * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = row + x * (bpp / 8);
            std::uint32_t b = px[0], g = px[1], r = px[2];
            std::uint32_t a = (bpp == 32 && anyAlpha) ? px[3] : 255;
            if (!(bpp == 32 && anyAlpha) && haveMask && (mrow[x / 8] & (0x80 >> (x % 8)))) a = 0;
            if (a != 255) {
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
            }
            out->SetPixel(x, y, (a << 24) | (r << 16) | (g << 8) | b);
        }
    }
    out->MarkDirty();
    return out;
}

}  // namespace

std::unique_ptr<Bitmap> DecodeIconFile(const std::uint8_t* data, std::size_t length, int size) {
    if (!data || length < 6 || U16(data) != 0 || U16(data + 2) != 1) return nullptr;
    const int count = U16(data + 4);
    if (count == 0 || 6 + static_cast<std::size_t>(count) * 16 > length) return nullptr;
    int best = -1, bestScore = INT_MAX;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = data + 6 + i * 16;
        const int w = e[0] ? e[0] : 256;
        const int score = size > 0 ? std::abs(w - size) : 256 - w;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    const std::uint8_t* e = data + 6 + best * 16;
    const std::uint32_t bytes = U32(e + 8), offset = U32(e + 12);
    if (offset >= length || bytes > length - offset || bytes < 8) return nullptr;
    const std::uint8_t* p = data + offset;
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::equal(kPng, kPng + 8, p)) return FromRecord(DecodeImage(p, bytes, 0));
    return DecodeDib(p, bytes);
}

ZRImagePtr LoadIconImage(const std::wstring& name, const std::wstring& resType, int size) {
    std::vector<std::uint8_t> bytes;
    int id = 0;
    if (resType.empty()) {
        if (!ReadImageFile(name, bytes)) return nullptr;
    } else {
        id = static_cast<int>(ParseDecimalPrefix(name));
        if (id < 0) return nullptr;
        auto data = FindResourceData("ICON", static_cast<unsigned>(id));
        if (!data) return nullptr;
        bytes.assign(data->begin(), data->end());
    }
    auto icon = DecodeIconFile(bytes.data(), bytes.size(), size);
    if (!icon) return nullptr;
    ZRImagePtr rec = IconToImage(size, *icon);
    if (!rec) return nullptr;
    if (resType.empty()) {
        AddCachedImage(name, rec);
    } else {
        ZRResourceManager::Instance().AddImageById(id, rec);
    }
    return rec;
}

}  // namespace Korvane
