// The toolkit's tooltip windows that the X server shows, for display tests
// of tips that must go away.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "support/RealDisplay.h"

// Last: Xlib defines plain names (None, Bool) that the others use.
#include <gdk/gdkx.h>

namespace Korvane::testsupport {

// How many of this process's tooltip windows are mapped and viewable, as
// "xwininfo" reads them from the X server.
inline int ShownTooltips() {
    int shown = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWindow* window = GTK_WINDOW(w->data);
        if (gtk_window_get_type_hint(window) != GDK_WINDOW_TYPE_HINT_TOOLTIP) continue;
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        if (!gdk) continue;
        const std::string info = RunCommand(
            "xwininfo -id " + std::to_string(gdk_x11_window_get_xid(gdk)) + " 2>/dev/null");
        if (info.find("Map State: IsViewable") != std::string::npos) ++shown;
    }
    g_list_free(windows);
    return shown;
}

}  // namespace Korvane::testsupport
