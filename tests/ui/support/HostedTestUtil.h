// A window with a paint manager on the offscreen window system, for the
// picture, advert, mirror and rich-edit tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "ui/core/ZRContainer.h"

namespace Korvane::ui3test {

inline std::string FixturePath(const std::string& name) {
    return std::string(TOMEL_FIXTURES_DIR) + "/images/" + name;
}

inline std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// Polls until the condition holds (real time: the picture's frame thread
// runs on the real clock).
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

struct Heard {
    int type;
    ZRControl* sender;
};

class Ui3Window : public testsupport::RootWindow<ZRContainer> {
public:
    Ui3Window() : RootWindow(new ZRContainer, L"TomelUi3TestWindow") {}
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message >= platform::WM_USER && message < platform::WM_APP) posted.push_back(message);
        return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
    }
    void Notify(ZRNotifyMsg& msg) override { heard.push_back({msg.type, msg.sender}); }
    std::vector<int> HeardTypes(int from = 14, int to = 19) const {
        std::vector<int> out;
        for (const Heard& h : heard) {
            if (h.type >= from && h.type <= to) out.push_back(h.type);
        }
        return out;
    }

    std::vector<Heard> heard;
    std::vector<std::uint32_t> posted;
};

class OffscreenTest : public testsupport::OffscreenUiTest<100, 100> {
protected:
    HWindow Open(Ui3Window& w, int width = 300, int height = 200) {
        HWindow h = w.Create(nullptr, L"ui3", platform::WS_POPUP | platform::WS_VISIBLE, 0, kLeft,
                             kTop, width, height);
        Pump();
        return h;
    }
    // Adds a floating child at a fixed place and lays the window out again.
    static void Place(Ui3Window& w, ZRControl* c, const ZRRect& r) {
        c->SetAttribute(L"float", L"true");
        c->SetAttribute(L"pos", std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," +
                                    std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom));
        w.root->Add(c);
        c->Init();
        w.root->NeedUpdate();
        Pump();
    }
    // Paints what is invalid and gives the window's surface pixel.
    static std::uint32_t PixelAt(HWindow w, int x, int y) {
        Pump();
        const platform::Bitmap* s = platform::GetWindowSurface(w);
        return s ? s->GetPixel(x, y) : 0;
    }
    static void Type(std::u32string_view text) {
        platform::offscreen::CommitText(text);
        Pump();
    }
};

}  // namespace Korvane::ui3test
