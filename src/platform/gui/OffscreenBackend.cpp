// The backend without a display: windows exist only in the core; input is
// injected by tests; the clock is virtual.
#include <atomic>
#include <condition_variable>

#include "platform/gui/OffscreenInput.h"
#include "platform/gui/WindowCore.h"

namespace Korvane::platform {
namespace detail {

namespace {

class OffscreenBackend : public Backend {
public:
    bool Start() override {
        now_ = 1000;
        autoAdvance_ = true;
        iconifies_ = true;
        return true;
    }
    void Stop() override {}
    void Wait(int timeoutMs) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (timeoutMs < 0) {
            cv_.wait(lock, [&] { return woken_; });
        } else {
            cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return woken_; });
        }
        woken_ = false;
    }
    void Poll() override {}
    void Wake() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            woken_ = true;
        }
        cv_.notify_all();
    }
    std::uint32_t Now() override { return now_.load(); }
    bool VirtualClock() const override { return true; }
    bool JumpTo(std::uint32_t deadline) override {
        if (!autoAdvance_) return false;
        if (static_cast<std::int32_t>(deadline - now_.load()) > 0) now_ = deadline;
        return true;
    }
    // The window manager answers at once, as the display would a moment later.
    void Iconify(WindowRec& w) override {
        if (iconifies_) NotifyIconic(w.handle, true);
    }
    Rect WorkArea() override { return {0, 0, 1920, 1040}; }
    Rect Screen() override { return {0, 0, 1920, 1080}; }

    void Advance(std::uint32_t ms) { now_ += ms; }
    void SetAutoAdvance(bool on) { autoAdvance_ = on; }
    void SetIconifies(bool on) { iconifies_ = on; }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    std::atomic<std::uint32_t> now_{1000};
    std::atomic<bool> autoAdvance_{true};
    bool iconifies_ = true;  // UI thread
};

OffscreenBackend* Offscreen() {
    if (GetWindowBackend() != WindowBackend::Offscreen) return nullptr;
    return static_cast<OffscreenBackend*>(CurrentBackend());
}

Point g_pointer{-1, -1};

}  // namespace

std::unique_ptr<Backend> MakeOffscreenBackend() {
    return std::make_unique<OffscreenBackend>();
}

}  // namespace detail

namespace offscreen {

using detail::RawInput;

namespace {
void Send(RawInput in) {
    in.screen = detail::g_pointer;
    detail::QueueInput(in);
}
int ButtonIndex(Button b) {
    return b == Button::Left ? 0 : b == Button::Right ? 1 : 2;
}
}  // namespace

void MovePointer(Point screen) {
    detail::g_pointer = screen;
    RawInput in;
    in.kind = RawInput::Motion;
    Send(in);
}

void PressButton(Button button) {
    RawInput in;
    in.kind = RawInput::ButtonDown;
    in.button = ButtonIndex(button);
    Send(in);
}

void ReleaseButton(Button button) {
    RawInput in;
    in.kind = RawInput::ButtonUp;
    in.button = ButtonIndex(button);
    Send(in);
}

void TurnWheel(int delta) {
    RawInput in;
    in.kind = RawInput::Wheel;
    in.delta = delta;
    Send(in);
}

void PressKey(int virtualKey) {
    RawInput in;
    in.kind = RawInput::KeyDown;
    in.vk = virtualKey;
    Send(in);
}

void ReleaseKey(int virtualKey) {
    RawInput in;
    in.kind = RawInput::KeyUp;
    in.vk = virtualKey;
    Send(in);
}

void CommitText(std::u32string_view text) {
    for (char32_t c : text) {
        RawInput in;
        in.kind = RawInput::Char;
        in.ch = c;
        Send(in);
    }
}

void RequestClose(HWindow window) {
    RawInput in;
    in.kind = RawInput::Close;
    in.window = window;
    Send(in);
}

void FocusOtherProgram(HWindow activeWindow) {
    RawInput in;
    in.kind = RawInput::FocusOut;
    in.window = activeWindow;
    Send(in);
}

void FocusWindow(HWindow window, std::uint32_t heldModifiers) {
    RawInput in;
    in.kind = RawInput::FocusIn;
    in.window = window;
    in.modifiers = heldModifiers;
    Send(in);
}

void AdvanceTime(std::uint32_t ms) {
    if (auto* b = detail::Offscreen()) b->Advance(ms);
}

void SetAutoAdvance(bool on) {
    if (auto* b = detail::Offscreen()) b->SetAutoAdvance(on);
}

void SetWindowManagerIconifies(bool on) {
    if (auto* b = detail::Offscreen()) b->SetIconifies(on);
}

int PumpMessages() {
    int n = 0;
    Msg msg;
    while (PeekMessage(&msg, true)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchMessage(msg);
        ++n;
    }
    return n;
}

}  // namespace offscreen
}  // namespace Korvane::platform
