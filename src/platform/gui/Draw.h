// Drawing surfaces, device contexts, regions and fonts.
//
// A Bitmap is a 32-bit premultiplied ARGB surface, top-down, one uint32 per
// pixel read as 0xAARRGGBB (bytes B, G, R, A in memory) - the pixel layout of
// the framework's image records. A DeviceContext draws into one Bitmap with a
// clip region, a selected font, a text colour and a background mode.
//
// Colour arguments are 0xAARRGGBB everywhere, straight (not premultiplied);
// the pixels of a Bitmap are premultiplied. Shapes and text are drawn with the
// colour's alpha (0xFF... is opaque); shapes are not antialiased, so every
// pixel is either inside or outside, as with classic GDI. Text is antialiased
// in grey levels. Stretching uses nearest-neighbour sampling with padded edges.
//
// Nothing here is thread-safe; one object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Geometry.h"

namespace Korvane::platform {

// Colour helpers. ARGB 0xAARRGGBB.
inline constexpr std::uint8_t ColorAlpha(std::uint32_t argb) {
    return static_cast<std::uint8_t>(argb >> 24);
}
inline constexpr std::uint8_t ColorRed(std::uint32_t argb) {
    return static_cast<std::uint8_t>(argb >> 16);
}
inline constexpr std::uint8_t ColorGreen(std::uint32_t argb) {
    return static_cast<std::uint8_t>(argb >> 8);
}
inline constexpr std::uint8_t ColorBlue(std::uint32_t argb) {
    return static_cast<std::uint8_t>(argb);
}
inline constexpr std::uint32_t MakeArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g,
                                        std::uint8_t b) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}
// The classic "GDI colour" 0x00BBGGRR of an ARGB value (alpha dropped).
inline constexpr std::uint32_t ArgbToColorRef(std::uint32_t argb) {
    return (argb & 0x0000FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// ---------------------------------------------------------------------------
// Bitmap
// ---------------------------------------------------------------------------
class Bitmap {
public:
    // A new surface, every pixel 0 (transparent black). Null when the size is
    // not positive or too large (more than 16384 on a side).
    static std::unique_ptr<Bitmap> Create(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int Width() const;
    int Height() const;
    // Row pitch in pixels (>= Width()); row y starts at Bits() + y * Pitch().
    int Pitch() const;
    std::uint32_t* Bits();
    const std::uint32_t* Bits() const;
    // Pixel access; reading outside gives 0, writing outside does nothing.
    std::uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t argbPremultiplied);
    // Call after writing Bits() directly and before drawing the bitmap again.
    void MarkDirty();
    // A deep copy.
    std::unique_ptr<Bitmap> Clone() const;

    struct Impl;
    Impl* GetImpl() const { return impl_.get(); }

private:
    Bitmap();
    std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// Region: a set of pixels made of rectangles (pixel exact).
// ---------------------------------------------------------------------------
class Region {
public:
    Region();  // empty
    explicit Region(const Rect& rect);
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;
    ~Region();

    // A rounded rectangle covering [left, right - 1) x [top, bottom - 1)
    // with corner ellipses of ellipseWidth x ellipseHeight; the right and
    // bottom edges are exclusive by one more pixel than a plain rectangle, so
    // callers that want the rectangle (L, T, R, B) rounded pass R + 1, B + 1.
    static Region RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight);

    void Union(const Region& other);
    void Intersect(const Region& other);
    void Subtract(const Region& other);
    void Xor(const Region& other);
    void Offset(int dx, int dy);

    bool IsEmpty() const;
    bool Contains(Point p) const;
    Rect Bounds() const;  // all zero when empty
    std::vector<Rect> Rects() const;
    bool operator==(const Region& other) const;

    struct Impl;
    Impl* GetImpl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------
struct FontDesc {
    std::wstring
        face;  // a Windows face name ("宋体", "微软雅黑", "Arial"...), mapped to installed families
    int height =
        12;  // character height (em size) in pixels; a negative value counts as its size, 0 as 12
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int weight = 0;  // 0: 400, or 700 with bold; otherwise taken as given (700 and more is bold)
};

struct TextMetrics {
    int height = 0;  // ascent + descent: distance between lines of DrawText
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // height - em size
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int overhang = 0;
    int weight = 400;
    bool italic = false;
};

class Font {
public:
    // Never fails: an unknown face falls back to the CJK sans-serif family.
    static std::shared_ptr<Font> Create(const FontDesc& desc);
    ~Font();
    const FontDesc& Desc() const;
    const TextMetrics& Metrics() const;
    // Pango family list used for this font (for diagnostics and tests).
    const std::string& Family() const;

    struct Impl;
    Impl* GetImpl() const { return impl_.get(); }

private:
    Font();
    std::unique_ptr<Impl> impl_;
};
using FontPtr = std::shared_ptr<Font>;

// The description of the system's default GUI font (what a classic system
// reports as DEFAULT_GUI_FONT: a 12-pixel regular CJK face).
FontDesc GetDefaultGuiFontDesc();
// The installed font families a Windows face name maps to, as a Pango family
// list (comma separated, CJK fallbacks included).
std::string MapFontFamily(std::wstring_view windowsFace);
// Installed font families (fontconfig), sorted, without duplicates.
std::vector<std::wstring> ListFontFamilies();

// ---------------------------------------------------------------------------
// DrawText format bits
// ---------------------------------------------------------------------------
inline constexpr std::uint32_t DT_TOP = 0x00000000;
inline constexpr std::uint32_t DT_LEFT = 0x00000000;
inline constexpr std::uint32_t DT_CENTER = 0x00000001;
inline constexpr std::uint32_t DT_RIGHT = 0x00000002;
inline constexpr std::uint32_t DT_VCENTER = 0x00000004;
inline constexpr std::uint32_t DT_BOTTOM = 0x00000008;
inline constexpr std::uint32_t DT_WORDBREAK = 0x00000010;
inline constexpr std::uint32_t DT_SINGLELINE = 0x00000020;
inline constexpr std::uint32_t DT_EXPANDTABS = 0x00000040;
inline constexpr std::uint32_t DT_NOCLIP = 0x00000100;
inline constexpr std::uint32_t DT_EXTERNALLEADING = 0x00000200;
inline constexpr std::uint32_t DT_CALCRECT = 0x00000400;
inline constexpr std::uint32_t DT_NOPREFIX = 0x00000800;
inline constexpr std::uint32_t DT_EDITCONTROL = 0x00002000;
inline constexpr std::uint32_t DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr std::uint32_t DT_END_ELLIPSIS = 0x00008000;
inline constexpr std::uint32_t DT_WORD_ELLIPSIS = 0x00040000;

// ---------------------------------------------------------------------------
// DeviceContext
// ---------------------------------------------------------------------------
class DeviceContext {
public:
    // A context drawing into `target` (which must outlive it, or be replaced
    // with SelectBitmap first).
    explicit DeviceContext(Bitmap& target);
    // A memory context without a bitmap: it measures text; drawing does
    // nothing until a bitmap is selected.
    DeviceContext();
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Selects another target (null: none) and returns the previous one. The
    // clip is reset.
    Bitmap* SelectBitmap(Bitmap* target);
    Bitmap* GetBitmap() const;

    // --- clipping -----------------------------------------------------------
    // Replaces the clip with `clip` (null: no clip, the whole bitmap).
    void SelectClip(const Region* clip);
    // Narrows the clip to its intersection with `clip`.
    void IntersectClip(const Region& clip);
    void IntersectClipRect(const Rect& rect);
    // The clip as a region (the whole bitmap when unclipped).
    Region GetClipRegion() const;
    // The bounds of the clip, clipped to the bitmap (the "clip box").
    Rect GetClipBox() const;

    // --- shapes (not antialiased) ---------------------------------------------
    // Fills a rectangle, source-over with the colour's alpha.
    void FillRect(const Rect& rect, std::uint32_t argb);
    // Writes the colour into the rectangle as it is (no blending), alpha too.
    void ClearRect(const Rect& rect, std::uint32_t argb);
    // A frame inside `rect`, penWidth pixels wide.
    void FrameRect(const Rect& rect, int penWidth, std::uint32_t argb);
    // A rounded frame inside `rect` (ellipse ew x eh for the corners).
    void FrameRoundRect(const Rect& rect, int penWidth, int ellipseWidth, int ellipseHeight,
                        std::uint32_t argb);
    void FillRoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight, std::uint32_t argb);
    // A line from `from` to `to` (the end point excluded), penWidth pixels.
    void DrawLine(Point from, Point to, int penWidth, std::uint32_t argb);
    void FillRegion(const Region& region, std::uint32_t argb);

    // --- copying bitmaps ------------------------------------------------------
    // Copies pixels unchanged (alpha too) from src at (sx, sy).
    void BitBlt(int x, int y, int width, int height, const Bitmap& src, int sx, int sy);
    // Copies and stretches srcRect onto dstRect unchanged (no blending),
    // nearest neighbour.
    void StretchBlt(const Rect& dstRect, const Bitmap& src, const Rect& srcRect);
    // Blends srcRect of src over dstRect (stretched, nearest neighbour,
    // padded edges), source-over with constantAlpha (0..255) applied to every
    // pixel. perPixelAlpha false treats the source as opaque (its alpha byte
    // ignored).
    void AlphaBlend(const Rect& dstRect, const Bitmap& src, const Rect& srcRect,
                    std::uint8_t constantAlpha, bool perPixelAlpha);

    // --- text -------------------------------------------------------------------
    // Selects a font and returns the previous one. Without a selected font the
    // default GUI font is used.
    FontPtr SelectFont(FontPtr font);
    FontPtr GetFont() const;
    std::uint32_t SetTextColor(std::uint32_t argb);  // returns the previous colour
    std::uint32_t GetTextColor() const;
    // Background mode: transparent (default) or opaque with the background
    // colour behind each drawn line of text.
    void SetBkTransparent(bool transparent);
    bool IsBkTransparent() const;
    std::uint32_t SetBkColor(std::uint32_t argb);
    TextMetrics GetTextMetrics() const;
    // Width and height of a single line of text (height = metrics height).
    Size GetTextExtent(std::wstring_view text) const;
    // For each character of a single line of text, the x where it ends
    // (laid out as a whole, from 0); one entry per character.
    std::vector<int> GetPartialExtents(std::wstring_view text) const;
    // Classic DrawText: lays out `text` in `rect` by the DT_* format bits,
    // draws it in the text colour (unless DT_CALCRECT) and returns the height
    // of the text. DT_CALCRECT sets rect.right/bottom to the size the text
    // needs (width: widest line; height: lines x line height) and draws
    // nothing. Ellipses are "...". Without DT_NOPREFIX a single '&' is
    // dropped ("&&" gives '&'). Line feeds, and carriage returns, break lines
    // unless DT_SINGLELINE; DT_WORDBREAK wraps at word boundaries (CJK
    // characters break anywhere).
    int DrawText(std::wstring_view text, Rect& rect, std::uint32_t format);
    // Draws one line of text with its top-left corner at (x, y), no layout.
    void TextOut(int x, int y, std::wstring_view text);

    struct Impl;
    Impl* GetImpl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Korvane::platform
