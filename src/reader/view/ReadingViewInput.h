// The reading view's keys, zoom and automatic scrolling. The browser's host
// window gets the keys and the pointer input of the page as window messages;
// the input puts the view's procedure in front of the host's to add the
// reader's keys (arrows, Enter, F5, Ctrl+0 and Ctrl+wheel, Esc and F11 for the
// owning window, clicks and double clicks) and passes every message on. It
// holds the page's zoom step and whether the page scrolls by itself. UI
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/Window.h"

namespace Korvane {

class ZRTomelReaderWeb;
class ZRWindowWnd;

// The page zoom steps: 0 is 100 %, each step of 10 adds ten per cent.
inline constexpr int kMinZoom = -80, kMaxZoom = 1000;

// The zoom factor of a zoom step as the pages receive it: step / 100 + 1
// with six decimals and always a '.'.
std::wstring FormatPageZoom(int zoom);

class ReadingViewInput {
public:
    explicit ReadingViewInput(ZRTomelReaderWeb& view);
    ~ReadingViewInput();
    ReadingViewInput(const ReadingViewInput&) = delete;
    ReadingViewInput& operator=(const ReadingViewInput&) = delete;

    // Puts the view's BrowserWindowProc in front of the window's own and
    // lets the window name the view (its property "hWndObject"); false
    // without a window.
    bool Subclass(platform::HWindow window);
    // Gives the window its own procedure back.
    void Unsubclass();
    bool IsSubclassed() const;
    // The view of a subclassed window; null for any other window.
    static ZRTomelReaderWeb* ViewOf(platform::HWindow window);

    // What the window's procedure does with a message: the reader's own
    // handling, then the saved procedure's. The view (and this input) may
    // be gone when it returns: a key can close the reader.
    platform::LResult Handle(platform::HWindow window, std::uint32_t message,
                             platform::WParam wParam, platform::LParam lParam);

    // The window to which Esc and F11 are handed; none when null.
    void SetOwnerWindow(ZRWindowWnd* window);

    // The zoom step, taken within kMinZoom..kMaxZoom.
    int Zoom() const;
    void SetZoom(int zoom);
    // Sets the page's zoom to the step, stores it when the page took it, and
    // tells the view's owner.
    void ApplyZoom();

    bool AutoScroll() const;
    void SetAutoScroll(bool on);

private:
    void OnMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);

    ZRTomelReaderWeb& view_;
    ZRWindowWnd* ownerWindow_ = nullptr;
    platform::HWindow subclassed_ = nullptr;
    platform::WindowProc savedWndProc_ = nullptr;
    int zoom_ = 0;
    bool autoScroll_ = false;
    // Cut when the input goes: a zoom the page answers late is not stored.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Korvane
