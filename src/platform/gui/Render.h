// The framework's drawing routines with alpha-carrying colours (0xAARRGGBB):
// borders and rounded borders, plain, multi-line and tagged text, text
// measurement and rectangular or rounded clips. A colour with alpha 255 is
// drawn directly; a translucent one (or any colour with the force flag of
// DrawUIText) is drawn into an off-screen 32-bit surface, which is then
// blended onto the target with the colour's alpha as constant opacity, so the
// alpha bytes of the target stay right (layered windows show them).
//
// Fonts are looked up by name in an IFontSource (the window's paint manager).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Draw.h"

namespace Korvane::platform {

// Font table of a window.
class IFontSource {
public:
    virtual ~IFontSource() = default;
    // The font stored under `name`; the default font for an empty or unknown
    // name. Never null.
    virtual FontPtr GetFontByName(const std::wstring& name) = 0;
};

// An off-screen drawing surface with its context. Created empty; filled by
// MakeMemoryDIB, emptied by FreeMemoryDIB (or its destructor).
struct ZRMemoryDIB {
    std::unique_ptr<Bitmap> bitmap;
    std::unique_ptr<DeviceContext> dc;
    int width = 0;
    int height = 0;
};
// False (and `dib` left empty) when `dib` is not empty or the size is bad.
bool MakeMemoryDIB(ZRMemoryDIB& dib, int width, int height);
void FreeMemoryDIB(ZRMemoryDIB& dib);

// Alpha repair around drawing that leaves alpha bytes at 0 (byte count and
// B, G, R, A pixels): PrimeAlpha sets bit 0 of every alpha byte;
// FixAlphaAfterGdi makes every pixel whose alpha is 0 opaque (colour kept)
// and every other pixel 0.
void PrimeAlpha(std::size_t byteCount, std::uint8_t* pixels);
void FixAlphaAfterGdi(std::size_t byteCount, std::uint8_t* pixels);

// A frame of penWidth pixels inside rect.
void DrawBorder(DeviceContext& dc, const Rect& rect, int penWidth, std::uint32_t argb);
// A rounded frame inside rect with corner ellipses ellipseWidth x ellipseHeight.
void DrawRoundBorder(DeviceContext& dc, const Rect& rect, int penWidth, int ellipseWidth,
                     int ellipseHeight, std::uint32_t argb);

// The rectangle DrawText computes for `text` in the named font (origin 0,0;
// single line unless the text holds line breaks). Also stored in *out when
// out is not null. Like DrawUIText, it takes a '&' as a character.
Rect DrawTextMeasure(IFontSource& fonts, const std::wstring& fontName, Rect* out, DeviceContext& dc,
                     std::wstring_view text);

// Text in `rect` with a DT_* format. With DT_WORDBREAK the text goes through
// DrawTextMultiline with `lineSpacing` extra pixels between lines. Always
// with DT_NOPREFIX: a '&' is drawn, never taken for an access key.
void DrawUIText(DeviceContext& dc, IFontSource& fonts, const Rect& rect, std::wstring_view text,
                std::uint32_t argb, const std::wstring& fontName, std::uint32_t format,
                int lineSpacing, bool forceBlend);

// One line of text cut into the pieces that fit `width` pixels in the font
// selected into dc (views into `text`). Lines break between words for Latin
// text and between characters for Chinese; blanks at a break are dropped; a
// word wider than the width is cut where the width ends, and each piece
// takes at least one character, so the text always comes to an end.
std::vector<std::wstring_view> WrapTextLine(const DeviceContext& dc, std::wstring_view text,
                                            int width);

// Multi-line text in the font and colour selected into dc: lines split at
// CR/LF (empty lines vanish), each wrapped to the width of rect (WrapTextLine); with
// DT_VCENTER/DT_CENTER the block is centred (lines left-aligned in it); a
// line that no longer has room for two more lines ends with "...". With
// DT_CALCRECT nothing is drawn and rect.right/rect.bottom receive the width
// and the height (lines x (line height + lineSpacing)) - sizes, not edges.
void DrawTextMultiline(DeviceContext& dc, Rect& rect, std::uint32_t format, int lineSpacing,
                       std::wstring_view text);

// Text with inline tags ({b font}, {c #rrggbb}, {f font}, {u font}, {n},
// {p n}, {x n}, {y n}, {r}..{/r}, {s}; angle brackets work as braces; closing
// forms {/b} {/c} {/f} {/u} {/p} {/s}). With DT_CALCRECT nothing is drawn and
// rect.bottom/rect.right receive the end of the last line and the widest
// line. Null fonts or an empty rect do nothing.
void DrawHtmlText(DeviceContext& dc, IFontSource* fonts, Rect& rect, std::wstring_view text,
                  std::uint32_t argb, const std::wstring& fontName, std::uint32_t format);
// Makes outside text print literally in DrawHtmlText: each brace and angle
// bracket becomes the three-character form that prints it.
std::wstring EscapeHtmlText(std::wstring_view text);

// A clip selected on a context; RestoreClip puts the previous clip box back.
struct ZRRenderClip {
    Rect rect;
    DeviceContext* dc = nullptr;
    Region saved;
    Region applied;
};
// Intersects the context's clip with rect.
void GenerateClip(DeviceContext& dc, const Rect& rect, ZRRenderClip& clip);
// Intersects the context's clip with a rounded rect (ellipse d x d, d = the
// larger size); width 0 keeps only the bottom corners round, height 0 only
// the top ones; both 0 selects nothing (clip.dc stays null).
void GenerateRoundClip(DeviceContext& dc, const Rect& rect, int ellipseWidth, int ellipseHeight,
                       ZRRenderClip& clip);
void RestoreClip(ZRRenderClip& clip);

}  // namespace Korvane::platform
