#include "platform/web/HeldKeys.h"

#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>

namespace Korvane::platform {

namespace {

// Whether server time `a` is later than `b` (the 32-bit millisecond clock
// wraps).
bool After(guint32 a, guint32 b) {
    return static_cast<gint32>(a - b) > 0;
}

// A press in which a key went down.
struct WentDown {
    unsigned code;
    guint32 time;
};

// What the process has seen of the server's keys.
struct Watch {
    GdkDisplay* display = nullptr;
    Display* x = nullptr;
    int inputOpcode = -1;  // the X Input extension's, for its events
    // Keys down as last seen; only the core protocol's events need it (they
    // do not tell a repeat from a key going down).
    std::array<bool, 256> down{};
    // Presses in which a key went down, not yet taken by a view, newest
    // last. A few: one that no view takes (a key pressed in another window
    // of ours) is pushed out by later ones.
    std::deque<WentDown> wentDown;
    // The newest press taken of each key, for keys taken at all.
    std::array<guint32, 256> taken{};
    std::array<bool, 256> anyTaken{};
};

constexpr std::size_t kKept = 64;

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

void SawPress(Watch& w, unsigned code, guint32 time, bool repeat) {
    if (code >= w.down.size()) return;
    w.down[code] = true;
    if (repeat) return;
    // The same press reported twice (for a device and its master) is one.
    const bool known = std::any_of(w.wentDown.begin(), w.wentDown.end(), [&](const WentDown& d) {
        return d.code == code && d.time == time;
    });
    if (known) return;
    if (w.wentDown.size() >= kKept) w.wentDown.pop_front();
    w.wentDown.push_back({code, time});
}

void SawRelease(Watch& w, unsigned code) {
    if (code < w.down.size()) w.down[code] = false;
}

// The keyboard came back to a window of ours: a key released while another
// program had it is up now. (Read from the server: its release went to that
// program.)
void ForgetReleased(Watch& w) {
    char keys[32] = {};
    XQueryKeymap(w.x, keys);
    for (std::size_t code = 0; code < w.down.size(); ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) == 0) w.down[code] = false;
    }
}

void SawInputEvent(Watch& w, const XGenericEventCookie& cookie) {
    if (cookie.extension != w.inputOpcode || !cookie.data) return;
    switch (cookie.evtype) {
        case XI_KeyPress: {
            const auto* e = static_cast<const XIDeviceEvent*>(cookie.data);
            SawPress(w, static_cast<unsigned>(e->detail), static_cast<guint32>(e->time),
                     (e->flags & XIKeyRepeat) != 0);
            break;
        }
        case XI_KeyRelease:
            SawRelease(
                w, static_cast<unsigned>(static_cast<const XIDeviceEvent*>(cookie.data)->detail));
            break;
        case XI_FocusIn:
            ForgetReleased(w);
            break;
        default:
            break;
    }
}

// Every X event of the process, before the toolkit turns it into its own.
// Events another program sent are not the server's word on the keys.
GdkFilterReturn OnXEvent(GdkXEvent* event, GdkEvent*, gpointer) {
    auto* x = static_cast<XEvent*>(event);
    Watch& w = TheWatch();
    if (x->xany.send_event) return GDK_FILTER_CONTINUE;
    switch (x->type) {
        case KeyPress: {
            // The core protocol does not mark repeats: a press of a key
            // seen down without a release between is one.
            const unsigned code = x->xkey.keycode;
            SawPress(w, code, static_cast<guint32>(x->xkey.time),
                     code < w.down.size() && w.down[code]);
            break;
        }
        case KeyRelease:
            SawRelease(w, x->xkey.keycode);
            break;
        case FocusIn:
            ForgetReleased(w);
            break;
        case GenericEvent:
            SawInputEvent(w, x->xcookie);
            break;
        default:
            break;
    }
    return GDK_FILTER_CONTINUE;
}

}  // namespace

void WatchHeldKeys(GdkDisplay* display) {
    Watch& w = TheWatch();
    if (w.display || !display || !GDK_IS_X11_DISPLAY(display)) return;
    w.display = display;
    w.x = gdk_x11_display_get_xdisplay(display);
    int event = 0;
    int error = 0;
    if (!XQueryExtension(w.x, "XInputExtension", &w.inputOpcode, &event, &error)) {
        w.inputOpcode = -1;
    }
    gdk_window_add_filter(nullptr, OnXEvent, nullptr);
}

bool TakeKeyDown(const GdkEventKey& press) {
    Watch& w = TheWatch();
    const unsigned code = press.hardware_keycode;
    if (code >= w.taken.size()) return false;
    // A copy of a press taken before, or of one older than it.
    if (w.anyTaken[code] && !After(press.time, w.taken[code])) return false;
    if (w.display) {
        const auto it = std::find_if(w.wentDown.begin(), w.wentDown.end(), [&](const WentDown& d) {
            return d.code == code && d.time == press.time;
        });
        if (it == w.wentDown.end()) return false;
        w.wentDown.erase(it);
    }
    w.taken[code] = press.time;
    w.anyTaken[code] = true;
    return true;
}

}  // namespace Korvane::platform
