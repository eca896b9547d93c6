// The GTK 3 backend on X11: undecorated RGBA top-level windows painted from
// the core's surfaces, child windows as drawing areas in a fixed container,
// and GDK events handed to the core as raw input.
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/core/Text.h"
#include "platform/gui/DrawInternal.h"
#include "platform/gui/FontAliases.h"
#include "platform/gui/HostedInput.h"
#include "platform/gui/NativeHost.h"
#include "platform/gui/WindowCore.h"

namespace Korvane::platform {
namespace detail {

Rect ScreenRectOf(const WindowRec& w);

namespace {

struct Native {
    HWindow handle = nullptr;
    GtkWidget* window = nullptr;  // top-level: the GtkWindow
    GtkWidget* fixed = nullptr;   // top-level: container of children and native widgets
    GtkWidget* area = nullptr;    // child window: its drawing area, or the hosted widget
    bool hosted = false;          // area is a widget attached by the program
    // Top-level: a window that the program puts over the whole monitor and
    // beyond it, on top (a Windows program's full screen), shows as the
    // monitor, full screen for the window manager, which would keep a window
    // from going above the screen. `offset` is the monitor's top left corner
    // in the window.
    bool fullScreen = false;
    Point offset{};
    // Full screen has ended and the window manager has not yet shown the
    // window where the program put it: its configure events tell of the
    // monitor or of a place it restores, not of the window's new place.
    // `settleTimer` ends the wait when the manager never shows that place.
    bool settling = false;
    guint settleTimer = 0;
    // Until then (monotonic ms), a configure event of the monitor's size is
    // the manager's full screen coming late.
    gint64 fullSizeStaleUntil = 0;
};

// How long a window manager may take to show a window that left full screen
// where the program put it.
constexpr int kSettleMs = 3000;

// The container of a top-level window's native children. A GtkFixed asks
// its window to be large enough for every child; the window manager then
// keeps the window at least that large, and a window made smaller (leaving
// full screen, a smaller placement) grew back to the size its children had
// before their new layout reached the toolkit. The program sizes its windows
// itself: this container asks for no size.
struct ChildBoard {
    GtkFixed parent;
};
struct ChildBoardClass {
    GtkFixedClass parent;
};
G_DEFINE_TYPE(ChildBoard, child_board, GTK_TYPE_FIXED)

void NoSize(GtkWidget*, gint* minimum, gint* natural) {
    *minimum = 0;
    *natural = 0;
}

void child_board_init(ChildBoard*) {}

void child_board_class_init(ChildBoardClass* board) {
    GTK_WIDGET_CLASS(board)->get_preferred_width = NoSize;
    GTK_WIDGET_CLASS(board)->get_preferred_height = NoSize;
}

// Whether the left button is down now, as the X server sees it.
bool PrimaryButtonHeld(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!window || !pointer) return true;
    GdkModifierType state{};
    gdk_window_get_device_position(window, pointer, nullptr, nullptr, &state);
    return (state & GDK_BUTTON1_MASK) != 0;
}

Native* NativeOf(WindowRec& w) {
    return static_cast<Native*>(w.native);
}

HWindow HandleOf(gpointer data) {
    return static_cast<HWindow>(data);
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

int VirtualKeyOf(guint keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) {
        return 'A' + static_cast<int>(keyval - GDK_KEY_a);
    }
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) {
        return 'A' + static_cast<int>(keyval - GDK_KEY_A);
    }
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) {
        return '0' + static_cast<int>(keyval - GDK_KEY_0);
    }
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) {
        return VK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
    }
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) {
        return VK_NUMPAD0 + static_cast<int>(keyval - GDK_KEY_KP_0);
    }
    switch (keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return VK_RETURN;
        case GDK_KEY_BackSpace:
            return VK_BACK;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return VK_TAB;
        case GDK_KEY_Escape:
            return VK_ESCAPE;
        case GDK_KEY_space:
            return VK_SPACE;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up:
            return VK_PRIOR;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down:
            return VK_NEXT;
        case GDK_KEY_End:
        case GDK_KEY_KP_End:
            return VK_END;
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home:
            return VK_HOME;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            return VK_LEFT;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            return VK_UP;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            return VK_RIGHT;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            return VK_DOWN;
        case GDK_KEY_Insert:
        case GDK_KEY_KP_Insert:
            return VK_INSERT;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete:
            return VK_DELETE;
        case GDK_KEY_Shift_L:
            return VK_LSHIFT;
        case GDK_KEY_Shift_R:
            return VK_RSHIFT;
        case GDK_KEY_Control_L:
            return VK_LCONTROL;
        case GDK_KEY_Control_R:
            return VK_RCONTROL;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Meta_L:
            return VK_LMENU;
        case GDK_KEY_Alt_R:
        case GDK_KEY_Meta_R:
        case GDK_KEY_ISO_Level3_Shift:
            return VK_RMENU;
        case GDK_KEY_Super_L:
            return VK_LWIN;
        case GDK_KEY_Super_R:
            return VK_RWIN;
        case GDK_KEY_Menu:
            return VK_APPS;
        case GDK_KEY_Caps_Lock:
            return VK_CAPITAL;
        case GDK_KEY_Num_Lock:
            return VK_NUMLOCK;
        case GDK_KEY_Scroll_Lock:
            return VK_SCROLL;
        case GDK_KEY_Pause:
            return VK_PAUSE;
        case GDK_KEY_Print:
            return VK_SNAPSHOT;
        case GDK_KEY_KP_Multiply:
            return VK_MULTIPLY;
        case GDK_KEY_KP_Add:
            return VK_ADD;
        case GDK_KEY_KP_Subtract:
            return VK_SUBTRACT;
        case GDK_KEY_KP_Decimal:
            return VK_DECIMAL;
        case GDK_KEY_KP_Divide:
            return VK_DIVIDE;
        case GDK_KEY_semicolon:
            return VK_OEM_1;
        case GDK_KEY_equal:
            return VK_OEM_PLUS;
        case GDK_KEY_comma:
            return VK_OEM_COMMA;
        case GDK_KEY_minus:
            return VK_OEM_MINUS;
        case GDK_KEY_period:
            return VK_OEM_PERIOD;
        case GDK_KEY_slash:
            return VK_OEM_2;
        case GDK_KEY_grave:
            return VK_OEM_3;
        case GDK_KEY_bracketleft:
            return VK_OEM_4;
        case GDK_KEY_backslash:
            return VK_OEM_5;
        case GDK_KEY_bracketright:
            return VK_OEM_6;
        case GDK_KEY_apostrophe:
            return VK_OEM_7;
        default:
            return 0;
    }
}

const char* CursorName(int id) {
    switch (id) {
        case IDC_IBEAM:
            return "text";
        case IDC_WAIT:
            return "wait";
        case IDC_CROSS:
            return "crosshair";
        case IDC_SIZENWSE:
            return "nwse-resize";
        case IDC_SIZENESW:
            return "nesw-resize";
        case IDC_SIZEWE:
            return "ew-resize";
        case IDC_SIZENS:
            return "ns-resize";
        case IDC_SIZEALL:
            return "move";
        case IDC_NO:
            return "not-allowed";
        case IDC_HAND:
            return "pointer";
        case IDC_APPSTARTING:
            return "progress";
        default:
            return "default";
    }
}

class GtkBackend : public Backend {
public:
    // Changes the environment (and GTK the locale): no other thread of the
    // process may run yet.
    bool Start() override {
        setenv("GDK_BACKEND", "x11", 0);
        // Before the first text is laid out and the first page's process
        // starts: the Windows face names of settings and pages.
        InstallFontAliases();
        if (!gtk_init_check(nullptr, nullptr)) return false;
        GuardHostedInput();
        im_ = gtk_im_multicontext_new();
        g_signal_connect(im_, "commit", G_CALLBACK(OnCommit), this);
        return true;
    }

    void Stop() override {
        EndHostedInputGuard();
        for (auto& k : kept_) gdk_event_free(k.event);
        kept_.clear();
        forwarded_.clear();
        if (im_) {
            g_object_unref(im_);
            im_ = nullptr;
        }
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    void Wait(int timeoutMs) override {
        guint source = 0;
        if (timeoutMs == 0) {
            g_main_context_iteration(nullptr, FALSE);
            return;
        }
        if (timeoutMs > 0) {
            source = g_timeout_add(static_cast<guint>(timeoutMs), OnTimeout, &source);
        }
        g_main_context_iteration(nullptr, TRUE);
        if (source) g_source_remove(source);
    }

    void Poll() override {
        for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    void Wake() override { g_main_context_wakeup(nullptr); }

    std::uint32_t Now() override {
        return static_cast<std::uint32_t>(g_get_monotonic_time() / 1000);
    }

    void Created(WindowRec&) override {}

    void Destroyed(WindowRec& w) override {
        Native* n = NativeOf(w);
        if (!n) return;
        EndSettling(*n);
        if (n->window) {
            g_signal_handlers_disconnect_by_data(n->window, w.handle);
            gtk_widget_destroy(n->window);
        }
        if (n->area) gtk_widget_destroy(n->area);
        if (pointerTop_ == w.handle) pointerTop_ = nullptr;
        for (auto it = kept_.begin(); it != kept_.end();) {
            if (it->window == w.handle) {
                gdk_event_free(it->event);
                it = kept_.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(forwarded_, [&](const Forwarded& f) { return f.window == w.handle; });
        delete n;
        w.native = nullptr;
    }

    void Shown(WindowRec& w, bool show, bool activate) override {
        Native* n = Ensure(w);
        if (!n) return;
        if (n->area) {
            if (show && n->hosted) {
                gtk_widget_show_all(n->area);
            } else if (show) {
                gtk_widget_show(n->area);
            } else {
                gtk_widget_hide(n->area);
            }
            return;
        }
        if (!n->window) return;
        if (show) {
            gtk_window_set_focus_on_map(GTK_WINDOW(n->window), activate);
            const Rect r = UpdateShownRect(w, *n);
            gtk_window_move(GTK_WINDOW(n->window), r.left, r.top);
            gtk_widget_show(n->window);  // children show and hide on their own
            ApplyShape(w);
            if (w.opacity != 255) OpacityChanged(w);
        } else {
            gtk_widget_hide(n->window);
        }
    }

    void Placed(WindowRec& w) override {
        Native* n = NativeOf(w);
        if (!n) return;
        if (n->area) {
            PlaceChild(w);
            return;
        }
        if (!n->window) return;
        const Rect r = UpdateShownRect(w, *n);
        // The children first, at every depth: a window cannot shrink below
        // what its native children ask for (PlaceChild keeps them inside the
        // new rectangle).
        PlaceDescendants(w);
        const int cx = std::max(1, r.Width()), cy = std::max(1, r.Height());
        gtk_window_move(GTK_WINDOW(n->window), r.left, r.top);
        gtk_window_resize(GTK_WINDOW(n->window), cx, cy);
        // GTK moves a shown window at once but sizes it on a later frame,
        // which a busy machine puts off by seconds; the configure event of
        // the move alone would meanwhile report the old size as the
        // window's. One request for both keeps the rectangle whole.
        GdkWindow* gw = gtk_widget_get_window(n->window);
        if (gw && gtk_widget_get_mapped(n->window))
            gdk_window_move_resize(gw, r.left, r.top, cx, cy);
    }

    void PlaceDescendants(const WindowRec& w) {
        for (HWindow c : w.children) {
            WindowRec* cw = Find(c);
            if (!cw) continue;
            if (NativeOf(*cw)) PlaceChild(*cw);
            PlaceDescendants(*cw);
        }
    }

    // Where the toolkit window of the top-level `w` lies on the screen: its
    // rectangle, or the monitor in full screen. Full screen begins or ends
    // here, as the rectangle now asks.
    Rect UpdateShownRect(WindowRec& w, Native& n) {
        const Rect monitor = MonitorRect(false);
        const Rect& r = w.rect;
        const bool cover = (w.exStyle & WS_EX_TOPMOST) && r != monitor && r.left <= monitor.left &&
                           r.top <= monitor.top && r.right >= monitor.right &&
                           r.bottom >= monitor.bottom;
        const Point offset = cover ? Point{monitor.left - r.left, monitor.top - r.top} : Point{};
        if (cover != n.fullScreen) {
            n.fullScreen = cover;
            EndSettling(n);
            if (cover) {
                n.fullSizeStaleUntil = 0;
                gtk_window_fullscreen(GTK_WINDOW(n.window));
            } else {
                n.settling = true;
                n.fullSizeStaleUntil = g_get_monotonic_time() / 1000 + kSettleMs;
                n.settleTimer = g_timeout_add(kSettleMs, OnSettleTimeout, n.handle);
                gtk_window_unfullscreen(GTK_WINDOW(n.window));
            }
        }
        if (!(offset == n.offset)) {
            n.offset = offset;
            ApplyShape(w);
            gtk_widget_queue_draw(n.window);
        }
        return cover ? monitor : r;
    }

    void ShapeChanged(WindowRec& w) override { ApplyShape(w); }

    void SurfaceChanged(WindowRec& w, const Region& dirty) override {
        Native* n = NativeOf(w);
        // A hosted widget draws itself: the surface of its window is never
        // shown, and a redraw asked for it would only draw the widget again.
        if (!n || n->hosted) return;
        GtkWidget* widget = n->area ? n->area : n->window;
        if (!widget) return;
        cairo_region_t* region = cairo_region_copy(draw_detail::RegionOf(dirty));
        if (!n->area) cairo_region_translate(region, -n->offset.x, -n->offset.y);
        gtk_widget_queue_draw_region(widget, region);
        cairo_region_destroy(region);
    }

    void TitleChanged(WindowRec& w) override {
        if (Native* n = NativeOf(w); n && n->window) {
            gtk_window_set_title(GTK_WINDOW(n->window), WideToUtf8(w.title).c_str());
        }
    }

    void IconChanged(WindowRec& w) override {
        Native* n = NativeOf(w);
        if (!n || !n->window) return;
        HIcon icon = w.bigIcon ? w.bigIcon : w.smallIcon;
        const Bitmap* bmp = GetIconBitmap(icon);
        if (!bmp) {
            gtk_window_set_icon(GTK_WINDOW(n->window), nullptr);
            return;
        }
        GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, bmp->Width(), bmp->Height());
        guchar* px = gdk_pixbuf_get_pixels(pb);
        int stride = gdk_pixbuf_get_rowstride(pb);
        for (int y = 0; y < bmp->Height(); ++y) {
            for (int x = 0; x < bmp->Width(); ++x) {
                std::uint32_t p = bmp->GetPixel(x, y);
                int a = p >> 24;
                auto un = [&](int c) { return a ? std::min(255, c * 255 / a) : 0; };
                guchar* d = px + y * stride + x * 4;
                d[0] = static_cast<guchar>(un((p >> 16) & 0xFF));
                d[1] = static_cast<guchar>(un((p >> 8) & 0xFF));
                d[2] = static_cast<guchar>(un(p & 0xFF));
                d[3] = static_cast<guchar>(a);
            }
        }
        gtk_window_set_icon(GTK_WINDOW(n->window), pb);
        g_object_unref(pb);
    }

    void OpacityChanged(WindowRec& w) override {
        if (Native* n = NativeOf(w); n && n->window) {
            gtk_widget_set_opacity(n->window, w.opacity / 255.0);
        }
    }

    void StateChanged(WindowRec& w) override {
        Native* n = NativeOf(w);
        if (n && n->window) gtk_window_deiconify(GTK_WINDOW(n->window));
    }

    // The answer comes as a window-state event (OnWindowState), when the
    // window manager has iconified the window; without one it never comes.
    void Iconify(WindowRec& w) override {
        Native* n = NativeOf(w);
        if (n && n->window) gtk_window_iconify(GTK_WINDOW(n->window));
    }

    void CursorChanged(HCursor cursor) override {
        WindowRec* w = Find(pointerTop_);
        if (!w || !NativeOf(*w) || !NativeOf(*w)->window) return;
        GdkWindow* gw = gtk_widget_get_window(NativeOf(*w)->window);
        if (!gw) return;
        GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(gw),
                                                CursorName(GetStandardCursorId(cursor)));
        gdk_window_set_cursor(gw, c);
        if (c) g_object_unref(c);
    }

    void Activate(WindowRec& w) override {
        // Asked even when the toolkit still takes the window for the active
        // one: that knowledge lags behind the requests already sent.
        Native* n = NativeOf(w);
        if (n && n->window && gtk_widget_get_visible(n->window)) {
            gtk_window_present_with_time(GTK_WINDOW(n->window), lastTime_);
        }
    }

    void Raise(WindowRec& w) override {
        Native* n = NativeOf(w);
        if (n && n->window && gtk_widget_get_window(n->window)) {
            gdk_window_raise(gtk_widget_get_window(n->window));
        }
    }

    bool BeginMoveResize(WindowRec& w, int hit, Point screen) override {
        Native* n = NativeOf(w);
        if (!n || !n->window) return false;
        // A quick click is over before its press is handled here: a move or
        // resize begun now would wait for a release that already came, and
        // the window manager would drag the window with the pointer until
        // the next click.
        if (!PrimaryButtonHeld(n->window)) return true;
        // The user places the window now: the manager's answers are its place.
        EndSettling(*n);
        if (hit != HTCAPTION) {
            // The window manager resizes within the window's tracking sizes.
            MinMaxInfo mmi{};
            Rect screen = Screen();
            mmi.minTrackSize = {1, 1};
            mmi.maxTrackSize = {screen.Width() * 2, screen.Height() * 2};
            SendMessage(w.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
            if (!Find(n->handle)) return true;
            GdkGeometry g{};
            g.min_width = std::max(1, mmi.minTrackSize.x);
            g.min_height = std::max(1, mmi.minTrackSize.y);
            g.max_width = std::max(g.min_width, mmi.maxTrackSize.x);
            g.max_height = std::max(g.min_height, mmi.maxTrackSize.y);
            const auto mask = static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE);
            gtk_window_set_geometry_hints(GTK_WINDOW(n->window), nullptr, &g, mask);
            // Also on the X window at once: the move-resize starts before GTK's
            // next size request would carry them.
            if (GdkWindow* gw = gtk_widget_get_window(n->window)) {
                gdk_window_set_geometry_hints(gw, &g, mask);
            }
        }
        if (hit == HTCAPTION) {
            gtk_window_begin_move_drag(GTK_WINDOW(n->window), 1, screen.x, screen.y, lastTime_);
            return true;
        }
        GdkWindowEdge edge;
        switch (hit) {
            case HTLEFT:
                edge = GDK_WINDOW_EDGE_WEST;
                break;
            case HTRIGHT:
                edge = GDK_WINDOW_EDGE_EAST;
                break;
            case HTTOP:
                edge = GDK_WINDOW_EDGE_NORTH;
                break;
            case HTBOTTOM:
                edge = GDK_WINDOW_EDGE_SOUTH;
                break;
            case HTTOPLEFT:
                edge = GDK_WINDOW_EDGE_NORTH_WEST;
                break;
            case HTTOPRIGHT:
                edge = GDK_WINDOW_EDGE_NORTH_EAST;
                break;
            case HTBOTTOMLEFT:
                edge = GDK_WINDOW_EDGE_SOUTH_WEST;
                break;
            default:
                edge = GDK_WINDOW_EDGE_SOUTH_EAST;
                break;
        }
        gtk_window_begin_resize_drag(GTK_WINDOW(n->window), edge, 1, screen.x, screen.y, lastTime_);
        return true;
    }

    Rect WorkArea() override { return MonitorRect(true); }
    Rect WorkAreaAt(Point p) override {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* m = display ? gdk_display_get_monitor_at_point(display, p.x, p.y) : nullptr;
        if (!m) return WorkArea();
        GdkRectangle r;
        gdk_monitor_get_workarea(m, &r);
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    }
    Rect Screen() override { return MonitorRect(false); }

    void FocusChanged(HWindow focus) override {
        WindowRec* f = Find(focus);
        if (!f) return;
        Native* n = NativeOf(*f);
        if (f->nativeWidget && n && n->area) {
            // An entry keeps its caret and selection, as an edit box does when
            // it gets the keyboard back (GTK's grab would select all of it).
            if (!gtk_widget_has_focus(n->area)) {
                if (GTK_IS_ENTRY(n->area)) {
                    gtk_entry_grab_focus_without_selecting(GTK_ENTRY(n->area));
                } else {
                    gtk_widget_grab_focus(n->area);
                }
            }
            return;
        }
        WindowRec* top = Find(GetAncestorTopLevel(focus));
        Native* tn = top ? NativeOf(*top) : nullptr;
        if (!tn || !tn->window) return;
        if (HostOf(gtk_window_get_focus(GTK_WINDOW(tn->window)))) {
            gtk_window_set_focus(GTK_WINDOW(tn->window), nullptr);
        }
    }

    bool AttachWidget(WindowRec& w, void* widget) override {
        WindowRec* top = Find(GetAncestorTopLevel(w.handle));
        Native* tn = top ? Ensure(*top) : nullptr;
        if (!tn || !tn->fixed || !GTK_IS_WIDGET(widget)) return false;
        Native* n = NativeOf(w);
        if (!n) {
            n = new Native();
            n->handle = w.handle;
            w.native = n;
        }
        if (n->area) gtk_widget_destroy(n->area);
        n->area = GTK_WIDGET(widget);
        n->hosted = true;
        g_object_set_data(G_OBJECT(n->area), kHostKey, w.handle);
        g_signal_connect(n->area, "focus-in-event", G_CALLBACK(OnWidgetFocus), w.handle);
        gtk_widget_add_events(n->area, GDK_ENTER_NOTIFY_MASK);
        g_signal_connect(n->area, "enter-notify-event", G_CALLBACK(OnWidgetEnter), nullptr);
        gtk_fixed_put(GTK_FIXED(tn->fixed), n->area, 0, 0);
        PlaceChild(w);
        if (w.visible) gtk_widget_show_all(n->area);
        return true;
    }

    void ForwardKey(WindowRec& w, std::uint32_t nativeKey) override {
        GdkEvent* e = TakeKept(w.handle, nativeKey, true);
        if (!e) return;
        Native* n = NativeOf(w);
        if (n && n->area) {
            // A widget that answers keys later (a web view) gives back the
            // ones it did not handle through the main loop; they are told
            // apart from new keys by this record.
            if (forwarded_.size() >= kMaxKeptKeys) forwarded_.pop_front();
            forwarded_.push_back(Forwarded{SignatureOf(e->key), w.handle});
            gtk_widget_event(n->area, e);
        }
        gdk_event_free(e);
    }

    void DropKey(HWindow window, std::uint32_t nativeKey) override {
        if (GdkEvent* e = TakeKept(window, nativeKey, false)) gdk_event_free(e);
    }

    void KeyMessageTaken(HWindow window, std::uint32_t nativeKey) override {
        std::erase_if(kept_, [&](const KeptKey& k) {
            if (k.window != window || !k.taken) return false;
            gdk_event_free(k.event);
            return true;
        });
        const auto it = FindKept(window, nativeKey, false);
        if (it != kept_.end()) it->taken = true;
    }

    void* FixedOf(HWindow h) {
        HWindow top = GetAncestorTopLevel(h);
        WindowRec* w = Find(top);
        if (!w) return nullptr;
        Native* n = Ensure(*w);
        return n ? n->fixed : nullptr;
    }

private:
    static gboolean OnTimeout(gpointer data) {
        *static_cast<guint*>(data) = 0;
        return G_SOURCE_REMOVE;
    }

    static void OnCommit(GtkIMContext*, const gchar* text, gpointer) {
        std::wstring chars = Utf8ToWide(text ? text : "");
        for (wchar_t c : chars) {
            RawInput in;
            in.kind = RawInput::Char;
            in.ch = static_cast<char32_t>(c);
            QueueInput(in);
        }
    }

    static GtkBackend* Self() { return static_cast<GtkBackend*>(CurrentBackend()); }

    Rect MonitorRect(bool work) {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return {0, 0, 1920, 1080};
        GdkMonitor* m = gdk_display_get_primary_monitor(display);
        if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
        if (!m) return {0, 0, 1920, 1080};
        GdkRectangle r;
        if (work) {
            gdk_monitor_get_workarea(m, &r);
        } else {
            gdk_monitor_get_geometry(m, &r);
        }
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    }

    Native* Ensure(WindowRec& w) {
        if (w.native) return NativeOf(w);
        auto* n = new Native();
        n->handle = w.handle;
        w.native = n;
        gpointer data = w.handle;
        if (w.style & WS_CHILD) {
            HWindow top = GetAncestorTopLevel(w.handle);
            WindowRec* tw = Find(top);
            Native* tn = tw ? Ensure(*tw) : nullptr;
            if (!tn) return n;
            if (w.nativeWidget) return n;
            n->area = gtk_drawing_area_new();
            g_signal_connect(n->area, "draw", G_CALLBACK(OnDraw), data);
            gtk_fixed_put(GTK_FIXED(tn->fixed), n->area, 0, 0);
            PlaceChild(w);
            return n;
        }
        const bool popup =
            (w.exStyle & WS_EX_TOOLWINDOW) ||
            (w.exStyle & WS_EX_TOPMOST && w.style & WS_POPUP && w.exStyle & WS_EX_NOACTIVATE);
        n->window = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
        GtkWindow* win = GTK_WINDOW(n->window);
        gtk_window_set_decorated(win, FALSE);
        gtk_widget_set_app_paintable(n->window, TRUE);
        GdkScreen* screen = gtk_widget_get_screen(n->window);
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(n->window, rgba);
        }
        gtk_window_set_title(win, WideToUtf8(w.title).c_str());
        gtk_window_set_default_size(win, std::max(1, w.rect.Width()), std::max(1, w.rect.Height()));
        gtk_window_move(win, w.rect.left, w.rect.top);
        if (w.exStyle & WS_EX_TOPMOST) gtk_window_set_keep_above(win, TRUE);
        if (w.exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) {
            gtk_window_set_accept_focus(win, FALSE);
        }
        if (w.exStyle & WS_EX_TOOLWINDOW) {
            gtk_window_set_skip_taskbar_hint(win, TRUE);
            gtk_window_set_skip_pager_hint(win, TRUE);
        }
        if (WindowRec* o = Find(w.owner); o && !popup) {
            if (Native* on = Ensure(*o); on && on->window) {
                gtk_window_set_transient_for(win, GTK_WINDOW(on->window));
            }
        }
        n->fixed = GTK_WIDGET(g_object_new(child_board_get_type(), nullptr));
        gtk_container_add(GTK_CONTAINER(n->window), n->fixed);
        gtk_widget_add_events(
            n->window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                           GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                           GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                           GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
        g_signal_connect(n->window, "draw", G_CALLBACK(OnDraw), data);
        g_signal_connect(n->window, "motion-notify-event", G_CALLBACK(OnMotion), data);
        g_signal_connect(n->window, "button-press-event", G_CALLBACK(OnButton), data);
        g_signal_connect(n->window, "button-release-event", G_CALLBACK(OnButton), data);
        g_signal_connect(n->window, "scroll-event", G_CALLBACK(OnScroll), data);
        g_signal_connect(n->window, "key-press-event", G_CALLBACK(OnKey), data);
        g_signal_connect(n->window, "key-release-event", G_CALLBACK(OnKey), data);
        g_signal_connect(n->window, "leave-notify-event", G_CALLBACK(OnLeave), data);
        g_signal_connect(n->window, "configure-event", G_CALLBACK(OnConfigure), data);
        g_signal_connect(n->window, "delete-event", G_CALLBACK(OnDelete), data);
        g_signal_connect(n->window, "focus-in-event", G_CALLBACK(OnFocus), data);
        g_signal_connect(n->window, "focus-out-event", G_CALLBACK(OnFocus), data);
        g_signal_connect(n->window, "destroy", G_CALLBACK(OnWidgetDestroyed), data);
        g_signal_connect(n->window, "window-state-event", G_CALLBACK(OnWindowState), data);
        g_signal_connect(n->window, "realize", G_CALLBACK(OnRealize), nullptr);
        gtk_widget_realize(n->window);
        gtk_widget_show(n->fixed);
        ApplyShape(w);
        if (w.bigIcon || w.smallIcon) IconChanged(w);  // set before the toolkit window existed
        return n;
    }

    void PlaceChild(WindowRec& w) {
        Native* n = NativeOf(w);
        WindowRec* top = Find(GetAncestorTopLevel(w.handle));
        if (!n || !n->area || !top || !NativeOf(*top)) return;
        Rect r = ScreenRectOf(w);
        Native* tn = NativeOf(*top);
        // The part of the top-level window that its toolkit window shows.
        const Rect shown = tn->fullScreen ? MonitorRect(false) : top->rect;
        gtk_fixed_move(GTK_FIXED(tn->fixed), n->area, r.left - shown.left, r.top - shown.top);
        // Never more than fits in the toolkit window: the toolkit would keep
        // the window from getting smaller than its child's request until the
        // window's layout has placed the child anew.
        const int width = std::min(w.rect.Width(), shown.right - r.left);
        const int height = std::min(w.rect.Height(), shown.bottom - r.top);
        gtk_widget_set_size_request(n->area, std::max(1, width), std::max(1, height));
    }

    void ApplyShape(WindowRec& w) {
        Native* n = NativeOf(w);
        if (!n || !n->window) return;
        GdkWindow* gw = gtk_widget_get_window(n->window);
        if (!gw) return;
        cairo_region_t* r = w.shape ? draw_detail::RegionOf(*w.shape) : nullptr;
        gdk_window_shape_combine_region(gw, r, -n->offset.x, -n->offset.y);
        if (w.exStyle & WS_EX_TRANSPARENT) {
            // Transparent to input: the pointer reaches the windows below.
            cairo_region_t* none = cairo_region_create();
            gdk_window_input_shape_combine_region(gw, none, 0, 0);
            cairo_region_destroy(none);
        } else {
            gdk_window_input_shape_combine_region(gw, r, -n->offset.x, -n->offset.y);
        }
    }

    static void OnRealize(GtkWidget* widget, gpointer) {
        gdk_window_set_invalidate_handler(gtk_widget_get_window(widget), WholeHostedWidgets);
    }

    // Every redraw of a top-level toolkit window, asked for by the program or
    // by the X server, covers each hosted widget it reaches whole. The page
    // engine's view draws nothing when asked to draw part of itself, which
    // left the window's surface showing through there; the drawing of the
    // window's surface and of its children is one frame, so the widget is
    // drawn over it in that same frame.
    static void WholeHostedWidgets(GdkWindow* window, cairo_region_t* region) {
        gpointer user = nullptr;
        gdk_window_get_user_data(window, &user);
        if (!user || !GTK_IS_BIN(user)) return;
        GtkWidget* top = GTK_WIDGET(user);
        GtkWidget* board = gtk_bin_get_child(GTK_BIN(top));
        if (!board || !GTK_IS_CONTAINER(board)) return;
        GList* children = gtk_container_get_children(GTK_CONTAINER(board));
        for (GList* c = children; c; c = c->next) {
            GtkWidget* child = GTK_WIDGET(c->data);
            if (!g_object_get_data(G_OBJECT(child), kHostKey) || !gtk_widget_is_drawable(child)) {
                continue;
            }
            GtkAllocation a;
            gtk_widget_get_allocation(child, &a);
            int x = 0, y = 0;
            if (!gtk_widget_translate_coordinates(child, top, 0, 0, &x, &y)) continue;
            const cairo_rectangle_int_t whole{x, y, a.width, a.height};
            if (cairo_region_contains_rectangle(region, &whole) == CAIRO_REGION_OVERLAP_PART) {
                cairo_region_union_rectangle(region, &whole);
            }
        }
        g_list_free(children);
    }

    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
        WindowRec* w = Find(HandleOf(data));
        if (!w) return FALSE;
        Native* n = NativeOf(*w);
        const Point off = n && n->window == widget ? n->offset : Point{};
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (w->exStyle & WS_EX_LAYERED) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0);
            cairo_paint(cr);
        } else {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        if (w->surface) {
            cairo_set_source_surface(cr, draw_detail::SurfaceOf(*w->surface), -off.x, -off.y);
            cairo_paint(cr);
        }
        cairo_restore(cr);
        return FALSE;
    }

    static void Pointer(HWindow h, RawInput::Kind kind, double xr, double yr, guint32 time,
                        int button = 0, int delta = 0) {
        GtkBackend* self = Self();
        self->lastTime_ = time;
        self->pointerTop_ = h;
        RawInput in;
        in.kind = kind;
        in.screen = {Round(xr), Round(yr)};
        in.button = button;
        in.delta = delta;
        QueueInput(in);
    }

    static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
        Pointer(HandleOf(data), RawInput::Motion, e->x_root, e->y_root, e->time);
        return TRUE;
    }

    static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
        if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) {
            return TRUE;  // own double clicks
        }
        int button = e->button == 1 ? 0 : e->button == 3 ? 1 : e->button == 2 ? 2 : -1;
        if (button < 0) return TRUE;
        Pointer(HandleOf(data),
                e->type == GDK_BUTTON_PRESS ? RawInput::ButtonDown : RawInput::ButtonUp, e->x_root,
                e->y_root, e->time, button);
        return TRUE;
    }

    static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
        GtkBackend* self = Self();
        int delta = 0;
        if (e->direction == GDK_SCROLL_UP) {
            delta = WHEEL_DELTA;
        } else if (e->direction == GDK_SCROLL_DOWN) {
            delta = -WHEEL_DELTA;
        } else if (e->direction == GDK_SCROLL_SMOOTH) {
            self->smooth_ -= e->delta_y * WHEEL_DELTA;
            delta = static_cast<int>(self->smooth_);
            self->smooth_ -= delta;
        }
        if (delta) {
            Pointer(HandleOf(data), RawInput::Wheel, e->x_root, e->y_root, e->time, 0, delta);
        }
        return TRUE;
    }

    static gboolean OnKey(GtkWidget* widget, GdkEventKey* e, gpointer) {
        GtkBackend* self = Self();
        self->lastTime_ = e->time;
        // The key as printed on the key cap, without Shift.
        guint plain = e->keyval;
        gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_display_get_default()),
                                            e->hardware_keycode, static_cast<GdkModifierType>(0), 0,
                                            &plain, nullptr, nullptr, nullptr);
        int vk = VirtualKeyOf(plain);
        if (!vk) vk = VirtualKeyOf(e->keyval);
        const bool down = e->type == GDK_KEY_PRESS;
        if (HWindow host = self->TakeReturned(*e)) {
            // A key the hosted widget passed on to us and did not handle. The
            // widget sees it once more (it waits for the returned key before
            // taking new ones). The window had the key already, as the
            // message that forwarded it: no second key message, so each press
            // reaches the window once, and a press coming back after its
            // release does not leave the key down. That holds also when the
            // focus left the widget while it had the key (the key itself
            // made the program move it).
            WindowRec* hw = Find(host);
            Native* n = hw ? NativeOf(*hw) : nullptr;
            if (n && n->area) gtk_widget_event(n->area, reinterpret_cast<GdkEvent*>(e));
            return TRUE;
        }
        if (HWindow host = HostOf(gtk_window_get_focus(GTK_WINDOW(widget)))) {
            // The key belongs to a hosted widget: keep the event until the
            // key message is dispatched to the host window.
            // The message carries a 4-bit tag (1..15) of the kept event. Any
            // number of keys may wait; only a runaway backlog is dropped.
            self->nextKept_ = self->nextKept_ % 15 + 1;
            if (self->kept_.size() >= kMaxKeptKeys) {
                gdk_event_free(self->kept_.front().event);
                self->kept_.pop_front();
            }
            self->kept_.push_back(
                KeptKey{gdk_event_copy(reinterpret_cast<GdkEvent*>(e)), host, self->nextKept_});
            RawInput in;
            in.kind = down ? RawInput::KeyDown : RawInput::KeyUp;
            in.vk = vk ? vk : VK_PROCESSKEY;
            in.nativeKey = self->nextKept_;
            in.keyTarget = host;
            QueueInput(in);
            return TRUE;
        }
        if (vk) {
            RawInput in;
            in.kind = down ? RawInput::KeyDown : RawInput::KeyUp;
            in.vk = vk;
            QueueInput(in);
        }
        if (self->im_ && gtk_im_context_filter_keypress(self->im_, e)) return TRUE;
        if (!down) return TRUE;
        char32_t ch = 0;
        const bool ctrl = (e->state & GDK_CONTROL_MASK) != 0;
        switch (e->keyval) {
            case GDK_KEY_Return:
            case GDK_KEY_KP_Enter:
                ch = U'\r';
                break;
            case GDK_KEY_BackSpace:
                ch = 8;
                break;
            case GDK_KEY_Tab:
            case GDK_KEY_ISO_Left_Tab:
                ch = ctrl ? 0 : U'\t';
                break;
            case GDK_KEY_Escape:
                ch = 27;
                break;
            default:
                if (ctrl && vk >= 'A' && vk <= 'Z') ch = static_cast<char32_t>(vk - 'A' + 1);
                break;
        }
        if (ch) {
            RawInput in;
            in.kind = RawInput::Char;
            in.ch = ch;
            QueueInput(in);
        }
        return TRUE;
    }

    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* e, gpointer data) {
        if (e->mode != GDK_CROSSING_NORMAL || e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
        Pointer(HandleOf(data), RawInput::PointerGone, e->x_root, e->y_root, e->time);
        return FALSE;
    }

    static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* e, gpointer data) {
        WindowRec* w = Find(HandleOf(data));
        Native* n = w ? NativeOf(*w) : nullptr;
        // In full screen the window's rectangle is the program's own.
        if (!n || n->fullScreen) return FALSE;
        int x = e->x, y = e->y;
        if (GdkWindow* gw = gtk_widget_get_window(widget)) gdk_window_get_origin(gw, &x, &y);
        const Rect r{x, y, x + e->width, y + e->height};
        const Rect monitor = Self()->MonitorRect(false);
        if (e->width == monitor.Width() && e->height == monitor.Height() &&
            g_get_monotonic_time() / 1000 < n->fullSizeStaleUntil) {
            return FALSE;
        }
        if (n->settling) {
            if (r == w->rect && !WindowManagerFullScreen(widget)) EndSettling(*n);
            return FALSE;
        }
        NotifyPlaced(HandleOf(data), r);
        return FALSE;
    }

    // Whether the window manager shows the window full screen.
    static bool WindowManagerFullScreen(GtkWidget* window) {
        GdkWindow* gw = gtk_widget_get_window(window);
        return gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_FULLSCREEN);
    }

    static void EndSettling(Native& n) {
        n.settling = false;
        if (n.settleTimer) g_source_remove(n.settleTimer);
        n.settleTimer = 0;
    }

    // The window manager never showed the window where the program put it
    // after full screen: it is asked once more, and its answer is the
    // window's place.
    static gboolean OnSettleTimeout(gpointer data) {
        WindowRec* w = Find(HandleOf(data));
        Native* n = w ? NativeOf(*w) : nullptr;
        if (!n) return G_SOURCE_REMOVE;
        n->settleTimer = 0;
        n->settling = false;
        Self()->Placed(*w);
        return G_SOURCE_REMOVE;
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        RawInput in;
        in.kind = RawInput::Close;
        in.window = HandleOf(data);
        QueueInput(in);
        return TRUE;
    }

    // The X window went away under us (killed by another client): forget
    // the widget and destroy the window record on the next loop turn.
    static void OnWidgetDestroyed(GtkWidget* widget, gpointer data) {
        HWindow h = HandleOf(data);
        WindowRec* w = Find(h);
        if (!w || !NativeOf(*w) || NativeOf(*w)->window != widget) return;
        NativeOf(*w)->window = nullptr;
        NativeOf(*w)->fixed = nullptr;
        RunOnUiThread([h] { DestroyWindow(h); });
    }

    // The toolkit sets the iconified state from the X server: when the
    // window manager iconifies the window, and when another client unmaps it
    // while the program shows it; mapped again, the state is cleared.
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer data) {
        if ((e->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) &&
            !(e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN)) {
            // The manager has put the window back where it remembers it,
            // which need not be where the program has put it since.
            WindowRec* w = Find(HandleOf(data));
            Native* n = w ? NativeOf(*w) : nullptr;
            if (n && n->settling) Self()->Placed(*w);
        }
        if (!(e->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
        RawInput in;
        in.kind = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) ? RawInput::Iconified
                                                                     : RawInput::Deiconified;
        in.window = HandleOf(data);
        QueueInput(in);
        return FALSE;
    }

    // The pointer went into a hosted widget, which takes its pointer input
    // itself (its motion never reaches the top-level window, and the top
    // level hears only that the pointer went into one of its parts): no
    // window of ours is under the pointer now, and windows that track it are
    // told that it left them.
    static gboolean OnWidgetEnter(GtkWidget*, GdkEventCrossing* e, gpointer) {
        if (e->mode != GDK_CROSSING_NORMAL || e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
        Self()->lastTime_ = e->time;
        RawInput in;
        in.kind = RawInput::PointerGone;
        in.screen = {Round(e->x_root), Round(e->y_root)};
        QueueInput(in);
        return FALSE;
    }

    static gboolean OnWidgetFocus(GtkWidget*, GdkEventFocus*, gpointer data) {
        RawInput in;
        in.kind = RawInput::FocusWidget;
        in.window = HandleOf(data);
        QueueInput(in);
        return FALSE;
    }

    static gboolean OnFocus(GtkWidget* widget, GdkEventFocus* e, gpointer data) {
        GtkBackend* self = Self();
        RawInput in;
        in.kind = e->in ? RawInput::FocusIn : RawInput::FocusOut;
        in.window = HandleOf(data);
        if (e->in) {
            const guint held = gdk_keymap_get_modifier_state(
                gdk_keymap_get_for_display(gtk_widget_get_display(widget)));
            if (held & GDK_SHIFT_MASK) in.modifiers |= RawInput::ModShift;
            if (held & GDK_CONTROL_MASK) in.modifiers |= RawInput::ModControl;
            if (held & GDK_MOD1_MASK) in.modifiers |= RawInput::ModAlt;
        }
        QueueInput(in);
        if (self->im_) {
            if (e->in) {
                gtk_im_context_set_client_window(self->im_, gtk_widget_get_window(widget));
                gtk_im_context_focus_in(self->im_);
            } else {
                gtk_im_context_focus_out(self->im_);
            }
        }
        return FALSE;
    }

    // What tells one key event from another.
    struct KeySignature {
        GdkEventType type;
        guint32 time;
        guint16 code;
        guint keyval;
        guint state;
        bool operator==(const KeySignature&) const = default;
    };
    static KeySignature SignatureOf(const GdkEventKey& e) {
        return KeySignature{e.type, e.time, e.hardware_keycode, e.keyval, e.state};
    }
    struct Forwarded {
        KeySignature key;
        HWindow window = nullptr;
    };

    // The window whose widget `e` was forwarded to, when `e` is that key
    // coming back; else null. Widgets answer in order, so the window's
    // records before it were keys the widget handled: they go too.
    HWindow TakeReturned(const GdkEventKey& e) {
        const KeySignature key = SignatureOf(e);
        auto it = std::find_if(forwarded_.begin(), forwarded_.end(),
                               [&](const Forwarded& f) { return f.key == key; });
        if (it == forwarded_.end()) return nullptr;
        const HWindow host = it->window;
        const auto last = it - forwarded_.begin();
        std::deque<Forwarded> rest;
        for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(forwarded_.size()); ++i) {
            if (i > last || forwarded_[i].window != host) rest.push_back(forwarded_[i]);
        }
        forwarded_.swap(rest);
        return host;
    }

    // A key event kept for a hosted widget while its key message goes
    // through the queue and the loop. Its message is told by the window and
    // a 4-bit tag; tags come round after 15 keys, so an event stays only as
    // long as its message may still hand it on:
    // - made but not yet taken out of the queue: messages are taken in the
    //   order the keys were kept, so the oldest event of the window with the
    //   tag that is not taken yet is the message's (KeyMessageTaken marks it);
    // - taken: handed on by the message's dispatch (ForwardKey), or let go
    //   as the window's next key message is taken, when the loop or the
    //   window kept the message to itself;
    // - never made (the window takes no input): let go at once (DropKey).
    struct KeptKey {
        GdkEvent* event = nullptr;
        HWindow window = nullptr;
        std::uint32_t tag = 0;
        bool taken = false;  // its message is out of the queue
    };

    // The oldest kept event of `window` with the tag of `nativeKey` whose
    // message is (`taken`) or is not yet out of the queue; end() if none.
    std::deque<KeptKey>::iterator FindKept(HWindow window, std::uint32_t nativeKey, bool taken) {
        const std::uint32_t tag = nativeKey & 0xF;
        return std::find_if(kept_.begin(), kept_.end(), [&](const KeptKey& k) {
            return k.window == window && k.tag == tag && k.taken == taken;
        });
    }

    // That event, out of the table (the caller frees it); null if none.
    GdkEvent* TakeKept(HWindow window, std::uint32_t nativeKey, bool taken) {
        const auto it = FindKept(window, nativeKey, taken);
        if (it == kept_.end()) return nullptr;
        GdkEvent* e = it->event;
        kept_.erase(it);
        return e;
    }
    static constexpr std::size_t kMaxKeptKeys = 1024;
    std::deque<KeptKey> kept_;
    std::deque<Forwarded> forwarded_;
    std::uint32_t nextKept_ = 0;
    GtkIMContext* im_ = nullptr;
    guint32 lastTime_ = GDK_CURRENT_TIME;
    HWindow pointerTop_ = nullptr;
    double smooth_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeGtkBackend() {
    return std::make_unique<GtkBackend>();
}

void* NativeFixedOf(HWindow window) {
    if (GetWindowBackend() != WindowBackend::Gtk || !CurrentBackend()) return nullptr;
    return static_cast<GtkBackend*>(CurrentBackend())->FixedOf(window);
}

}  // namespace detail

void* GetNativeContainer(HWindow window) {
    return detail::NativeFixedOf(window);
}

}  // namespace Korvane::platform
