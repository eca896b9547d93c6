// The frames of an animated GIF as the picture control plays them, and the
// steps that compose them into the control's off-screen surface: draw a
// frame over what is there, then dispose of it as its disposal method says.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/Draw.h"
#include "ui/images/ZRGifWalker.h"

namespace Korvane {

// Disposal methods of the graphic control extension.
inline constexpr int kGifDisposeNone = 0;
inline constexpr int kGifDisposeKeep = 1;
inline constexpr int kGifDisposeBackground = 2;
inline constexpr int kGifDisposePrevious = 3;

// Wait after a frame whose delay is 4 hundredths or less, 0, or missing.
inline constexpr std::uint32_t kGifDefaultFrameWaitMs = 100;

struct ZRPictureFrame {
    std::unique_ptr<platform::Bitmap>
        picture;  // the frame's own pixels (width x height), premultiplied
    int width = 0, height = 0, left = 0, top = 0;
    int delay = -1;  // hundredths of a second; -1 without a graphic control extension
    int disposal = 0;
};

// How long a frame stays before the next one.
inline std::uint32_t GifFrameWaitMs(int delay) {
    return delay > 4 ? static_cast<std::uint32_t>(delay) * 10u : kGifDefaultFrameWaitMs;
}

// Decodes every frame of a GIF into its own picture; frames that cannot be
// decoded are left out. Empty when the data is not a GIF.
std::vector<ZRPictureFrame> DecodeGifFrames(const std::uint8_t* data, std::size_t size);

// Composes frames into one surface. The surface is not owned.
class ZRGifComposer {
public:
    ZRGifComposer(platform::Bitmap& surface, std::uint32_t backgroundColour)
        : surface_(surface), background_(backgroundColour) {}

    // Saves the area under the frame when it is to be restored afterwards,
    // then draws the frame over the surface at its place.
    void Draw(const ZRPictureFrame& frame);
    // Background disposal fills the frame's area with the background colour;
    // restore-to-previous copies the saved area back.
    void Dispose(const ZRPictureFrame& frame);
    // Fills the whole surface with the background colour (the animation
    // starts again at its first frame).
    void Clear();
    bool HasSavedArea() const { return saved_ != nullptr; }

private:
    platform::Rect FrameRect(const ZRPictureFrame& frame) const;

    platform::Bitmap& surface_;
    std::uint32_t background_;
    std::unique_ptr<platform::Bitmap> saved_;
    platform::Rect savedRect_;
};

}  // namespace Korvane
