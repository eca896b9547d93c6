#include "support/TrayHost.h"

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

extern char** environ;

namespace tomel_test {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr int kCallTimeoutMs = 10000;

constexpr const char* kWatcherXml = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

std::wstring Wide(const char* utf8) {
    std::wstring out;
    if (!utf8) return out;
    glong count = 0;
    gunichar* chars = g_utf8_to_ucs4_fast(utf8, -1, &count);
    for (glong i = 0; i < count; ++i) out.push_back(static_cast<wchar_t>(chars[i]));
    g_free(chars);
    return out;
}

struct Item {
    std::string bus;
    std::string path;
};

std::string ErrorText(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

}  // namespace

struct TrayHost::State {
    pid_t daemon = 0;
    std::string address;
    std::thread thread;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* watcherInfo = nullptr;
    guint objectId = 0;
    guint ownerWatch = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool started = false;  // the thread got as far as it could
    bool ready = false;
    std::string error;
    std::vector<Item> items;

    bool StartDaemon();
    void Run();
    void Stop();
    void Fail(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        error = text;
        started = true;
        changed.notify_all();
    }
    GVariant* Call(const Item& item, const char* path, const char* interface, const char* method,
                   GVariant* arguments, const GVariantType* reply);
    void EmitWatcherSignal(const char* name, const std::string& item);
    bool ReadMenu(Item& item, std::string& path, std::vector<TrayMenuItem>& out);

    static void OnMethod(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer data);
    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError**, gpointer data);
    static void OnNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant* parameters, gpointer data);
};

// The bus's settings: a session bus that any client of the user may use,
// with no services to start on demand, so that nothing of the desktop
// (accessibility buses and the like) runs on it.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

bool TrayHost::State::StartDaemon() {
    std::string config = (std::filesystem::temp_directory_path() / "tomel-bus-XXXXXX").string();
    const int configFd = mkstemp(config.data());
    if (configFd < 0) return false;
    const bool written = write(configFd, kBusConfig, std::strlen(kBusConfig)) ==
                         static_cast<ssize_t>(std::strlen(kBusConfig));
    close(configFd);
    int fds[2];
    if (!written || pipe(fds) != 0) {
        unlink(config.c_str());
        return false;
    }
    const std::string print = "--print-address=" + std::to_string(fds[1]);
    const std::string configArg = "--config-file=" + config;
    // setpriv (util-linux) ends the bus with the test process, so a test
    // killed on its time-out leaves no daemon behind.
    const char* argv[] = {"setpriv",     "--pdeathsig", "TERM",        "--",
                          "dbus-daemon", "--nofork",    "--nopidfile", configArg.c_str(),
                          print.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int rc = posix_spawnp(&daemon, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    if (rc != 0) {
        rc = posix_spawnp(&daemon, argv[4], &actions, nullptr, const_cast<char**>(argv + 4),
                          environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        unlink(config.c_str());
        daemon = 0;
        return false;
    }
    // The address comes once the daemon has read its settings and listens.
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    unlink(config.c_str());
    return !address.empty();
}

void TrayHost::State::Run() {
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        g_main_context_pop_thread_default(context);
        return Fail("cannot connect to the bus: " + ErrorText(error));
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    watcherInfo = g_dbus_node_info_new_for_xml(kWatcherXml, &error);
    static const GDBusInterfaceVTable vtable = {&State::OnMethod, &State::OnProperty, nullptr, {}};
    objectId = watcherInfo ? g_dbus_connection_register_object(bus, kWatcherPath,
                                                               watcherInfo->interfaces[0], &vtable,
                                                               this, nullptr, &error)
                           : 0;
    if (objectId == 0) {
        g_main_context_pop_thread_default(context);
        return Fail("cannot export the watcher: " + ErrorText(error));
    }
    // An item whose owner leaves the bus is gone, as a panel sees it.
    ownerWatch = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &State::OnNameOwnerChanged,
        this, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kWatcherName, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    guint32 answer = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
    }
    if (answer != 1 /* primary owner */) {
        g_main_context_pop_thread_default(context);
        return Fail("cannot own " + std::string(kWatcherName) + ": " +
                    (reply ? "the name is taken" : ErrorText(error)));
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready = true;
        started = true;
        changed.notify_all();
    }
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(context);
}

void TrayHost::State::EmitWatcherSignal(const char* name, const std::string& item) {
    g_dbus_connection_emit_signal(bus, nullptr, kWatcherPath, kWatcherName, name,
                                  g_variant_new("(s)", item.c_str()), nullptr);
}

void TrayHost::State::OnMethod(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                               const gchar* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (std::strcmp(method, "RegisterStatusNotifierItem") == 0) {
        const gchar* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        // An item names either its object path (on the caller's connection)
        // or a bus name (with the item at the protocol's default path).
        Item item =
            service[0] == '/' ? Item{sender, service} : Item{service, "/StatusNotifierItem"};
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->items.push_back(item);
            state->changed.notify_all();
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
        state->EmitWatcherSignal("StatusNotifierItemRegistered", item.bus + item.path);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);  // a host registering
}

GVariant* TrayHost::State::OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* property, GError**, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (std::strcmp(property, "RegisteredStatusNotifierItems") == 0) {
        GVariantBuilder names;
        g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
        std::lock_guard<std::mutex> lock(state->mutex);
        for (const Item& item : state->items) {
            g_variant_builder_add(&names, "s", (item.bus + item.path).c_str());
        }
        return g_variant_builder_end(&names);
    }
    if (std::strcmp(property, "IsStatusNotifierHostRegistered") == 0) {
        return g_variant_new_boolean(TRUE);
    }
    return g_variant_new_int32(0);  // ProtocolVersion
}

void TrayHost::State::OnNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                         const gchar*, GVariant* parameters, gpointer data) {
    auto* state = static_cast<State*>(data);
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    if (*newOwner != '\0') return;
    std::vector<Item> gone;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        for (auto it = state->items.begin(); it != state->items.end();) {
            if (it->bus == name || it->bus == oldOwner) {
                gone.push_back(*it);
                it = state->items.erase(it);
            } else {
                ++it;
            }
        }
        state->changed.notify_all();
    }
    for (const Item& item : gone) {
        state->EmitWatcherSignal("StatusNotifierItemUnregistered", item.bus + item.path);
    }
}

GVariant* TrayHost::State::Call(const Item& item, const char* path, const char* interface,
                                const char* method, GVariant* arguments,
                                const GVariantType* reply) {
    GError* error = nullptr;
    GVariant* result =
        g_dbus_connection_call_sync(bus, item.bus.c_str(), path, interface, method, arguments,
                                    reply, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!result) {
        std::lock_guard<std::mutex> lock(mutex);
        this->error = ErrorText(error);
    }
    return result;
}

void TrayHost::State::Stop() {
    if (thread.joinable()) {
        if (loop) {
            g_main_context_invoke(
                context,
                [](gpointer loopToQuit) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(loopToQuit));
                    return G_SOURCE_REMOVE;
                },
                loop);
        }
        thread.join();
    }
    if (bus) {
        if (ownerWatch) g_dbus_connection_signal_unsubscribe(bus, ownerWatch);
        if (objectId) g_dbus_connection_unregister_object(bus, objectId);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        bus = nullptr;
    }
    if (watcherInfo) g_dbus_node_info_unref(watcherInfo);
    watcherInfo = nullptr;
    // What the closed connection left queued on the context goes with it.
    if (context) {
        while (g_main_context_iteration(context, FALSE)) {
        }
    }
    if (loop) g_main_loop_unref(loop);
    if (context) g_main_context_unref(context);
    loop = nullptr;
    context = nullptr;
    if (daemon > 0) {
        kill(daemon, SIGTERM);
        waitpid(daemon, nullptr, 0);
        daemon = 0;
    }
}

TrayHost::TrayHost() : state_(std::make_unique<State>()) {
    State& s = *state_;
    if (!s.StartDaemon()) {
        s.error = "cannot start dbus-daemon";
        return;
    }
    s.context = g_main_context_new();
    s.loop = g_main_loop_new(s.context, FALSE);
    s.thread = std::thread([&s] { s.Run(); });
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&s] { return s.started; });
}

TrayHost::~TrayHost() {
    state_->Stop();
}

bool TrayHost::Ready() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->ready;
}

std::string TrayHost::Error() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->error;
}

std::string TrayHost::Address() const {
    return state_->address;
}

std::vector<std::string> TrayHost::Environment() const {
    std::vector<std::string> out;
    const std::string name = "DBUS_SESSION_BUS_ADDRESS=";
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, name.c_str(), name.size()) != 0) out.emplace_back(*e);
    }
    out.push_back(name + state_->address);
    return out;
}

bool TrayHost::WaitForItem(int seconds) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::seconds(seconds),
                                    [this] { return !state_->items.empty(); });
}

bool TrayHost::WaitForNoItem(int seconds) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::seconds(seconds),
                                    [this] { return state_->items.empty(); });
}

std::vector<std::string> TrayHost::Items() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<std::string> out;
    for (const Item& item : state_->items) out.push_back(item.bus + item.path);
    return out;
}

namespace {

bool ReadBool(GVariant* properties, const char* name, bool fallback) {
    gboolean value = fallback ? TRUE : FALSE;
    g_variant_lookup(properties, name, "b", &value);
    return value != FALSE;
}

// One node of a dbusmenu layout, (ia{sv}av), and its children, in order.
void AddLayoutNode(GVariant* node, bool isRoot, std::vector<TrayMenuItem>& out) {
    gint32 id = 0;
    GVariant* properties = nullptr;
    GVariant* children = nullptr;
    g_variant_get(node, "(i@a{sv}@av)", &id, &properties, &children);
    if (!isRoot) {
        TrayMenuItem entry;
        entry.id = id;
        const gchar* text = nullptr;
        if (g_variant_lookup(properties, "label", "&s", &text)) entry.label = Wide(text);
        const gchar* type = nullptr;
        entry.separator = g_variant_lookup(properties, "type", "&s", &type) &&
                          std::strcmp(type, "separator") == 0;
        entry.visible = ReadBool(properties, "visible", true);
        entry.enabled = ReadBool(properties, "enabled", true);
        out.push_back(entry);
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, children);
    while (GVariant* child = g_variant_iter_next_value(&iter)) {
        GVariant* inner = g_variant_get_variant(child);
        AddLayoutNode(inner, false, out);
        g_variant_unref(inner);
        g_variant_unref(child);
    }
    g_variant_unref(properties);
    g_variant_unref(children);
}

}  // namespace

// The newest item's menu: its entries, and the object path that takes its
// events. False when it cannot be read.
bool TrayHost::State::ReadMenu(Item& item, std::string& path, std::vector<TrayMenuItem>& out) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!ready || items.empty()) return false;
        item = items.back();
    }
    GVariant* menuPath = Call(item, item.path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                              g_variant_new("(ss)", kItemInterface, "Menu"), G_VARIANT_TYPE("(v)"));
    if (!menuPath) return false;
    GVariant* value = nullptr;
    g_variant_get(menuPath, "(v)", &value);
    path = g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
               ? g_variant_get_string(value, nullptr)
               : "";
    g_variant_unref(value);
    g_variant_unref(menuPath);
    if (path.empty()) return false;
    // A panel says the menu is about to open before it reads it.
    if (GVariant* shown = Call(item, path.c_str(), kMenuInterface, "AboutToShow",
                               g_variant_new("(i)", 0), nullptr)) {
        g_variant_unref(shown);
    }
    const gchar* none[] = {nullptr};
    GVariant* layout = Call(item, path.c_str(), kMenuInterface, "GetLayout",
                            g_variant_new("(ii^as)", 0, -1, none), G_VARIANT_TYPE("(u(ia{sv}av))"));
    if (!layout) return false;
    guint32 revision = 0;
    GVariant* root = nullptr;
    g_variant_get(layout, "(u@(ia{sv}av))", &revision, &root);
    AddLayoutNode(root, true, out);
    g_variant_unref(root);
    g_variant_unref(layout);
    return true;
}

std::vector<TrayMenuItem> TrayHost::Menu() {
    Item item;
    std::string path;
    std::vector<TrayMenuItem> out;
    if (!state_->ReadMenu(item, path, out)) out.clear();
    return out;
}

std::vector<std::wstring> TrayHost::MenuLabels() {
    std::vector<std::wstring> out;
    for (const TrayMenuItem& entry : Menu()) {
        if (entry.visible && !entry.separator) out.push_back(entry.label);
    }
    return out;
}

bool TrayHost::Click(const std::wstring& label) {
    Item item;
    std::string path;
    std::vector<TrayMenuItem> entries;
    if (!state_->ReadMenu(item, path, entries)) return false;
    for (const TrayMenuItem& entry : entries) {
        if (entry.separator || !entry.visible || !entry.enabled || entry.label != label) continue;
        GVariant* done = state_->Call(
            item, path.c_str(), kMenuInterface, "Event",
            g_variant_new("(isvu)", entry.id, "clicked", g_variant_new_int32(0), 0u), nullptr);
        if (!done) return false;
        g_variant_unref(done);
        return true;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->error = "no menu entry to click";
    return false;
}

}  // namespace tomel_test
