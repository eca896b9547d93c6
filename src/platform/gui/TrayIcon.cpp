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

// What the icon shows and does, for an icon drawn in an X tray.
struct FallbackIcon {
    std::string file;
    std::string tip;
    GtkWidget* menu = nullptr;
    HWindow owner = nullptr;
    std::uint32_t activateCommand = 0;
};

constexpr const char* kFallbackKey = "tomel-fallback-icon";

// The indicator's icon in an X tray (no StatusNotifier host) is a status
// icon of our own, made whole in one call: a status icon hidden, renamed or
// shown again while the tray is taking it in leaves the toolkit's count of
// its window's updates unmatched (a CRITICAL on every start). A left click
// does what the icon's activation does; a right click opens the menu, unless
// the owner is disabled under a modal dialog.
struct TomelIndicator {
    AppIndicator parent;
};
struct TomelIndicatorClass {
    AppIndicatorClass parentClass;
};

G_DEFINE_TYPE(TomelIndicator, tomel_indicator, APP_INDICATOR_TYPE)

// The icon being made: the library may ask for the tray icon while the
// indicator is being constructed, before its data is set.
thread_local const FallbackIcon* constructing = nullptr;

const FallbackIcon* FallbackOf(AppIndicator* indicator) {
    const auto* data =
        static_cast<const FallbackIcon*>(g_object_get_data(G_OBJECT(indicator), kFallbackKey));
    return data ? data : constructing;
}

void OnStatusActivate(GtkStatusIcon*, gpointer indicator) {
    const FallbackIcon* icon = FallbackOf(static_cast<AppIndicator*>(indicator));
    if (icon && icon->activateCommand != 0) {
        PostMessage(icon->owner, WM_COMMAND, icon->activateCommand, 0);
    }
}

void OnStatusPopup(GtkStatusIcon*, guint, guint, gpointer indicator) {
    const FallbackIcon* icon = FallbackOf(static_cast<AppIndicator*>(indicator));
    if (!icon || !icon->menu || !IsWindowEnabled(icon->owner)) return;
    gtk_menu_popup_at_pointer(GTK_MENU(icon->menu), nullptr);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
GtkStatusIcon* MakeStatusIcon(AppIndicator* indicator) {
    const FallbackIcon* icon = FallbackOf(indicator);
    const FallbackIcon none;
    if (!icon) icon = &none;
    // Everything at once: the icon's window is shown as it is made.
    auto* status = GTK_STATUS_ICON(g_object_new(
        GTK_TYPE_STATUS_ICON, "file", icon->file.empty() ? nullptr : icon->file.c_str(), "title",
        icon->tip.c_str(), "tooltip-text", icon->tip.c_str(), nullptr));
    g_signal_connect_object(status, "activate", G_CALLBACK(OnStatusActivate), indicator,
                            GConnectFlags(0));
    g_signal_connect_object(status, "popup-menu", G_CALLBACK(OnStatusPopup), indicator,
                            GConnectFlags(0));
    return status;
}

void DropStatusIcon(AppIndicator*, GtkStatusIcon* status) {
    gtk_status_icon_set_visible(status, FALSE);
    g_object_unref(status);
}
G_GNUC_END_IGNORE_DEPRECATIONS

void tomel_indicator_class_init(TomelIndicatorClass* type) {
    type->parentClass.fallback = MakeStatusIcon;
    type->parentClass.unfallback = DropStatusIcon;
}

void tomel_indicator_init(TomelIndicator*) {}

}  // namespace

bool TrayHostPresent() {
    if (!IsWindowSystemRunning() || GetWindowBackend() != WindowBackend::Gtk) return false;
    return StatusNotifierWatcherPresent() || XEmbedTrayPresent();
}

struct TrayIcon::Impl {
    AppIndicator* indicator = nullptr;
    GtkWidget* menu = nullptr;
    FallbackIcon fallback;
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
    impl_->fallback = FallbackIcon{icon.string(), WideToUtf8(tip), impl_->menu, owner,
                                   activateItem ? activateCommand : 0};
    constructing = &impl_->fallback;
    impl_->indicator =
        APP_INDICATOR(g_object_new(tomel_indicator_get_type(), "id", "tomel", "category",
                                   "ApplicationStatus", "icon-name", icon.stem().c_str(), nullptr));
    constructing = nullptr;
    g_object_set_data(G_OBJECT(impl_->indicator), kFallbackKey, &impl_->fallback);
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
