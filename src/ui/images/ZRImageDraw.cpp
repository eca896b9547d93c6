#include "ui/images/ZRImageDraw.h"

#include <algorithm>
#include <cmath>

#include "ui/images/ZRIconFile.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

using platform::Bitmap;
using platform::DeviceContext;
using platform::Rect;
using platform::Region;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Intersects(const Rect& a, const Rect& b) {
    return !platform::IntersectRects(a, b).IsEmpty();
}

bool IsZero(const Rect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

ZRImagePtr ObtainImage(const std::wstring& name, const std::wstring& resType, std::uint32_t mask,
                       bool encrypt) {
    if (resType.empty()) return GetCachedImage(name, mask, encrypt);
    return GetCachedResourceImage(static_cast<int>(ParseDecimalPrefix(name)), mask, resType);
}

// The pixels of a bitmap as stored (premultiplied ARGB), fetched once for a
// whole loop: the bitmap's own accessor flushes its surface on every call.
template <class Pixel>
class PixelView {
public:
    PixelView(Pixel* bits, int pitch) : bits_(bits), pitch_(static_cast<std::size_t>(pitch)) {}
    Pixel& operator()(int x, int y) const {
        return bits_[static_cast<std::size_t>(y) * pitch_ + x];
    }

private:
    Pixel* bits_;
    std::size_t pitch_;
};

PixelView<const std::uint32_t> PixelsOf(const Bitmap& b) {
    return {b.Bits(), b.Pitch()};
}
PixelView<std::uint32_t> PixelsOf(Bitmap& b) {
    return {b.Bits(), b.Pitch()};
}

}  // namespace

Region MakeRoundRegion(const Rect& r, int w, int h) {
    const int d = std::max(w, h);
    Region region = Region::RoundRect(r.left, r.top, r.right + 1, r.bottom + 1, d, d);
    if (w == 0) region.Union(Region(Rect{r.left, r.top, r.right, r.bottom - d + 1}));
    if (h == 0) region.Union(Region(Rect{r.left, r.top + d, r.right, r.bottom}));
    // The rounded shape reaches one pixel past the rectangle; keep it inside.
    region.Intersect(Region(r));
    return region;
}

ZRClipGuard::ZRClipGuard(DeviceContext& dc, const Rect& rect, int w, int h) {
    platform::GenerateRoundClip(dc, rect, w, h, clip_);
}

ZRClipGuard::~ZRClipGuard() {
    if (clip_.dc) platform::RestoreClip(clip_);
}

void DrawImageNineGrid(DeviceContext& dc, const Bitmap* bitmap, const Rect& R, const Rect& paint,
                       const Rect& S, const Rect& C, bool alpha, std::uint8_t fade, bool hole) {
    if (!bitmap) return;
    const bool blend = alpha || fade != 255;
    if (!blend && R.Width() == S.Width() && R.Height() == S.Height() && IsZero(C)) {
        const Rect part = platform::IntersectRects(R, paint);
        if (part.IsEmpty()) return;
        dc.BitBlt(part.left, part.top, part.Width(), part.Height(), *bitmap,
                  S.left + (part.left - R.left), S.top + (part.top - R.top));
        return;
    }
    auto draw = [&](const Rect& d, const Rect& s) {
        if (d.IsEmpty() || s.IsEmpty() || !Intersects(d, paint)) return;
        if (blend) {
            dc.AlphaBlend(d, *bitmap, s, fade, true);
        } else {
            dc.StretchBlt(d, *bitmap, s);
        }
    };
    // Centre, then the corners and edges.
    if (!hole) {
        draw({R.left + C.left, R.top + C.top, R.right - C.right, R.bottom - C.bottom},
             {S.left + C.left, S.top + C.top, S.right - C.right, S.bottom - C.bottom});
    }
    if (C.left > 0 && C.top > 0) {
        draw({R.left, R.top, R.left + C.left, R.top + C.top},
             {S.left, S.top, S.left + C.left, S.top + C.top});
    }
    if (C.top > 0) {
        draw({R.left + C.left, R.top, R.right - C.right, R.top + C.top},
             {S.left + C.left, S.top, S.right - C.right, S.top + C.top});
    }
    if (C.right > 0 && C.top > 0) {
        draw({R.right - C.right, R.top, R.right, R.top + C.top},
             {S.right - C.right, S.top, S.right, S.top + C.top});
    }
    if (C.left > 0) {
        draw({R.left, R.top + C.top, R.left + C.left, R.bottom - C.bottom},
             {S.left, S.top + C.top, S.left + C.left, S.bottom - C.bottom});
    }
    if (C.right > 0) {
        draw({R.right - C.right, R.top + C.top, R.right, R.bottom - C.bottom},
             {S.right - C.right, S.top + C.top, S.right, S.bottom - C.bottom});
    }
    if (C.left > 0 && C.bottom > 0) {
        draw({R.left, R.bottom - C.bottom, R.left + C.left, R.bottom},
             {S.left, S.bottom - C.bottom, S.left + C.left, S.bottom});
    }
    if (C.bottom > 0) {
        draw({R.left + C.left, R.bottom - C.bottom, R.right - C.right, R.bottom},
             {S.left + C.left, S.bottom - C.bottom, S.right - C.right, S.bottom});
    }
    if (C.right > 0 && C.bottom > 0) {
        draw({R.right - C.right, R.bottom - C.bottom, R.right, R.bottom},
             {S.right - C.right, S.bottom - C.bottom, S.right, S.bottom});
    }
}

void DrawColor(DeviceContext& dc, const Rect& rect, std::uint32_t argb, bool forceBlend) {
    (void)forceBlend;  // the fill blends with the colour's alpha in every case
    if (platform::ColorAlpha(argb) == 0) return;
    dc.FillRect(rect, argb);
}

std::unique_ptr<Bitmap> RotateImage(Rect& dest, const ZRImageRecord& image, double angle) {
    if (!image.bitmap || image.width <= 0 || image.height <= 0) return nullptr;
    const double a = -angle * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const int w = image.width, h = image.height;
    const int nw = static_cast<int>(std::lround(std::fabs(w * c) + std::fabs(h * s)));
    const int nh = static_cast<int>(std::lround(std::fabs(w * s) + std::fabs(h * c)));
    auto out = Bitmap::Create(std::max(nw, 1), std::max(nh, 1));
    if (!out) return nullptr;
    dest.left -= (nw - w) / 2;
    dest.right = dest.left + nw;
    dest.top -= (nh - h) / 2;
    dest.bottom = dest.top + nh;
    const auto src = PixelsOf(static_cast<const Bitmap&>(*image.bitmap));
    const auto dst = PixelsOf(*out);
    auto sample = [&](int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return src(x, y);
    };
    for (int y = 0; y < out->Height(); ++y) {
        for (int x = 0; x < out->Width(); ++x) {
            const double dx = x + 0.5 - nw / 2.0, dy = y + 0.5 - nh / 2.0;
            // The point of the image that lands here (rotating back).
            const double sx = dx * c - dy * s + w / 2.0 - 0.5;
            const double sy = dx * s + dy * c + h / 2.0 - 0.5;
            if (sx < -1.0 || sy < -1.0 || sx > w || sy > h) continue;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            const std::uint32_t p[4] = {sample(x0, y0), sample(x0 + 1, y0), sample(x0, y0 + 1),
                                        sample(x0 + 1, y0 + 1)};
            const double wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            std::uint32_t result = 0;
            for (int ch = 0; ch < 32; ch += 8) {
                double v = 0;
                for (int k = 0; k < 4; ++k) v += wt[k] * ((p[k] >> ch) & 0xFF);
                result |= static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << ch;
            }
            dst(x, y) = result;
        }
    }
    out->MarkDirty();
    return out;
}

std::unique_ptr<Bitmap> ReflectImage(const Rect& dest, const ZRImageRecord& image) {
    if (!image.bitmap) return nullptr;
    const int n = std::min(dest.Height(), image.height);
    if (n <= 0) return nullptr;
    auto out = Bitmap::Create(image.width, n);
    if (!out) return nullptr;
    const auto src = PixelsOf(static_cast<const Bitmap&>(*image.bitmap));
    const auto dst = PixelsOf(*out);
    for (int i = 0; i < n; ++i) {
        const double r = n - 1 - i;
        const double ramp = r < 0.1 * n ? 0.0 : std::floor(229.5 * (r - 0.1 * n) / (0.9 * n));
        const unsigned f = static_cast<unsigned>(std::floor(229.5 * ramp * 255.0 / 65025.0));
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = src(x, image.height - 1 - i);
            std::uint32_t q = 0;
            for (int ch = 0; ch < 32; ch += 8) q |= ((((p >> ch) & 0xFF) * f / 255) & 0xFF) << ch;
            dst(x, i) = q;
        }
    }
    out->MarkDirty();
    return out;
}

std::unique_ptr<Bitmap> ApplyRegionImage(const Rect& dest, const ZRImageRecord& image,
                                         const ZRImageRecord& rgn, std::uint32_t regionColor) {
    if (!image.bitmap || !rgn.bitmap) return nullptr;
    if (rgn.width != dest.Width() || rgn.height != dest.Height()) return nullptr;
    if (image.width < dest.right || image.height < dest.bottom || dest.IsEmpty()) return nullptr;
    if (image.width < dest.Width() || image.height < dest.Height()) return nullptr;
    auto out = Bitmap::Create(dest.Width(), dest.Height());
    if (!out) return nullptr;
    const auto region = PixelsOf(static_cast<const Bitmap&>(*rgn.bitmap));
    const auto src = PixelsOf(static_cast<const Bitmap&>(*image.bitmap));
    const auto dst = PixelsOf(*out);
    for (int y = 0; y < dest.Height(); ++y) {
        for (int x = 0; x < dest.Width(); ++x) {
            const std::uint32_t r = region(x, y);
            // The region colour is written 0xAABBGGRR.
            const std::uint32_t abgr = (r & 0xFF00FF00u) | ((r >> 16) & 0xFF) | ((r & 0xFF) << 16);
            if (abgr == regionColor) continue;
            std::uint32_t p = src(x, y);
            if (!image.hasAlpha) p |= 0xFF000000u;
            dst(x, y) = p;
        }
    }
    out->MarkDirty();
    return out;
}

ZRImagePtr IconToImage(int size, const Bitmap& icon) {
    if (size <= 0) size = std::max(icon.Width(), icon.Height());
    auto bmp = Bitmap::Create(size, size);
    if (!bmp) return nullptr;
    DeviceContext dc(*bmp);
    dc.StretchBlt({0, 0, size, size}, icon, {0, 0, icon.Width(), icon.Height()});
    auto rec = std::make_shared<ZRImageRecord>();
    rec->bitmap = std::move(bmp);
    rec->width = size;
    rec->height = size;
    rec->hasAlpha = true;
    return rec;
}

std::optional<Region> CreateRegionFromImage(const std::wstring& imageString, int width,
                                            int height) {
    const Rect corner = ImageStringGetCorner(imageString);
    if (IsZero(corner)) return std::nullopt;
    ZRImagePtr img;
    const std::wstring resType = ImageStringGetResType(imageString);
    const std::uint32_t mask = ImageStringGetMask(imageString);
    if (resType.empty()) {
        img = GetCachedImage(ImageStringGetFile(imageString), mask,
                             ImageStringGetEncrypt(imageString));
    } else {
        img = GetCachedResourceImage(ImageStringGetRes(imageString), mask, resType);
    }
    if (!img || !img->bitmap) return std::nullopt;
    const auto pixels = PixelsOf(static_cast<const Bitmap&>(*img->bitmap));
    const int iw = img->width, ih = img->height;
    Region region(Rect{0, 0, width, height});
    // Each corner area of the image, with the offset that moves it to the
    // matching corner of the window.
    struct Area {
        int x0, y0, x1, y1, dx, dy;
    };
    const Area areas[4] = {
        {0, 0, corner.left, corner.top, 0, 0},
        {iw - corner.right, 0, iw, corner.top, width - iw, 0},
        {0, ih - corner.bottom, corner.left, ih, 0, height - ih},
        {iw - corner.right, ih - corner.bottom, iw, ih, width - iw, height - ih},
    };
    for (const Area& a : areas) {
        for (int y = std::max(a.y0, 0); y < std::min(a.y1, ih); ++y) {
            for (int x = std::max(a.x0, 0); x < std::min(a.x1, iw); ++x) {
                if (pixels(x, y) != 0) continue;
                region.Xor(Region(Rect{x + a.dx, y + a.dy, x + a.dx + 1, y + a.dy + 1}));
            }
        }
    }
    return region;
}

bool DrawImageString(DeviceContext* dc, const Rect& P, const Rect& paint, const std::wstring& image,
                     const std::wstring& modify) {
    const ZRImageSettings s = ParseImageSettings(image, modify);
    const Rect& D = s.dest;
    Rect dest;
    if (s.right) {
        dest = {P.right - D.right, P.top + D.top, P.right, P.top + D.bottom};
    } else {
        dest = {P.left + D.left, P.top + D.top, D.right != 0 ? P.left + D.right : P.right,
                D.bottom != 0 ? P.top + D.bottom : P.bottom};
    }
    ZRImagePtr img = ObtainImage(s.name, s.resType, s.mask, s.encrypt);
    if (!img) {
        if (!s.icon) return false;
        img = LoadIconImage(s.name, s.resType, s.iconSize);
        if (!img) return false;
    }
    if (!dc) return true;
    if (!img->bitmap) return false;
    Rect source = s.source;
    if (IsZero(source)) source = {0, 0, img->width, img->height};
    // alphaClose makes this draw opaque; the shared record is left as it is.
    bool hasAlpha = img->hasAlpha;
    std::uint8_t fade = s.fade;
    if (s.alphaClose) {
        hasAlpha = false;
        fade = 255;
    }
    if (!Intersects(dest, P) || !Intersects(dest, paint)) return true;
    std::optional<ZRClipGuard> clip;
    if (s.round != 0) clip.emplace(*dc, platform::IntersectRects(dest, paint), s.round, s.round);

    if (!s.rgnImage.empty()) {
        ZRImagePtr rgn = ObtainImage(s.rgnImage, s.rgnResType, 0, false);
        if (rgn) {
            auto cut = ApplyRegionImage(dest, *img, *rgn, s.rgnMask);
            if (cut) {
                DrawImageNineGrid(*dc, cut.get(), dest, paint, source, s.corner, true, fade,
                                  s.hole);
            }
        }
    } else if (s.reverse) {
        auto refl = ReflectImage(dest, *img);
        if (refl) {
            const Rect src =
                platform::IntersectRects(source, Rect{0, 0, refl->Width(), refl->Height()});
            DrawImageNineGrid(*dc, refl.get(), dest, paint, src, s.corner, hasAlpha, fade, s.hole);
        }
    } else if (s.rotate != 0.0) {
        Rect rdest = dest;
        auto rot = RotateImage(rdest, *img, s.rotate);
        if (rot) {
            // The corners of the bounding box are empty: always blend.
            DrawImageNineGrid(*dc, rot.get(), rdest, paint, Rect{0, 0, rot->Width(), rot->Height()},
                              s.corner, true, fade, s.hole);
        }
    } else {
        DrawImageNineGrid(*dc, img->bitmap.get(), dest, paint, source, s.corner, hasAlpha, fade,
                          s.hole);
    }
    return true;
}

}  // namespace Korvane
