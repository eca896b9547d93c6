// Drawing of image attribute strings and the image operations behind it:
// nine-part stretch, colour fill, rotation, reflection, cutting by a region
// image and the window shape from an image's transparent corners.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/Draw.h"
#include "platform/gui/Render.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

// Draws the image named by `image` (with `modify` applied on top) into the
// control position `pos`, only where it meets `paint`. A null context only
// loads and caches the image. False when the image cannot be obtained.
bool DrawImageString(platform::DeviceContext* dc, const platform::Rect& pos,
                     const platform::Rect& paint, const std::wstring& image,
                     const std::wstring& modify);

// Nine-part draw of `source` of the bitmap onto `dest`: corners keep their
// size, edges stretch along their length, the centre both ways (skipped with
// hole). Blended (constant alpha fade, per-pixel alpha) when alpha is set or
// fade is not 255, else copied.
void DrawImageNineGrid(platform::DeviceContext& dc, const platform::Bitmap* bitmap,
                       const platform::Rect& dest, const platform::Rect& paint,
                       const platform::Rect& source, const platform::Rect& corner, bool alpha,
                       std::uint8_t fade, bool hole);

// Fills rect with an ARGB colour; alpha 0 draws nothing; translucent colours
// (or any colour with forceBlend) are blended with their alpha.
void DrawColor(platform::DeviceContext& dc, const platform::Rect& rect, std::uint32_t argb,
               bool forceBlend);

// The image rotated by angle degrees (clockwise on screen); dest is moved and
// resized so that the rotated image is centred where the image would be.
std::unique_ptr<platform::Bitmap> RotateImage(platform::Rect& dest, const ZRImageRecord& image,
                                              double angle);
// The image's reflection (bottom row first, fading to transparent), at most
// dest height rows.
std::unique_ptr<platform::Bitmap> ReflectImage(const platform::Rect& dest,
                                               const ZRImageRecord& image);
// The part of the image inside dest where the region image (dest's size)
// differs from regionColor (0xAABBGGRR); transparent elsewhere. Null when the
// sizes do not fit.
std::unique_ptr<platform::Bitmap> ApplyRegionImage(const platform::Rect& dest,
                                                   const ZRImageRecord& image,
                                                   const ZRImageRecord& regionImage,
                                                   std::uint32_t regionColor);
// A record of size x size pixels from an icon (its pixels scaled).
ZRImagePtr IconToImage(int size, const platform::Bitmap& iconPixels);

// Window shape: the rectangle (0, 0, width, height) without the fully
// transparent pixels of the image's four corner areas (sizes from the
// string's corner key). Empty optional when the corners are all zero or the
// image cannot be obtained.
std::optional<platform::Region> CreateRegionFromImage(const std::wstring& image, int width,
                                                      int height);

// The region of a rounded rectangle (L, T, R, B) with corner ellipse w x h:
// d = max(w, h); w 0 rounds only the bottom corners, h 0 only the top ones.
platform::Region MakeRoundRegion(const platform::Rect& rect, int w, int h);

// A rounded clip of rect for the life of the object (nothing is changed
// when both sizes are 0), then the previous clip box.
class ZRClipGuard {
public:
    ZRClipGuard(platform::DeviceContext& dc, const platform::Rect& rect, int w, int h);
    ~ZRClipGuard();
    ZRClipGuard(const ZRClipGuard&) = delete;
    ZRClipGuard& operator=(const ZRClipGuard&) = delete;

private:
    platform::ZRRenderClip clip_;
};

}  // namespace Korvane
