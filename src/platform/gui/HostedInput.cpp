#include "platform/gui/HostedInput.h"

#include "platform/gui/WindowCore.h"

namespace Korvane::platform::detail {

namespace {

constexpr const char* kStateKey = "tomel-hosted-input";

// A place outside any widget.
constexpr double kFarOutside = -100000;

// What the guard keeps of a hosted widget's pointer.
struct PointerState {
    guint buttons = 0;  // the buttons it took a press of and no release yet
    // The shape the widget gave the pointer, put back once its window takes
    // input again; `shaped` the toolkit window it is of.
    GdkWindow* shaped = nullptr;
    GdkCursor* cursor = nullptr;
};

void FreeState(gpointer data) {
    auto* s = static_cast<PointerState*>(data);
    if (s->shaped) g_object_unref(s->shaped);
    if (s->cursor) g_object_unref(s->cursor);
    delete s;
}

PointerState& StateOf(GtkWidget* area) {
    auto* s = static_cast<PointerState*>(g_object_get_data(G_OBJECT(area), kStateKey));
    if (!s) {
        s = new PointerState();
        g_object_set_data_full(G_OBJECT(area), kStateKey, s, FreeState);
    }
    return *s;
}

// The widget (of `widget` and its ancestors) that a child window hosts.
GtkWidget* HostedArea(GtkWidget* widget) {
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        if (g_object_get_data(G_OBJECT(w), kHostKey)) return w;
    }
    return nullptr;
}

// Whether `window` and the windows it lies in are enabled.
bool TakesInput(HWindow window) {
    for (WindowRec* w = Find(window); w; w = Find(w->parent)) {
        if (w->style & WS_DISABLED) return false;
    }
    return true;
}

bool IsPointerInput(GdkEventType type) {
    switch (type) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_SCROLL:
        case GDK_ENTER_NOTIFY:
        case GDK_LEAVE_NOTIFY:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
        case GDK_PROXIMITY_IN:
        case GDK_PROXIMITY_OUT:
            return true;
        default:
            return false;
    }
}

// The widget's window takes input: the event goes on, and the guard notes
// what a later refusal needs.
void Taken(PointerState& s, GdkEvent* e) {
    if (s.shaped) {
        gdk_window_set_cursor(s.shaped, s.cursor);
        g_object_unref(s.shaped);
        if (s.cursor) g_object_unref(s.cursor);
        s.shaped = nullptr;
        s.cursor = nullptr;
    }
    if (e->type == GDK_BUTTON_PRESS && e->button.button < 32) s.buttons |= 1U << e->button.button;
    if (e->type == GDK_BUTTON_RELEASE && e->button.button < 32) {
        s.buttons &= ~(1U << e->button.button);
    }
}

// Whether the event, for a widget whose window takes no input, still goes
// on: only the release of a button it took before, moved far outside the
// widget, so that what the press began (a drag, a selection) ends without a
// click on what was pressed; and the end of touches.
bool PassedWhileRefused(PointerState& s, GdkEvent* e) {
    if (e->type == GDK_TOUCH_CANCEL) return true;
    if (e->type != GDK_BUTTON_RELEASE || e->button.button >= 32) return false;
    const guint bit = 1U << e->button.button;
    if (!(s.buttons & bit)) return false;
    s.buttons &= ~bit;
    e->button.x = kFarOutside;
    e->button.y = kFarOutside;
    e->button.x_root = kFarOutside;
    e->button.y_root = kFarOutside;
    return true;
}

// The page's own pointer shape (a hand over a link) would say it takes
// clicks: the arrow shows until the window takes input again.
void PlainPointer(PointerState& s, GdkEvent* e) {
    if (s.shaped || (e->type != GDK_MOTION_NOTIFY && e->type != GDK_ENTER_NOTIFY)) return;
    GdkWindow* window = e->any.window;
    if (!window) return;
    s.shaped = GDK_WINDOW(g_object_ref(window));
    s.cursor = gdk_window_get_cursor(window);
    if (s.cursor) g_object_ref(s.cursor);
    gdk_window_set_cursor(window, nullptr);
}

void OnEvent(GdkEvent* e, gpointer) {
    if (IsPointerInput(e->type)) {
        GtkWidget* widget = gtk_get_event_widget(e);
        if (GtkWidget* area = widget ? HostedArea(widget) : nullptr) {
            PointerState& s = StateOf(area);
            if (TakesInput(HostOf(area))) {
                Taken(s, e);
            } else if (!PassedWhileRefused(s, e)) {
                PlainPointer(s, e);
                return;
            }
        }
    }
    gtk_main_do_event(e);
}

void ToToolkit(GdkEvent* e, gpointer) {
    gtk_main_do_event(e);
}

}  // namespace

HWindow HostOf(GtkWidget* widget) {
    GtkWidget* area = HostedArea(widget);
    return area ? static_cast<HWindow>(g_object_get_data(G_OBJECT(area), kHostKey)) : nullptr;
}

void GuardHostedInput() {
    gdk_event_handler_set(OnEvent, nullptr, nullptr);
}

void EndHostedInputGuard() {
    gdk_event_handler_set(ToToolkit, nullptr, nullptr);
}

}  // namespace Korvane::platform::detail
