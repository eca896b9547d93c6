#include "platform/gui/CloseRequests.h"

#include <X11/Xlibint.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <map>
#include <mutex>

namespace Korvane::platform::detail {

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

struct Listener {
    HWindow window = nullptr;
    int taken = 0;  // requests taken whose delete events are still to come
};

struct Watch {
    // The hook runs inside Xlib, wherever the connection is read; the
    // listeners are kept under a lock of their own, and nothing calls Xlib
    // while holding it.
    std::mutex mutex;
    std::map<unsigned long, Listener> listeners;
    Display* display = nullptr;
    WireToEvent previous = nullptr;
    Atom protocols = None;
    Atom deleteWindow = None;
    guint source = 0;
};

Watch& State() {
    static Watch watch;
    return watch;
}

Bool ReadEvent(Display* display, XEvent* event, xEvent* wire) {
    Watch& s = State();
    const Bool kept = s.previous ? s.previous(display, event, wire) : False;
    if (!kept || display != s.display || event->type != ClientMessage ||
        event->xclient.message_type != s.protocols || event->xclient.format != 32 ||
        static_cast<Atom>(event->xclient.data.l[0]) != s.deleteWindow) {
        return kept;
    }
    RawInput input;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.listeners.find(event->xclient.window);
        if (it == s.listeners.end()) return kept;
        ++it->second.taken;
        input.window = it->second.window;
    }
    input.kind = RawInput::Close;
    QueueInput(input);
    return kept;
}

// The connection has data: Xlib reads it, and the hook sees every event in
// it, whether or not GDK delivers events now. The events stay queued in Xlib
// for GDK.
gboolean OnConnectionReadable(gint, GIOCondition, gpointer) {
    Watch& s = State();
    if (s.display) XPending(s.display);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void WatchCloseRequests() {
    Watch& s = State();
    if (s.display) return;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) return;
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    // GDK holds both atoms already: no round trip to the server at start.
    s.protocols = gdk_x11_get_xatom_by_name_for_display(gdkDisplay, "WM_PROTOCOLS");
    s.deleteWindow = gdk_x11_get_xatom_by_name_for_display(gdkDisplay, "WM_DELETE_WINDOW");
    // XESetWireToEvent returns the converter it replaces; the hook calls it
    // first, so every event is made as before.
    s.previous = XESetWireToEvent(display, ClientMessage, ReadEvent);
    s.display = display;
    s.source = g_unix_fd_add(ConnectionNumber(display), G_IO_IN, OnConnectionReadable, nullptr);
}

void StopWatchingCloseRequests() {
    Watch& s = State();
    if (!s.display) return;
    if (s.source) g_source_remove(s.source);
    s.source = 0;
    XESetWireToEvent(s.display, ClientMessage, s.previous);
    s.previous = nullptr;
    s.display = nullptr;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listeners.clear();
}

void ListenForClose(GtkWidget* toplevel, HWindow window) {
    Watch& s = State();
    GdkWindow* native = gtk_widget_get_window(toplevel);
    if (!s.display || !native || !GDK_IS_X11_WINDOW(native)) return;
    const unsigned long xid = GDK_WINDOW_XID(native);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listeners[xid] = Listener{window, 0};
}

void ForgetCloseRequests(HWindow window) {
    Watch& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.listeners, [&](const auto& entry) { return entry.second.window == window; });
}

bool CloseAlreadyTaken(HWindow window) {
    Watch& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& [xid, listener] : s.listeners) {
        if (listener.window != window || listener.taken == 0) continue;
        --listener.taken;
        return true;
    }
    return false;
}

}  // namespace Korvane::platform::detail
