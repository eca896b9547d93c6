#include "platform/gui/HostedInput.h"

#include <algorithm>
#include <vector>

#include "platform/gui/WindowCore.h"

namespace Korvane::platform::detail {

namespace {

constexpr const char* kStateKey = "tomel-hosted-input";

// A place outside any widget (drag events carry short screen points).
constexpr double kFarOutside = -30000;

// What the guard keeps of a hosted widget's pointer.
struct PointerState {
    guint buttons = 0;                       // the buttons it took a press of and no release yet
    std::vector<GdkEventSequence*> touches;  // the touches it took the begin of, not yet ended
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
    if (e->type == GDK_TOUCH_BEGIN) s.touches.push_back(e->touch.sequence);
    if (e->type == GDK_TOUCH_END || e->type == GDK_TOUCH_CANCEL) {
        std::erase(s.touches, e->touch.sequence);
    }
}

// Whether the end of a touch, for a widget whose window takes no input,
// still goes on: the end or cancel of a touch whose begin the widget took,
// moved far outside it like a button's release. Its updates, and every
// event of a touch begun meanwhile, stay away.
bool TouchEndPassed(PointerState& s, GdkEvent* e) {
    if (e->type != GDK_TOUCH_END && e->type != GDK_TOUCH_CANCEL) return false;
    const auto it = std::find(s.touches.begin(), s.touches.end(), e->touch.sequence);
    if (it == s.touches.end()) return false;
    s.touches.erase(it);
    e->touch.x = kFarOutside;
    e->touch.y = kFarOutside;
    e->touch.x_root = kFarOutside;
    e->touch.y_root = kFarOutside;
    return true;
}

// Whether the event, for a widget whose window takes no input, still goes
// on: only the release of a button it took before, moved far outside the
// widget, so that what the press began (a drag, a selection) ends without a
// click on what was pressed; and likewise the end of a touch it took.
bool PassedWhileRefused(PointerState& s, GdkEvent* e) {
    if (TouchEndPassed(s, e)) return true;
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

// The hosted widget in `widget` (a top-level window or a container in it)
// under the point (x, y) of the top-level `top`, or null.
GtkWidget* HostedAreaAt(GtkWidget* widget, GtkWidget* top, int x, int y) {
    if (!gtk_widget_is_drawable(widget)) return nullptr;
    if (g_object_get_data(G_OBJECT(widget), kHostKey)) {
        int wx = 0, wy = 0;
        if (!gtk_widget_translate_coordinates(top, widget, x, y, &wx, &wy)) return nullptr;
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        return wx >= 0 && wy >= 0 && wx < a.width && wy < a.height ? widget : nullptr;
    }
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    // The last child lies on top.
    for (GList* c = g_list_last(children); c && !found; c = c->prev) {
        found = HostedAreaAt(GTK_WIDGET(c->data), top, x, y);
    }
    g_list_free(children);
    return found;
}

// Whether a drag's motion or drop at its point goes to a hosted widget whose
// window, or a window it lies in, takes no input.
bool DropRefused(GdkEvent* e) {
    GtkWidget* widget = gtk_get_event_widget(e);
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr;
    if (!window) return false;
    int left = 0, up = 0;
    gdk_window_get_origin(window, &left, &up);
    GtkWidget* area = HostedAreaAt(top, top, e->dnd.x_root - left, e->dnd.y_root - up);
    return area && !TakesInput(HostOf(area));
}

// A drag over a hosted widget that takes no input finds no target there:
// moved far outside, the toolkit tells the widget the drag has left (if it
// was over it) and answers the source that nothing is taken; a drop is
// answered as failed, so that the source ends its drag at once.
void HandleDrag(GdkEvent* e) {
    const bool refused =
        (e->type == GDK_DRAG_MOTION || e->type == GDK_DROP_START) && DropRefused(e);
    if (refused) {
        e->dnd.x_root = static_cast<gshort>(kFarOutside);
        e->dnd.y_root = static_cast<gshort>(kFarOutside);
    }
    gtk_main_do_event(e);
    if (refused && e->type == GDK_DROP_START) gdk_drop_finish(e->dnd.context, FALSE, e->dnd.time);
}

void OnEvent(GdkEvent* e, gpointer) {
    if (e->type == GDK_DRAG_MOTION || e->type == GDK_DROP_START) {
        HandleDrag(e);
        return;
    }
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
