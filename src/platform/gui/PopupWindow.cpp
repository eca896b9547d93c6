// Pointer and keyboard grabs of pop-up windows on the GTK backend.
#include "platform/gui/PopupWindow.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "platform/gui/NativeHost.h"
#include "platform/gui/Window.h"

namespace Korvane::platform {

namespace {

struct GrabEntry {
    HWindow window = nullptr;
    GtkWidget* widget = nullptr;  // the pop-up's toolkit window (GTK backend)
    gulong eventHandler = 0;
    gulong unmapHandler = 0;
};

// Bottom to top; the last one holds the grab.
std::vector<GrabEntry>& Stack() {
    static std::vector<GrabEntry> stack;
    return stack;
}

GtkWidget* ToplevelOf(HWindow popup) {
    auto* fixed = static_cast<GtkWidget*>(GetNativeContainer(popup));
    if (!fixed) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(fixed);
    return GTK_IS_WINDOW(top) ? top : nullptr;
}

GdkSeat* SeatOf(GtkWidget* widget) {
    GdkWindow* gw = gtk_widget_get_window(widget);
    return gw ? gdk_display_get_default_seat(gdk_window_get_display(gw)) : nullptr;
}

bool NativeGrab(GtkWidget* widget) {
    GdkWindow* gw = gtk_widget_get_window(widget);
    GdkSeat* seat = SeatOf(widget);
    if (!gw || !seat || !gdk_window_is_viewable(gw)) return false;
    GdkGrabStatus status = GDK_GRAB_NOT_VIEWABLE;
    // The map request of a pop-up shown a moment ago may still be on its
    // way; try for a short while.
    for (int attempt = 0; attempt < 20; ++attempt) {
        status = gdk_seat_grab(seat, gw,
                               static_cast<GdkSeatCapabilities>(GDK_SEAT_CAPABILITY_ALL_POINTING |
                                                                GDK_SEAT_CAPABILITY_KEYBOARD),
                               TRUE, nullptr, nullptr, nullptr, nullptr);
        if (status == GDK_GRAB_SUCCESS) return true;
        g_usleep(10000);
        gdk_display_sync(gdk_window_get_display(gw));
    }
    return false;
}

void NativeUngrab(GtkWidget* widget) {
    if (GdkSeat* seat = SeatOf(widget)) gdk_seat_ungrab(seat);
}

void Forget(GrabEntry& e) {
    if (e.widget) {
        for (gulong id : {e.eventHandler, e.unmapHandler}) {
            if (id && g_signal_handler_is_connected(e.widget, id)) {
                g_signal_handler_disconnect(e.widget, id);
            }
        }
        g_object_unref(e.widget);
    }
    e = GrabEntry{};
}

// While the grab lasts, presses anywhere reach the grabbing pop-up's
// toolkit window. A press over one of the program's windows goes on as usual
// (the window system routes it by its screen point); a press anywhere else is
// outside the program: the pop-up loses the keyboard focus as to another
// program, and the press goes no further.
gboolean OnGrabEvent(GtkWidget*, GdkEvent* event, gpointer data) {
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_2BUTTON_PRESS &&
        event->type != GDK_3BUTTON_PRESS) {
        return FALSE;
    }
    auto* popup = static_cast<HWindow>(data);
    if (GetPopupGrab() != popup) return FALSE;
    const Point screen{static_cast<int>(event->button.x_root),
                       static_cast<int>(event->button.y_root)};
    if (WindowFromPoint(screen)) return FALSE;
    RunOnUiThread([popup] {
        if (!IsWindow(popup)) return;
        if (GetFocus() == popup || IsChild(popup, GetFocus())) SetFocus(nullptr);
    });
    return TRUE;
}

void OnUnmap(GtkWidget*, gpointer data) {
    ReleasePopupInput(static_cast<HWindow>(data));
}

}  // namespace

bool GrabPopupInput(HWindow popup) {
    if (!IsWindow(popup) || !IsWindowVisible(popup)) return false;
    auto& stack = Stack();
    for (auto it = stack.begin(); it != stack.end();) {
        if (it->window == popup || !IsWindow(it->window)) {
            Forget(*it);
            it = stack.erase(it);
        } else {
            ++it;
        }
    }
    GrabEntry e;
    e.window = popup;
    if (GetWindowBackend() == WindowBackend::Gtk) {
        GtkWidget* top = ToplevelOf(popup);
        if (!top) return false;
        if (!NativeGrab(top)) return false;
        e.widget = GTK_WIDGET(g_object_ref(top));
        e.eventHandler = g_signal_connect(top, "event", G_CALLBACK(OnGrabEvent), popup);
        e.unmapHandler = g_signal_connect(top, "unmap", G_CALLBACK(OnUnmap), popup);
    }
    stack.push_back(e);
    return true;
}

void ReleasePopupInput(HWindow popup) {
    auto& stack = Stack();
    auto it = std::find_if(stack.begin(), stack.end(),
                           [&](const GrabEntry& e) { return e.window == popup; });
    if (it == stack.end()) return;
    const bool wasTop = it + 1 == stack.end();
    GtkWidget* widget = it->widget ? GTK_WIDGET(g_object_ref(it->widget)) : nullptr;
    Forget(*it);
    stack.erase(it);
    if (!wasTop) {
        if (widget) g_object_unref(widget);
        return;
    }
    if (widget) {
        NativeUngrab(widget);
        g_object_unref(widget);
    }
    // The grab goes back to the nearest pop-up below that is still shown.
    while (!stack.empty()) {
        GrabEntry& below = stack.back();
        if (IsWindow(below.window) && IsWindowVisible(below.window) &&
            (!below.widget || NativeGrab(below.widget))) {
            break;
        }
        Forget(below);
        stack.pop_back();
    }
}

HWindow GetPopupGrab() {
    auto& stack = Stack();
    while (!stack.empty() && !IsWindow(stack.back().window)) {
        Forget(stack.back());
        stack.pop_back();
    }
    return stack.empty() ? nullptr : stack.back().window;
}

}  // namespace Korvane::platform
