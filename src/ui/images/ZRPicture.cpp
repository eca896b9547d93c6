#include "ui/images/ZRPicture.h"

#include <string>

#include "base/ZRResource.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageString.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

ZRPicture::ZRPicture() = default;

ZRPicture::~ZRPicture() {
    Unload();
}

int ZRPicture::GetClass() const {
    return UICLASS_PICTURE;
}

void* ZRPicture::GetInterface(int id) {
    if (id == UICLASS_PICTURE || id == UICLASS_CONTROL) return this;
    return nullptr;
}

bool ZRPicture::LoadFromFile(const std::wstring& fileName) {
    std::string bytes;
    if (fileName.empty() ||
        !platform::ReadWholeFile(fileName, bytes, static_cast<std::uint64_t>(kMaxImageFileBytes)) ||
        bytes.empty()) {
        return false;
    }
    return LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool ZRPicture::LoadFromResource(unsigned id, const std::wstring& type) {
    auto data = FindResourceData(platform::WideToUtf8(type), id);
    if (!data || data->empty()) return false;
    // A copy: the load keeps nothing of the resource.
    const std::string bytes(*data);
    return LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool ZRPicture::LoadFromResource(const std::wstring& name, const std::wstring& type) {
    auto data =
        FindResourceData(platform::WideToUtf8(type), std::string_view(platform::WideToUtf8(name)));
    if (!data || data->empty()) return false;
    const std::string bytes(*data);
    return LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool ZRPicture::LoadFromMemory(const std::uint8_t* data, std::size_t size) {
    Unload();
    if (!data || size == 0) return false;
    if (size < 3 || data[0] != 'G' || data[1] != 'I' || data[2] != 'F') {
        ZRImagePtr image = DecodeImage(data, size, 0);
        if (!image || !image->bitmap) return false;
        still_ = image->bitmap->Clone();
        imageWidth_ = image->width;
        imageHeight_ = image->height;
        if (!PrepareSurface()) {
            Unload();
            return false;
        }
        return true;
    }

    ZRGifWalker walker;
    if (!walker.Open(data, size)) return false;
    isGif_ = true;
    imageWidth_ = walker.Width();
    imageHeight_ = walker.Height();
    if (walker.ColourTableSize()) backgroundColour_ = walker.BackgroundColour();
    const std::size_t count = walker.Frames().size();
    if (count == 0) {
        Unload();
        return false;
    }
    if (count == 1) {
        ZRImagePtr image = DecodeImage(data, size, 0);
        if (!image || !image->bitmap) {
            Unload();
            return false;
        }
        still_ = image->bitmap->Clone();
    } else {
        frames_ = DecodeGifFrames(data, size);
        if (frames_.empty()) {
            Unload();
            return false;
        }
    }
    if (!PrepareSurface()) {
        Unload();
        return false;
    }
    return true;
}

bool ZRPicture::PrepareSurface() {
    if (!manager_ || !manager_->GetPaintWindow()) return false;
    auto surface = platform::Bitmap::Create(imageWidth_, imageHeight_);
    if (!surface) return false;
    backgroundColour_ = kPictureButtonFaceColour;
    platform::DeviceContext dc(*surface);
    dc.ClearRect({0, 0, imageWidth_, imageHeight_}, kPictureMenuColour);
    if (frames_.size() > 1) {
        {
            std::lock_guard<std::mutex> g(surfaceLock_);
            surface_ = std::move(surface);
        }
        StartAnimation();
        return true;
    }
    if (still_) {
        dc.AlphaBlend({0, 0, imageWidth_, imageHeight_}, *still_,
                      {0, 0, still_->Width(), still_->Height()}, 255, true);
    } else if (!frames_.empty() && frames_[0].picture) {
        // Only one of several frames could be decoded: shown as a still.
        ZRGifComposer(*surface, backgroundColour_).Draw(frames_[0]);
    }
    {
        std::lock_guard<std::mutex> g(surfaceLock_);
        surface_ = std::move(surface);
    }
    Invalidate();
    return true;
}

void ZRPicture::StartAnimation() {
    stopFlag_ = false;
    wakeEvent_.Reset();
    frameIndex_ = 0;
    framesShown_ = 0;
    repaintPending_ = false;
    frameThread_ = std::make_unique<ZRThread>([this](void*) { FrameLoop(); }, this);
    if (!frameThread_->Start()) frameThread_.reset();
}

void ZRPicture::PostRepaint() {
    if (repaintPending_.exchange(true)) return;
    repaintLink_.Post([](ZRPicture& picture) {
        picture.repaintPending_ = false;
        picture.Invalidate();
    });
}

void ZRPicture::FrameLoop() {
    const std::size_t count = frames_.size();
    if (count == 0) return;
    std::unique_lock<std::mutex> lock(surfaceLock_);
    ZRGifComposer composer(*surface_, backgroundColour_);
    composer.Dispose(frames_[frameIndex_ % count]);
    lock.unlock();
    while (!stopFlag_) {
        const ZRPictureFrame& frame = frames_[frameIndex_ % count];
        if (frame.picture) {
            lock.lock();
            composer.Draw(frame);
            lock.unlock();
            ++framesShown_;
            PostRepaint();
            if (stopFlag_) break;
            wakeEvent_.Wait(GifFrameWaitMs(frame.delay));
            if (stopFlag_) break;
            lock.lock();
            composer.Dispose(frame);
            lock.unlock();
        }
        unsigned next = frameIndex_ + 1;
        if (next >= count) {
            next = 0;
            lock.lock();
            composer.Clear();
            lock.unlock();
        }
        frameIndex_ = next;
    }
}

void ZRPicture::Unload() {
    if (frameThread_) {
        stopFlag_ = true;
        wakeEvent_.Set();
        frameThread_->Wait(kZRInfinite);
        frameThread_.reset();
        wakeEvent_.Reset();
        stopFlag_ = false;
    }
    // A repaint the stopped animation queued does nothing.
    repaintLink_.DropQueued();
    loadedImage_.clear();
    std::lock_guard<std::mutex> g(surfaceLock_);
    still_.reset();
    frames_.clear();
    surface_.reset();
    isGif_ = false;
    frameIndex_ = 0;
    framesShown_ = 0;
    imageWidth_ = imageHeight_ = 0;
    backgroundColour_ = 0xFFFFFFFFu;
}

std::unique_ptr<platform::Bitmap> ZRPicture::CopySurface() const {
    std::lock_guard<std::mutex> g(surfaceLock_);
    return surface_ ? surface_->Clone() : nullptr;
}

void ZRPicture::SetPos(const ZRRect& pos) {
    // Loaded once: an animation is not restarted by every new layout.
    const std::wstring& image = GetStatusImage(0);
    if (!IsLoaded() && !image.empty()) {
        const std::wstring file = ImageStringGetFile(image);
        bool loaded = false;
        if (!file.empty()) {
            loaded = LoadFromFile(file);
        } else if (const int res = ImageStringGetRes(image); res != 0) {
            loaded = LoadFromResource(static_cast<unsigned>(res), ImageStringGetResType(image));
        }
        if (loaded) loadedImage_ = image;
    }
    const ZRRect inner = BeginLayout(pos);
    if (items_.empty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    LayoutHorizontal(inner);
}

void ZRPicture::DoPaint(platform::DeviceContext& dc, const ZRRect& update) {
    if (!IsVisible() || platform::IntersectRects(update, pos_).IsEmpty()) return;
    {
        std::lock_guard<std::mutex> g(surfaceLock_);
        if (surface_) dc.StretchBlt(pos_, *surface_, {0, 0, imageWidth_, imageHeight_});
    }
    ZRButton::DoPaint(dc, update);
}

void ZRPicture::PaintStatusImage(platform::DeviceContext& dc) {
    if (!IsLoaded() || loadedImage_.empty() || statusImages_[0] != loadedImage_) {
        ZRButton::PaintStatusImage(dc);
        return;
    }
    std::wstring normal;
    normal.swap(statusImages_[0]);
    ZRButton::PaintStatusImage(dc);
    statusImages_[0].swap(normal);
}

}  // namespace Korvane
