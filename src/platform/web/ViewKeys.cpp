#include "platform/web/ViewKeys.h"

#include <utility>

namespace Korvane::platform {

namespace {

constexpr const char* kLeavingKey = "tomel-focus-leaving";

using Leaving = std::function<void(bool forward)>;

void FreeLeaving(gpointer data) {
    delete static_cast<Leaving*>(data);
}

// The engine moves the toolkit's focus on from the view through the
// top-level window's focus handling: taken over while the view has the
// focus, and only for Tab's two directions.
gboolean OnToplevelFocus(GtkWidget* top, GtkDirectionType direction, gpointer view) {
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    if (!GTK_IS_WINDOW(top) || gtk_window_get_focus(GTK_WINDOW(top)) != view) return FALSE;
    auto* leaves = static_cast<Leaving*>(g_object_get_data(G_OBJECT(view), kLeavingKey));
    if (leaves && *leaves) {
        // A copy: the handler may let go of the view.
        const Leaving call = *leaves;
        call(direction == GTK_DIR_TAB_FORWARD);
    }
    return TRUE;
}

void SendKey(GtkWidget* view, GdkEventType type, bool forward) {
    GdkWindow* window = gtk_widget_get_window(view);
    if (!window) return;
    GdkDisplay* display = gtk_widget_get_display(view);
    GdkEvent* e = gdk_event_new(type);
    e->key.window = GDK_WINDOW(g_object_ref(window));
    e->key.send_event = TRUE;
    e->key.time = GDK_CURRENT_TIME;
    e->key.state = forward ? 0 : GDK_SHIFT_MASK;
    e->key.keyval = forward ? GDK_KEY_Tab : GDK_KEY_ISO_Left_Tab;
    e->key.string = g_strdup("");
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Tab, &keys,
                                          &count) &&
        count > 0) {
        e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        e->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        if (GdkDevice* keyboard = gdk_seat_get_keyboard(seat)) gdk_event_set_device(e, keyboard);
    }
    gtk_widget_event(view, e);
    gdk_event_free(e);
}

}  // namespace

bool IsUserActivationKey(const GdkEventKey& e) {
    return e.type == GDK_KEY_PRESS && !e.send_event && !e.is_modifier && e.keyval != GDK_KEY_Escape;
}

void PressTab(GtkWidget* view, bool forward) {
    SendKey(view, GDK_KEY_PRESS, forward);
    SendKey(view, GDK_KEY_RELEASE, forward);
}

void WatchFocusLeaves(GtkWidget* view, std::function<void(bool forward)> leaves) {
    GtkWidget* top = gtk_widget_get_toplevel(view);
    if (!top || top == view || !GTK_IS_WINDOW(top)) return;
    const bool watched = g_object_get_data(G_OBJECT(view), kLeavingKey) != nullptr;
    g_object_set_data_full(G_OBJECT(view), kLeavingKey, new Leaving(std::move(leaves)),
                           FreeLeaving);
    // Ends when the view goes.
    if (!watched) g_signal_connect_object(top, "focus", G_CALLBACK(OnToplevelFocus), view, {});
}

}  // namespace Korvane::platform
