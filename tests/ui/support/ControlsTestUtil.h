// Helpers of the control, tab and layout-builder tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Draw.h"
#include "ui/core/ZRControl.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRUIEvents.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane::ui2test {

// Registers an opaque image made by code under `name` in the image cache and
// returns the name.
inline std::wstring RegisterImage(const std::wstring& name, int width, int height,
                                  const std::function<std::uint32_t(int x, int y)>& pixel) {
    auto rec = std::make_shared<ZRImageRecord>();
    rec->bitmap = platform::Bitmap::Create(width, height);
    rec->width = width;
    rec->height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rec->bitmap->SetPixel(x, y, pixel(x, y) | 0xFF000000u);
    }
    rec->bitmap->MarkDirty();
    ZRResourceManager::Instance().AddImageByName(name, rec);
    return name;
}

// One received notification.
struct Heard {
    int type;
    ZRControl* sender;
    platform::WParam wParam;
    bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << "{type " << h.type << ", " << static_cast<const void*>(h.sender) << ", w "
              << h.wParam << "}";
}

// A window's listener that records notifications.
class Listener : public INotify {
public:
    void Notify(ZRNotifyMsg& msg) override { heard.push_back({msg.type, msg.sender, msg.wParam}); }
    std::vector<Heard> Take() {
        std::vector<Heard> out;
        out.swap(heard);
        return out;
    }
    std::vector<Heard> heard;
};

// An event as the paint manager would route it to a control.
inline ZREventMsg Event(int code, int x = 0, int y = 0) {
    ZREventMsg e;
    e.code = code;
    e.x = x;
    e.y = y;
    return e;
}

// A white surface to paint controls on.
struct Canvas {
    Canvas(int width, int height) : bitmap(platform::Bitmap::Create(width, height)), dc(*bitmap) {
        dc.ClearRect({0, 0, width, height}, 0xFFFFFFFFu);
    }
    std::uint32_t At(int x, int y) const { return bitmap->GetPixel(x, y); }
    std::unique_ptr<platform::Bitmap> bitmap;
    platform::DeviceContext dc;
};

}  // namespace Korvane::ui2test
