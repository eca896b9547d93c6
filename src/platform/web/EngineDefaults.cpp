// The engine's defaults that a page can reach, decided for the views.
#include "platform/web/EngineDefaults.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace Korvane::platform {

namespace {

// What the pages of one site may keep, and all sites together before the
// engine drops the least used (the stores the engine bounds by share of the
// disk; local storage it bounds by itself, 5 MB a site). Our own pages keep
// nothing.
constexpr double kSiteStorageBytes = 50.0 * 1024 * 1024;
constexpr double kAllStorageBytes = 200.0 * 1024 * 1024;
// Where the size of the disk cannot be read, one as large as this is
// assumed: the bounds come out smaller, never larger.
constexpr double kAssumedDiskBytes = 1024.0 * 1024 * 1024 * 1024 * 16;

// Page features that no feature of the programs uses and that would reach
// the user's devices, files or desktop, or keep something running past the
// page: workers that outlive it, notifications, pointer lock, the page's
// full screen, the clipboard's script interface, the screen, gamepads,
// speech, sharing.
constexpr const char* kFeaturesOff[] = {
    "ServiceWorkers",
    "ServiceWorkerNavigationPreload",
    "Notifications",
    "NotificationEvent",
    "PushAPI",
    "PointerLock",
    "FullScreen",
    "AsyncClipboardAPI",
    "ScreenCapture",
    "ScreenWakeLockAPI",
    "ScreenOrientationLockingAPI",
    "Gamepads",
    "SpeechRecognition",
    "WebShare",
    "WebShareFileAPI",
    "FileSystem",
    "FileSystemWritableStream",
    "MediaSession",
    // A page's IndexedDB and Cache API: the engine bounds what they keep,
    // but not the blobs in IndexedDB. Our pages keep nothing.
    "IndexedDBAPI",
    "CacheAPI",
};

// Context menu items that act inside the page: editing and copying, the
// page's history, its media. Anything else (open in a new window, download,
// save, inspect, full screen, an item added by someone else) is removed.
constexpr WebKitContextMenuAction kMenuActionsKept[] = {
    WEBKIT_CONTEXT_MENU_ACTION_COPY,
    WEBKIT_CONTEXT_MENU_ACTION_CUT,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
    WEBKIT_CONTEXT_MENU_ACTION_DELETE,
    WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
    WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
    WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
    WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
    WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
    WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR,
    WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU,
    WEBKIT_CONTEXT_MENU_ACTION_BOLD,
    WEBKIT_CONTEXT_MENU_ACTION_ITALIC,
    WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE,
    WEBKIT_CONTEXT_MENU_ACTION_OUTLINE,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
    WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
    WEBKIT_CONTEXT_MENU_ACTION_STOP,
    WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
    WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY,
    WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE,
    WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE,
    WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS,
    WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP,
};

// --- downloads -------------------------------------------------------------

// A download that reaches the context anyway (a link's download attribute,
// a menu item, a response no rule saw) ends before it has a destination.
gboolean OnDecideDestination(WebKitDownload* download, gchar*, gpointer) {
    webkit_download_cancel(download);
    return TRUE;  // no destination: nothing is written
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
    webkit_download_cancel(download);
}

// Whether the view would show the response as a document: a type it can
// show, and no disposition but "inline" (the header's values together, as
// the engine reads them).
bool IsShownResponse(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return false;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers =
        response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* disposition =
        headers ? soup_message_headers_get_list(headers, "Content-Disposition") : nullptr;
    if (!disposition) return true;
    const char* end = std::strchr(disposition, ';');
    gchar* type = g_strndup(disposition,
                            end ? static_cast<gsize>(end - disposition) : std::strlen(disposition));
    const bool shown = g_ascii_strcasecmp(g_strstrip(type), "inline") == 0;
    g_free(type);
    return shown;
}

// Runs after the view's own rules, where they let the engine decide: a
// response the engine would save instead of showing is ignored (the frame
// keeps what it had).
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (IsShownResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision))) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// --- the engine's dialogs ----------------------------------------------------

// alert, confirm, prompt and the question before leaving a page: nothing is
// shown; confirm answers no, prompt null (no text set), and the page may go.
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
            break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
            break;
        default:
            break;
    }
    return TRUE;
}

gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
    webkit_authentication_request_cancel(request);
    return TRUE;
}

gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
    webkit_file_chooser_request_cancel(request);
    return TRUE;
}

gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean OnPermissionQuery(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
    webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

// Printing (window.print, from a page at any time), the page's full screen
// and its notifications: handled, with nothing shown.
gboolean Refused(WebKitWebView*, gpointer, gpointer) {
    return TRUE;
}
gboolean RefusedPlain(WebKitWebView*, gpointer) {
    return TRUE;
}

// --- the context menu ------------------------------------------------------

bool IsKeptMenuItem(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return true;
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    return std::find(std::begin(kMenuActionsKept), std::end(kMenuActionsKept), action) !=
           std::end(kMenuActionsKept);
}

// Keeps the items that act inside the page, without separators at the ends
// or two in a row; no menu when none is left.
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer) {
    std::vector<WebKitContextMenuItem*> dropped;
    bool lastSeparator = true;  // a separator first is dropped
    for (GList* it = webkit_context_menu_get_items(menu); it; it = it->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(it->data);
        const bool separator = webkit_context_menu_item_is_separator(item);
        if (!IsKeptMenuItem(item) || (separator && lastSeparator)) {
            dropped.push_back(item);
            continue;
        }
        lastSeparator = separator;
    }
    for (WebKitContextMenuItem* item : dropped) webkit_context_menu_remove(menu, item);
    const guint n = webkit_context_menu_get_n_items(menu);
    if (n > 0) {
        WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, n - 1);
        if (webkit_context_menu_item_is_separator(last)) webkit_context_menu_remove(menu, last);
    }
    return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

// --- settings ----------------------------------------------------------------

void SwitchOffFeatures(WebKitSettings* settings) {
    WebKitFeatureList* all = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(all, i);
        const char* id = webkit_feature_get_identifier(feature);
        for (const char* off : kFeaturesOff) {
            if (g_strcmp0(id, off) == 0)
                webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(all);
}

void ApplySettings(WebKitSettings* settings) {
    // A script's window.open without the user's input gets no window (the
    // engine gives the page null and tells the view nothing); one made while
    // the user's input is handled comes to the view's "create" handler.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_enable_fullscreen(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, FALSE);
    webkit_settings_set_enable_mock_capture_devices(settings, FALSE);
    webkit_settings_set_enable_webrtc(settings, FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_top_navigation_to_data_urls(settings, FALSE);
    SwitchOffFeatures(settings);
}

// --- stored data -------------------------------------------------------------

double DiskBytes(const std::string& folder) {
    GFile* file = g_file_new_for_path(folder.c_str());
    GFileInfo* info =
        g_file_query_filesystem_info(file, G_FILE_ATTRIBUTE_FILESYSTEM_SIZE, nullptr, nullptr);
    double size = 0;
    if (info) {
        size = static_cast<double>(
            g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_FILESYSTEM_SIZE));
        g_object_unref(info);
    }
    g_object_unref(file);
    return size > 0 ? size : kAssumedDiskBytes;
}

// The engine bounds pages' stored data as shares of the disk its folder is
// on: the shares of our bounds. Properties the engine lacks are left out.
WebKitWebsiteDataManager* NewDataManager(const std::string& dataFolder) {
    const bool keep = !dataFolder.empty();
    const std::string base = dataFolder + "/webkit";
    const double disk = DiskBytes(keep ? dataFolder : std::string("/"));
    auto* type = static_cast<GObjectClass*>(g_type_class_ref(WEBKIT_TYPE_WEBSITE_DATA_MANAGER));
    std::vector<const char*> names;
    std::vector<GValue> values;
    auto add = [&](const char* name, auto set) {
        if (!g_object_class_find_property(type, name)) return;
        names.push_back(name);
        values.emplace_back();
        set(&values.back());
    };
    if (keep) {
        add("base-data-directory", [&](GValue* v) {
            g_value_init(v, G_TYPE_STRING);
            g_value_set_string(v, base.c_str());
        });
        add("base-cache-directory", [&](GValue* v) {
            g_value_init(v, G_TYPE_STRING);
            g_value_set_string(v, (base + "/cache").c_str());
        });
    } else {
        add("is-ephemeral", [](GValue* v) {
            g_value_init(v, G_TYPE_BOOLEAN);
            g_value_set_boolean(v, TRUE);
        });
    }
    add("origin-storage-ratio", [&](GValue* v) {
        g_value_init(v, G_TYPE_DOUBLE);
        g_value_set_double(v, std::min(1.0, kSiteStorageBytes / disk));
    });
    add("total-storage-ratio", [&](GValue* v) {
        g_value_init(v, G_TYPE_DOUBLE);
        g_value_set_double(v, std::min(1.0, kAllStorageBytes / disk));
    });
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new_with_properties(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, static_cast<guint>(names.size()), names.data(),
        values.data()));
    for (GValue& v : values) g_value_unset(&v);
    g_type_class_unref(type);
    // Sign-in answers of HTTP authentication are not kept in the desktop's
    // keyring; workers registered by an earlier run are never served.
    webkit_website_data_manager_set_persistent_credential_storage_enabled(manager, FALSE);
    webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS, 0,
                                      nullptr, nullptr, nullptr);
    return manager;
}

}  // namespace

WebKitWebContext* NewViewContext(const std::string& dataFolder) {
    WebKitWebsiteDataManager* manager = NewDataManager(dataFolder);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    return context;
}

void ApplyEngineDefaults(WebKitWebView* view) {
    ApplySettings(webkit_web_view_get_settings(view));
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
    g_signal_connect(view, "authenticate", G_CALLBACK(OnAuthenticate), nullptr);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(OnFileChooser), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermission), nullptr);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(OnPermissionQuery), nullptr);
    g_signal_connect(view, "print", G_CALLBACK(Refused), nullptr);
    g_signal_connect(view, "show-notification", G_CALLBACK(Refused), nullptr);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(RefusedPlain), nullptr);
}

}  // namespace Korvane::platform
