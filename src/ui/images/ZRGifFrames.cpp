#include "ui/images/ZRGifFrames.h"

#include "ui/images/ZRResourceManager.h"

namespace Korvane {

std::vector<ZRPictureFrame> DecodeGifFrames(const std::uint8_t* data, std::size_t size) {
    std::vector<ZRPictureFrame> frames;
    ZRGifWalker walker;
    if (!walker.Open(data, size)) return frames;
    for (const ZRGifFrameSpan& span : walker.Frames()) {
        if (span.width <= 0 || span.height <= 0) continue;
        const std::vector<std::uint8_t> one = walker.ExtractFrame(span);
        // The decoder gives the whole logical screen with the frame at its
        // place; the frame's own rectangle is cut out of it.
        ZRImagePtr image = DecodeImage(one.data(), one.size(), 0);
        if (!image || !image->bitmap || span.left + span.width > image->width ||
            span.top + span.height > image->height) {
            continue;
        }
        ZRPictureFrame frame;
        frame.picture = platform::Bitmap::Create(span.width, span.height);
        if (!frame.picture) continue;
        platform::DeviceContext dc(*frame.picture);
        dc.BitBlt(0, 0, span.width, span.height, *image->bitmap, span.left, span.top);
        frame.width = span.width;
        frame.height = span.height;
        frame.left = span.left;
        frame.top = span.top;
        frame.delay = span.delay;
        frame.disposal = span.disposal;
        frames.push_back(std::move(frame));
    }
    return frames;
}

platform::Rect ZRGifComposer::FrameRect(const ZRPictureFrame& frame) const {
    return platform::IntersectRects(
        {frame.left, frame.top, frame.left + frame.width, frame.top + frame.height},
        {0, 0, surface_.Width(), surface_.Height()});
}

void ZRGifComposer::Draw(const ZRPictureFrame& frame) {
    if (!frame.picture) return;
    platform::DeviceContext dc(surface_);
    if (frame.disposal == kGifDisposePrevious) {
        saved_.reset();
        savedRect_ = FrameRect(frame);
        if (!savedRect_.IsEmpty()) {
            saved_ = platform::Bitmap::Create(savedRect_.Width(), savedRect_.Height());
            if (saved_) {
                platform::DeviceContext save(*saved_);
                save.BitBlt(0, 0, savedRect_.Width(), savedRect_.Height(), surface_,
                            savedRect_.left, savedRect_.top);
            }
        }
    }
    dc.AlphaBlend({frame.left, frame.top, frame.left + frame.width, frame.top + frame.height},
                  *frame.picture, {0, 0, frame.width, frame.height}, 255, true);
    surface_.MarkDirty();
}

void ZRGifComposer::Dispose(const ZRPictureFrame& frame) {
    platform::DeviceContext dc(surface_);
    if (frame.disposal == kGifDisposeBackground) {
        const platform::Rect r = FrameRect(frame);
        if (!r.IsEmpty()) dc.ClearRect(r, background_);
    } else if (frame.disposal == kGifDisposePrevious && saved_) {
        dc.BitBlt(savedRect_.left, savedRect_.top, savedRect_.Width(), savedRect_.Height(), *saved_,
                  0, 0);
        saved_.reset();
    }
    surface_.MarkDirty();
}

void ZRGifComposer::Clear() {
    platform::DeviceContext dc(surface_);
    dc.ClearRect({0, 0, surface_.Width(), surface_.Height()}, background_);
    surface_.MarkDirty();
}

}  // namespace Korvane
