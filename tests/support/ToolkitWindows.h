// This process's toolkit top-level windows, found for display tests.
#pragma once

#include <gtk/gtk.h>

#include <cstring>

namespace Korvane::testsupport {

// The last of the process's top-level windows titled `title`, or null.
inline GtkWindow* ToolkitWindowTitled(const char* title) {
    GtkWindow* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it; it = it->next) {
        const char* t = gtk_window_get_title(GTK_WINDOW(it->data));
        if (t && std::strcmp(t, title) == 0) found = GTK_WINDOW(it->data);
    }
    g_list_free(all);
    return found;
}

}  // namespace Korvane::testsupport
