#include "platform/gui/TrayIcon.h"

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"

namespace Korvane::platform {

namespace {

// A session bus that exists already: the bus is never started for us.
bool SessionBusPresent() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

bool StatusNotifierWatcherPresent() {
    if (!SessionBusPresent()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    bool present = false;
    if (reply) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        present = owned != FALSE;
        g_variant_unref(reply);
    }
    if (error) g_error_free(error);
    g_object_unref(bus);
    return present;
}

bool XEmbedTrayPresent() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    const Atom selection = XInternAtom(x, name.c_str(), False);
    return XGetSelectionOwner(x, selection) != None;
}

struct MenuCommand {
    HWindow owner;
    std::uint32_t command;
};

void OnItemActivate(GtkMenuItem*, gpointer data) {
    const auto* item = static_cast<const MenuCommand*>(data);
    PostMessage(item->owner, WM_COMMAND, item->command, 0);
}

void FreeMenuCommand(gpointer data, GClosure*) {
    delete static_cast<MenuCommand*>(data);
}

}  // namespace

bool TrayHostPresent() {
    if (!IsWindowSystemRunning() || GetWindowBackend() != WindowBackend::Gtk) return false;
    return StatusNotifierWatcherPresent() || XEmbedTrayPresent();
}

struct TrayIcon::Impl {
    AppIndicator* indicator = nullptr;
    GtkWidget* menu = nullptr;
};

TrayIcon::TrayIcon() : impl_(std::make_unique<Impl>()) {}

TrayIcon::~TrayIcon() {
    Remove();
}

bool TrayIcon::Show(HWindow owner, const std::wstring& iconFile, const std::wstring& tip,
                    const std::vector<TrayMenuEntry>& entries, std::uint32_t activateCommand) {
    Remove();
    if (!TrayHostPresent()) return false;
    const std::filesystem::path icon(WideToUtf8(iconFile));
    impl_->menu = gtk_menu_new();
    g_object_ref_sink(impl_->menu);
    GtkWidget* activateItem = nullptr;
    for (const TrayMenuEntry& entry : entries) {
        GtkWidget* item = entry.command == 0
                              ? gtk_separator_menu_item_new()
                              : gtk_menu_item_new_with_label(WideToUtf8(entry.text).c_str());
        if (entry.command != 0) {
            g_signal_connect_data(item, "activate", G_CALLBACK(OnItemActivate),
                                  new MenuCommand{owner, entry.command}, FreeMenuCommand,
                                  GConnectFlags(0));
            if (entry.command == activateCommand) activateItem = item;
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(impl_->menu), item);
    }
    gtk_widget_show_all(impl_->menu);
    impl_->indicator =
        app_indicator_new("tomel", icon.stem().c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_icon_theme_path(impl_->indicator, icon.parent_path().c_str());
    app_indicator_set_icon_full(impl_->indicator, icon.stem().c_str(), WideToUtf8(tip).c_str());
    app_indicator_set_title(impl_->indicator, WideToUtf8(tip).c_str());
    app_indicator_set_menu(impl_->indicator, GTK_MENU(impl_->menu));
    if (activateItem) app_indicator_set_secondary_activate_target(impl_->indicator, activateItem);
    app_indicator_set_status(impl_->indicator, APP_INDICATOR_STATUS_ACTIVE);
    return true;
}

void TrayIcon::Remove() {
    if (impl_->indicator) {
        app_indicator_set_status(impl_->indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(impl_->indicator);
        impl_->indicator = nullptr;
    }
    if (impl_->menu) {
        gtk_widget_destroy(impl_->menu);
        g_object_unref(impl_->menu);
        impl_->menu = nullptr;
    }
}

bool TrayIcon::IsShown() const {
    return impl_->indicator != nullptr;
}

}  // namespace Korvane::platform
