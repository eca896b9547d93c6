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
#include "ui/ZRContainer.h"
#include "ui/ZRPaintManager.h"
#include "ui/ZRWindowWnd.h"

namespace Korvane::ui3test {

inline std::string FixturePath(const std::string& name) {
    return std::string(TOMEL_FIXTURES_DIR) + "/images/" + name;
}

inline std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

class Ui3Window : public ZRWindowImplBase {
public:
    Ui3Window() : root(new ZRContainer) {}
    std::wstring GetWindowClassName() const override { return L"TomelUi3TestWindow"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool&) override {
        paintManager.Init(window_);
        paintManager.AttachDialog(root);
        paintManager.AddNotifier(this);
        return 0;
    }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message >= platform::WM_USER && message < platform::WM_APP) posted.push_back(message);
        return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
    }
    void Notify(ZRNotifyMsg& msg) override { heard.push_back({msg.type, msg.sender}); }
    std::vector<int> HeardTypes(int from = 14, int to = 19) const {
        std::vector<int> out;
        for (const Heard& h : heard)
            if (h.type >= from && h.type <= to) out.push_back(h.type);
        return out;
    }

    ZRContainer* root;
    std::vector<Heard> heard;
    std::vector<std::uint32_t> posted;
};

class OffscreenTest : public ::testing::Test {
public:
    static constexpr int kLeft = 100, kTop = 100;

protected:
    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
        platform::offscreen::SetAutoAdvance(false);
    }
    void TearDown() override { platform::ShutdownWindowSystem(); }

    HWindow Open(Ui3Window& w, int width = 300, int height = 200) {
        HWindow h = w.Create(nullptr, L"ui3", platform::WS_POPUP | platform::WS_VISIBLE, 0, kLeft, kTop, width, height);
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
    static void Pump() {
        platform::Msg msg;
        for (int guard = 0; guard < 10000 && platform::PeekMessage(&msg, true); ++guard) {
            if (msg.message == platform::WM_QUIT) return;
            if (!ZRPaintManager::TranslateMessage(msg)) platform::DispatchMessage(msg);
        }
    }
    // Paints what is invalid and gives the window's surface pixel.
    static std::uint32_t PixelAt(HWindow w, int x, int y) {
        Pump();
        const platform::Bitmap* s = platform::GetWindowSurface(w);
        return s ? s->GetPixel(x, y) : 0;
    }
    static void MoveTo(int x, int y) {
        platform::offscreen::MovePointer({kLeft + x, kTop + y});
        Pump();
    }
    static void Click(int x, int y) {
        MoveTo(x, y);
        platform::offscreen::PressButton(platform::offscreen::Button::Left);
        Pump();
        platform::offscreen::ReleaseButton(platform::offscreen::Button::Left);
        Pump();
    }
    static void Type(std::u32string_view text) {
        platform::offscreen::CommitText(text);
        Pump();
    }
    // A key pressed while a modifier (VK_LCONTROL, VK_LSHIFT) is held.
    static void Chord(int modifier, int vk) {
        platform::offscreen::PressKey(modifier);
        Pump();
        Key(vk);
        platform::offscreen::ReleaseKey(modifier);
        Pump();
    }
    static void Key(int vk) {
        platform::offscreen::PressKey(vk);
        Pump();
        platform::offscreen::ReleaseKey(vk);
        Pump();
    }
};

}  // namespace Korvane::ui3test
