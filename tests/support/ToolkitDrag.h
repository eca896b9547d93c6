// A toolkit window of the test that drags text, a link or raw bytes under
// targets of the test's choosing elsewhere on the screen, with real pointer
// input: what the drag source knows of the drop target under it tells a test
// when that target has answered.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

#include "support/RealDisplay.h"

namespace Korvane::testsupport {

// A window at (x, y), 300 by 100: on its left a drag source offering text, a
// link (as the toolkit writes them) or raw bytes, on its right a place that
// takes any drag the source offers as a link (`kWayAction`), where a drag
// waits before it goes on so that leaving for a place that takes nothing
// changes the source's action.
class DragSourceWindow {
public:
    enum class Offer { Text, Link };
    // A target's name and the exact bytes the source gives for it.
    using Target = std::pair<std::string, std::string>;
    static constexpr GdkDragAction kWayAction = GDK_ACTION_LINK;

    DragSourceWindow(Offer offer, std::string data, int x, int y)
        : offer_(offer), data_(std::move(data)), x_(x), y_(y) {
        Build();
    }
    // Offers exactly `targets`, each with its bytes as they are (format 8).
    DragSourceWindow(std::vector<Target> targets, int x, int y)
        : offer_(Offer::Text), raw_(std::move(targets)), x_(x), y_(y) {
        Build();
    }
    ~DragSourceWindow() {
        if (context_) g_object_unref(context_);
        gtk_widget_destroy(window_);
    }
    DragSourceWindow(const DragSourceWindow&) = delete;
    DragSourceWindow& operator=(const DragSourceWindow&) = delete;

    // Whether the X server shows the window, so that it takes the pointer.
    bool Shown() const { return shown_; }

    // The xdotool words to the middle of the source and of the way place.
    std::string SourceAt() const { return At(x_ + 75, y_ + 50); }
    std::string WayAt() const { return At(x_ + 225, y_ + 50); }

    int Begun() const { return begun_; }
    int Ended() const { return ended_; }
    // Whether a drag goes on over the toolkit window `window`.
    bool Over(GdkWindow* window) const {
        return context_ && begun_ > ended_ && gdk_drag_context_get_dest_window(context_) == window;
    }
    // Whether a drag goes on over the way place, its answer taken.
    bool OverWay() const { return Over(gtk_widget_get_window(window_)) && Action() == kWayAction; }
    // The action of the last answer of the drop target under the drag (0:
    // nothing is taken there).
    GdkDragAction Action() const {
        return context_ ? gdk_drag_context_get_selected_action(context_) : GdkDragAction(0);
    }

private:
    void Build() {
        window_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_move(GTK_WINDOW(window_), x_, y_);
        gtk_window_set_default_size(GTK_WINDOW(window_), 300, 100);
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        source_ = gtk_event_box_new();
        way_ = gtk_event_box_new();
        gtk_widget_set_size_request(source_, 150, 100);
        gtk_widget_set_size_request(way_, 150, 100);
        gtk_box_pack_start(GTK_BOX(row), source_, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(row), way_, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(window_), row);

        gtk_drag_source_set(source_, GDK_BUTTON1_MASK, nullptr, 0,
                            static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
        if (!raw_.empty()) {
            GtkTargetList* list = gtk_target_list_new(nullptr, 0);
            for (const Target& t : raw_) {
                gtk_target_list_add(list, gdk_atom_intern(t.first.c_str(), FALSE), 0, 0);
            }
            gtk_drag_source_set_target_list(source_, list);
            gtk_target_list_unref(list);
        } else if (offer_ == Offer::Text) {
            gtk_drag_source_add_text_targets(source_);
        } else {
            gtk_drag_source_add_uri_targets(source_);
        }
        g_signal_connect(window_, "map-event", G_CALLBACK(OnMapped), this);
        g_signal_connect(source_, "drag-begin", G_CALLBACK(OnBegin), this);
        g_signal_connect(source_, "drag-end", G_CALLBACK(OnEnd), this);
        g_signal_connect(source_, "drag-failed", G_CALLBACK(OnFailed), this);
        g_signal_connect(source_, "drag-data-get", G_CALLBACK(OnDataGet), this);

        gtk_drag_dest_set(way_, GTK_DEST_DEFAULT_MOTION, nullptr, 0, kWayAction);
        gtk_drag_dest_set_target_list(way_, gtk_drag_source_get_target_list(source_));
        gtk_widget_show_all(window_);
    }
    static gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer self) {
        static_cast<DragSourceWindow*>(self)->shown_ = true;
        return FALSE;
    }
    static void OnBegin(GtkWidget*, GdkDragContext* context, gpointer self) {
        auto* s = static_cast<DragSourceWindow*>(self);
        if (s->context_) g_object_unref(s->context_);
        s->context_ = GDK_DRAG_CONTEXT(g_object_ref(context));
        ++s->begun_;
    }
    // The toolkit leaves its drag icon shown where a drag that found no
    // target ended; over a page it would take the pointer meant for it.
    static void OnEnd(GtkWidget*, GdkDragContext*, gpointer self) {
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it; it = it->next) {
            if (gtk_window_get_type_hint(GTK_WINDOW(it->data)) == GDK_WINDOW_TYPE_HINT_DND) {
                gtk_widget_hide(GTK_WIDGET(it->data));
            }
        }
        g_list_free(all);
        ++static_cast<DragSourceWindow*>(self)->ended_;
    }
    // A drag that found no target ends where it is: the toolkit's icon would
    // fly back over the source after the drag's end.
    static gboolean OnFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) { return TRUE; }
    static void OnDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                          gpointer self) {
        auto* s = static_cast<DragSourceWindow*>(self);
        if (!s->raw_.empty()) {
            const GdkAtom asked = gtk_selection_data_get_target(data);
            for (const Target& t : s->raw_) {
                if (gdk_atom_intern(t.first.c_str(), FALSE) != asked) continue;
                gtk_selection_data_set(data, asked, 8,
                                       reinterpret_cast<const guchar*>(t.second.data()),
                                       static_cast<gint>(t.second.size()));
            }
        } else if (s->offer_ == Offer::Text) {
            gtk_selection_data_set_text(data, s->data_.c_str(), -1);
        } else {
            gchar* uris[] = {const_cast<gchar*>(s->data_.c_str()), nullptr};
            gtk_selection_data_set_uris(data, uris);
        }
    }

    Offer offer_;
    std::string data_;
    std::vector<Target> raw_;
    int x_, y_;
    GtkWidget* window_ = nullptr;
    GtkWidget* source_ = nullptr;
    GtkWidget* way_ = nullptr;
    GdkDragContext* context_ = nullptr;
    bool shown_ = false;
    int begun_ = 0, ended_ = 0;
};

}  // namespace Korvane::testsupport
