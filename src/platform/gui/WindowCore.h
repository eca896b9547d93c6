// Private state of the window system shared by the core and its backends.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/Window.h"

namespace Korvane::platform::detail {

struct ClassRec {
    WindowClassInfo info;
};

enum class ShowState { Normal, Minimized, Maximized };

struct WindowRec {
    HWindow handle = nullptr;
    std::shared_ptr<ClassRec> cls;
    WindowProc proc = nullptr;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    HWindow parent = nullptr;  // WS_CHILD windows
    HWindow owner = nullptr;   // top-level windows
    std::vector<HWindow> children;
    Rect rect;        // screen (top-level) or parent client coordinates (child)
    Rect normalRect;  // restored rectangle
    ShowState state = ShowState::Normal;
    bool visible = false;
    bool shownOnce = false;
    bool destroying = false;
    std::wstring title;
    std::intptr_t userData = 0;
    std::map<std::wstring, void*> props;
    Region update;
    bool updateErase = false;
    Region painting;  // the update region a paint under way took (BeginPaint to EndPaint)
    std::unique_ptr<Bitmap> surface;
    std::unique_ptr<DeviceContext> paintDc;
    std::optional<Region> shape;
    bool layeredShown = false;
    std::uint8_t opacity = 255;  // constant alpha of a layered window (LWA_ALPHA)
    HIcon bigIcon = nullptr;
    HIcon smallIcon = nullptr;
    HWindow lastFocus = nullptr;  // top-level: focus when the program lost the keyboard
    // Mouse tracking.
    bool trackLeave = false;
    bool trackNcLeave = false;
    bool trackHover = false;
    std::uint32_t hoverTime = 400;
    std::uint32_t hoverDeadline = 0;
    Point hoverOrigin;
    void* native = nullptr;        // backend data
    void* nativeWidget = nullptr;  // hosted toolkit widget (child windows)
};

// Raw input handed over by a backend; translated into messages by the core
// when GetMessage takes it.
struct RawInput {
    enum Kind {
        Motion,
        ButtonDown,
        ButtonUp,
        Wheel,
        PointerGone,
        KeyDown,
        KeyUp,
        Char,
        Close,
        FocusIn,
        FocusOut,
        FocusWidget,
        Iconified,
        Deiconified  // the window manager minimised or restored a top-level window
    };
    Kind kind = Motion;
    Point screen;
    int button = 0;  // 0 left, 1 right, 2 middle
    int delta = 0;
    int vk = 0;
    char32_t ch = 0;
    HWindow window =
        nullptr;  // Close, FocusIn, FocusOut: the top-level window; FocusWidget: the child
    // KeyDown/KeyUp for a hosted widget: the toolkit event kept by the backend
    // (1..15; 0: none); it reaches the widget when the key message is
    // dispatched to the child window's default processing.
    std::uint32_t nativeKey = 0;
    HWindow keyTarget = nullptr;  // KeyDown/KeyUp with nativeKey: the child window
    // FocusIn: the modifier keys held down as the focus arrives (the presses
    // themselves went to another program).
    enum Modifier : std::uint32_t { ModShift = 1, ModControl = 2, ModAlt = 4 };
    std::uint32_t modifiers = 0;
};

// What a backend does for the core.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Blocks until Wake(), native input, or timeoutMs (-1: no limit) passes.
    virtual void Wait(int timeoutMs) = 0;
    // Processes native events without blocking.
    virtual void Poll() = 0;
    virtual void Wake() = 0;  // any thread
    virtual std::uint32_t Now() = 0;
    virtual bool VirtualClock() const { return false; }
    // When waiting with a deadline, a virtual clock may jump to it instead.
    virtual bool JumpTo(std::uint32_t /*deadline*/) { return false; }

    virtual void Created(WindowRec&) {}
    virtual void Destroyed(WindowRec&) {}
    virtual void Shown(WindowRec&, bool /*show*/, bool /*activate*/) {}
    virtual void Placed(WindowRec&) {}  // position or size changed by the program
    virtual void ShapeChanged(WindowRec&) {}
    // The window's surface changed within `dirty` (client coordinates).
    virtual void SurfaceChanged(WindowRec&, const Region& /*dirty*/) {}
    virtual void TitleChanged(WindowRec&) {}
    virtual void IconChanged(WindowRec&) {}
    virtual void StateChanged(WindowRec&) {}  // maximised or restored
    // Asks the window manager to minimise a top-level window. The window is
    // minimised only when the backend reports it (NotifyIconic): a window
    // manager that does not iconify, or none, leaves it as it is.
    virtual void Iconify(WindowRec&) {}
    virtual void OpacityChanged(WindowRec&) {}
    virtual void CursorChanged(HCursor) {}
    virtual void Activate(WindowRec&) {}
    virtual void Raise(WindowRec&) {}
    // The mouse capture moved to `capture` (null: released).
    virtual void CaptureChanged(HWindow /*capture*/) {}
    // The keyboard focus moved to `focus` (null: none) inside the program.
    virtual void FocusChanged(HWindow /*focus*/) {}
    virtual bool AttachWidget(WindowRec&, void* /*widget*/) { return false; }
    // Hands a kept key event (see RawInput::nativeKey) to the child's widget.
    virtual void ForwardKey(WindowRec&, std::uint32_t /*nativeKey*/) {}
    // Lets a kept key event go unused: its key message was never made (the
    // window takes no input, or is gone). `window` is the RawInput's
    // keyTarget.
    virtual void DropKey(HWindow /*window*/, std::uint32_t /*nativeKey*/) {}
    // The key message of a kept key event was taken out of the queue for
    // `window`: from now on only its own dispatch can hand the event on.
    // Every message of the window taken before it is done with, whether it
    // was handed on or not (the loop or the window kept it).
    virtual void KeyMessageTaken(HWindow /*window*/, std::uint32_t /*nativeKey*/) {}
    // Caption drag and border resize; false lets the core emulate it.
    virtual bool BeginMoveResize(WindowRec&, int /*hit*/, Point /*screen*/) { return false; }
    virtual Rect WorkArea() = 0;
    // Work area of the monitor at (or nearest to) a screen point.
    virtual Rect WorkAreaAt(Point) { return WorkArea(); }
    virtual Rect Screen() = 0;
};

// Core entry points for backends (UI thread unless noted).
WindowRec* Find(HWindow window);
void QueueInput(const RawInput& input);  // any thread
// Queues WM_NULL for no window: a loop waiting in GetMessage for a state that
// a toolkit signal changed takes it and looks at that state again.
// Dispatching it does nothing. Any thread.
void PostWake();
// The window moved or was resized by the window manager (screen rect).
void NotifyPlaced(HWindow window, const Rect& screenRect);
// The display says a top-level window was iconified or unmapped by someone
// else (iconic), or shown again (not iconic).
void NotifyIconic(HWindow window, bool iconic);
Backend* CurrentBackend();
std::uint32_t Now();
HCursor CurrentCursor();

}  // namespace Korvane::platform::detail
