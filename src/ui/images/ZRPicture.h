// A button that shows a picture: any image the decoder reads (PNG, JPEG, BMP,
// a one-frame GIF) or an animated GIF played frame by frame. The picture is
// composed in an off-screen surface of its own size, which painting stretches
// over the control. An animation runs on a frame thread of the control's own:
// that thread only composes frames into the surface (under the surface lock)
// and posts a repaint to the UI thread, which invalidates the control there -
// so a layered window, which paints itself at once, gets the frame as well -
// and copies the surface when it paints. A frame without a usable delay (none, or 4 hundredths or
// less) stays 100 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ZREvent.h"
#include "base/ZRThread.h"
#include "ui/controls/ZRButton.h"
#include "ui/core/ZRUiLink.h"
#include "ui/images/ZRGifFrames.h"

namespace Korvane {

// The colours of the classic system colours the picture uses: the surface is
// first filled with the menu colour, frames are cleared with the button face.
inline constexpr std::uint32_t kPictureMenuColour = 0xFFF0F0F0u;
inline constexpr std::uint32_t kPictureButtonFaceColour = 0xFFF0F0F0u;

class ZRPicture : public ZRButton {
public:
    ZRPicture();
    ~ZRPicture() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override;
    // The normal image that named the loaded picture is that picture: the
    // surface shows it (animated), so it is not drawn again over it as a
    // still. State images and any other normal image still draw.
    void PaintStatusImage(platform::DeviceContext& dc) override;
    // Loads the picture named by the normal image string (its file, else its
    // res and restype keys) while nothing is loaded, then lays the children
    // out in a row.
    void SetPos(const ZRRect& pos) override;

    // Each load unloads first; false on any failure (unreadable file,
    // missing resource, undecodable data, no frame, no window to paint in),
    // which leaves the control empty.
    bool LoadFromFile(const std::wstring& fileName);
    bool LoadFromResource(unsigned id, const std::wstring& type);
    bool LoadFromResource(const std::wstring& name, const std::wstring& type);
    bool LoadFromMemory(const std::uint8_t* data, std::size_t size);
    // Stops the animation and frees everything loaded.
    void Unload();

    // State, for the programs and for tests.
    bool IsLoaded() const { return surface_ != nullptr; }
    bool IsGif() const { return isGif_; }
    bool HasStillPicture() const { return still_ != nullptr; }
    bool IsAnimating() const { return frameThread_ != nullptr; }
    int GetImageWidth() const { return imageWidth_; }
    int GetImageHeight() const { return imageHeight_; }
    std::size_t GetFrameCount() const { return frames_.size(); }
    const ZRPictureFrame* GetFrame(std::size_t index) const {
        return index < frames_.size() ? &frames_[index] : nullptr;
    }
    unsigned GetFrameIndex() const { return frameIndex_.load(); }
    // How many frames the frame thread has drawn since the load.
    unsigned GetFramesShown() const { return framesShown_.load(); }
    std::uint32_t GetBackgroundColour() const { return backgroundColour_; }
    // A copy of the off-screen surface (null when nothing is loaded).
    std::unique_ptr<platform::Bitmap> CopySurface() const;

private:
    bool PrepareSurface();
    void StartAnimation();
    void FrameLoop();
    // Asks the UI thread to repaint the control (from the frame thread).
    void PostRepaint();

    int imageWidth_ = 0;
    int imageHeight_ = 0;
    std::uint32_t backgroundColour_ = 0xFFFFFFFFu;
    std::atomic<unsigned> frameIndex_{0};
    std::atomic<unsigned> framesShown_{0};
    bool isGif_ = false;
    std::unique_ptr<platform::Bitmap> surface_;
    std::unique_ptr<platform::Bitmap> still_;  // the single picture, when not animated
    std::vector<ZRPictureFrame> frames_;
    std::unique_ptr<ZRThread> frameThread_;
    std::atomic<bool> stopFlag_{false};
    // The normal image string the loaded picture came from (empty when it
    // was loaded by a call).
    std::wstring loadedImage_;
    ZREvent wakeEvent_{true, false};

    // Guards the surface between the frame thread and painting.
    mutable std::mutex surfaceLock_;
    // Repaints reach the UI thread by the link; those still queued when the
    // animation stops are dropped. One repaint is queued at a time.
    std::atomic<bool> repaintPending_{false};
    ZRUiLink<ZRPicture> repaintLink_{this};
};

}  // namespace Korvane
