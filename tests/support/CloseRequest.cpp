#include "support/CloseRequest.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace Korvane::testsupport {

bool RequestClose(const std::string& window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    // A round trip before the connection goes: the server drops the requests
    // of a client that left before it read them, and a close sent by a
    // sender that only flushed and exited can be lost.
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

}  // namespace Korvane::testsupport
