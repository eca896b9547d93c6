#include "platform/gui/GuiTestSupport.h"

#include <algorithm>

#include "support/LsanSuppressions.h"
namespace gui_test {

std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

Responder& Respond() {
    static Responder r;
    return r;
}

LResult RecordingProc(HWindow window, std::uint32_t message, WParam wParam, LParam lParam) {
    Log().push_back({window, message, wParam, lParam});
    if (Respond()) {
        if (auto r = Respond()(window, message, wParam, lParam)) return *r;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void RegisterRecordingClass(const std::wstring& name, std::uint32_t classStyle) {
    WindowClassInfo info;
    info.name = name;
    info.style = classStyle;
    info.proc = RecordingProc;
    RegisterWindowClass(info);
}

std::vector<Received> Only(std::initializer_list<std::uint32_t> messages) {
    std::vector<Received> out;
    for (const auto& r : Log()) {
        if (std::find(messages.begin(), messages.end(), r.message) != messages.end()) {
            out.push_back(r);
        }
    }
    return out;
}

std::vector<std::uint32_t> Numbers(const std::vector<Received>& items) {
    std::vector<std::uint32_t> out;
    for (const auto& r : items) out.push_back(r.message);
    return out;
}

void OffscreenTest::SetUp() {
    ASSERT_TRUE(InitWindowSystem(WindowBackend::Offscreen));
    Log().clear();
    Respond() = nullptr;
}

void OffscreenTest::TearDown() {
    Respond() = nullptr;
    ShutdownWindowSystem();
    Log().clear();
}

HWindow OffscreenTest::MakeWindow(int x, int y, int w, int h, std::uint32_t classStyle,
                                  std::uint32_t exStyle) {
    std::wstring name = L"Rec" + std::to_wstring(classStyle);
    RegisterRecordingClass(name, classStyle);
    HWindow hw =
        CreateWindowEx(exStyle, name, L"t", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr);
    offscreen::PumpMessages();
    return hw;
}

}  // namespace gui_test
