#include "platform/web/ViewKeys.h"

#include <utility>

namespace Korvane::platform {

namespace {

// Longer than any repeat delay a desktop offers (X's default is 660 ms,
// desktops let it go to 2 s): a key down for this long without a repeat
// was released where the view did not see it.
constexpr guint32 kRepeatGapMs = 2500;

// Whether server time `a` is later than or the same as `b` (the 32-bit
// millisecond clock wraps).
bool NotBefore(guint32 a, guint32 b) {
    return static_cast<gint32>(a - b) >= 0;
}

// Whether two key events are the same press (a key the view handed back
// unhandled reaches it once more).
bool IsSameKeyPress(const GdkEventKey& a, const GdkEventKey& b) {
    return a.type == b.type && a.time == b.time && a.hardware_keycode == b.hardware_keycode &&
           a.keyval == b.keyval && a.state == b.state;
}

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

bool HeldKeys::Press(const GdkEventKey& press) {
    if (lastPress_.type == GDK_KEY_PRESS && IsSameKeyPress(lastPress_, press)) return false;
    lastPress_ = press;
    lastPress_.string = nullptr;  // not kept
    lastPress_.window = nullptr;
    for (Down& d : down_) {
        if (d.code != press.hardware_keycode) continue;
        const bool repeat = NotBefore(press.time, d.last) && press.time - d.last < kRepeatGapMs;
        d.last = press.time;
        if (repeat) return false;
        d.pressed = press.time;
        return true;
    }
    down_.push_back(Down{press.hardware_keycode, press.time, press.time});
    return true;
}

void HeldKeys::Release(const GdkEventKey& release) {
    if (release.send_event) return;
    std::erase_if(down_, [&](const Down& d) {
        return d.code == release.hardware_keycode && NotBefore(release.time, d.pressed);
    });
}

void PressTab(GtkWidget* view, bool forward) {
    SendKey(view, GDK_KEY_PRESS, forward);
    SendKey(view, GDK_KEY_RELEASE, forward);
}

void WatchFocusLeaving(GtkWidget* view, std::function<void(bool forward)> leaves) {
    GtkWidget* top = gtk_widget_get_toplevel(view);
    if (!top || top == view || !GTK_IS_WINDOW(top)) return;
    const bool watched = g_object_get_data(G_OBJECT(view), kLeavingKey) != nullptr;
    g_object_set_data_full(G_OBJECT(view), kLeavingKey, new Leaving(std::move(leaves)),
                           FreeLeaving);
    // Ends when the view goes.
    if (!watched) g_signal_connect_object(top, "focus", G_CALLBACK(OnToplevelFocus), view, {});
}

}  // namespace Korvane::platform
