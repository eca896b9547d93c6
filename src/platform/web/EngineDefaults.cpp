// The engine's defaults that a page can reach, decided for the views.
#include "platform/web/EngineDefaults.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Folders.h"
#include "platform/core/Text.h"
#include "platform/web/EarlierPageStores.h"
#include "platform/web/NetworkProcessWatch.h"

namespace Korvane::platform {

namespace {

// Page features that no feature of the programs uses and that would reach
// the user's devices, files or desktop, speak, or keep something running
// past the page: workers that outlive it, notifications, pointer lock, the
// page's full screen, the clipboard's script interface, the screen,
// gamepads, speech (recognition and synthesis), sharing, the GPU. The
// engine's pickers of dates and times are switched off with their input
// types (such a field takes typed text), as no page of ours has one.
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
    "SpeechSynthesisAPI",
    "WebShare",
    "WebShareFileAPI",
    "FileSystem",
    "FileSystemWritableStream",
    "MediaSession",
    "WebGPU",
    "InputTypeDate",
    "InputTypeDateTimeLocal",
    "InputTypeTime",
    "InputTypeMonth",
    "InputTypeWeek",
    // A page's IndexedDB and Cache API: our pages keep nothing.
    "IndexedDBAPI",
    "CacheAPI",
    // Media of every kind (with the media elements, switched off in the
    // settings): no page of ours plays sound or video, and the media
    // framework buffers a page's media in files outside the data folder and
    // keeps its registry in the user's cache folder.
    "ManagedMediaSource",
    "MediaRecorder",
    "WebCodecsAudio",
    "WebCodecsVideo",
};

// Context menu items that act on the page's text (editing, copying,
// input methods, spelling) and its media. Anything else (the page's history
// and reloading, which move a view's page where the program's own controls
// do not; open in a new window, download, save, inspect, full screen, an
// item added by someone else) is removed.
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
// show, and not an attachment by the engine's own rule: the disposition
// type (the header's values together, as the engine reads them, up to the
// first ';', without blanks around it) is "attachment" in any case. Any
// other value, an empty one or a file name alone included, is shown.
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
    const bool attachment = g_ascii_strcasecmp(g_strstrip(type), "attachment") == 0;
    g_free(type);
    return !attachment;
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

// A colour field's chooser: none is shown and the field keeps its colour.
gboolean OnColorChooser(WebKitWebView*, WebKitColorChooserRequest* request, gpointer) {
    webkit_color_chooser_request_cancel(request);
    return TRUE;
}

// Printing (window.print, from a page at any time) and the page's
// notifications: handled, with nothing shown.
gboolean ShowNothing(WebKitWebView*, gpointer, gpointer) {
    return TRUE;
}
// The page's full screen: handled, the view stays as it is.
gboolean StayOutOfFullScreen(WebKitWebView*, gpointer) {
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

// The engine's features named in kFeaturesOff, looked up once: the engine
// makes its whole list of features anew at each call, and every view's
// settings switch them off.
const std::vector<WebKitFeature*>& FeaturesOff() {
    static const std::vector<WebKitFeature*> features = [] {
        std::vector<WebKitFeature*> found;
        WebKitFeatureList* all = webkit_settings_get_all_features();
        for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
            WebKitFeature* feature = webkit_feature_list_get(all, i);
            const char* id = webkit_feature_get_identifier(feature);
            for (const char* name : kFeaturesOff) {
                if (g_strcmp0(id, name) == 0) found.push_back(webkit_feature_ref(feature));
            }
        }
        webkit_feature_list_unref(all);
        return found;
    }();
    return features;
}

void SwitchOffFeatures(WebKitSettings* settings) {
    for (WebKitFeature* feature : FeaturesOff()) {
        webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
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
    // WebGL has the graphics driver compile the page's shaders, which it
    // keeps in a cache of its own in the user's cache folder.
    webkit_settings_set_enable_webgl(settings, FALSE);
    // Audio and video elements, Web Audio and media sources: no page of the
    // programs has media, and a page's media would be buffered by the media
    // framework in files of its own outside the data folder (as large as
    // the page's media), and its plug-in registry written to the user's
    // cache folder. Markup and createElement then make unknown elements;
    // what script still reaches is taken by TakeMediaFromScripts, and media
    // loads are refused by the views' content rules (BridgeFrames.h).
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_mediasource(settings, FALSE);
    webkit_settings_set_enable_media_capabilities(settings, FALSE);
    webkit_settings_set_enable_encrypted_media(settings, FALSE);
    SwitchOffFeatures(settings);
}

// What the settings leave of media to a page's script, taken from every
// frame's window before the frame's own script runs (a frame a script makes
// included): the Audio constructor, which still makes a working media
// element where markup and createElement make an unknown one, the media
// elements' interfaces, and media sources, whose type question starts the
// media framework. A page cannot bring a deleted constructor back.
constexpr const char* kNoMediaScript =
    "(function () {"
    "  ['Audio', 'HTMLMediaElement', 'HTMLAudioElement', 'HTMLVideoElement', 'MediaSource',"
    "   'ManagedMediaSource', 'SourceBuffer', 'SourceBufferList'].forEach(function (name) {"
    "    delete window[name]; });"
    "})();";

void TakeMediaFromScripts(WebKitWebView* view) {
    WebKitUserScript* script =
        webkit_user_script_new(kNoMediaScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
    webkit_user_script_unref(script);
}

// --- stored data and memory -------------------------------------------------

// How often the engine's own check looks at a process's memory (on that
// process's main thread; EngineMemoryWatch.h holds the bound from outside).
constexpr double kEngineMemoryCheckSeconds = 0.5;

// The engine's memory bound for a process: asked to free what it can near
// the limit, and ended past it, looked at every kEngineMemoryCheckSeconds.
WebKitMemoryPressureSettings* NewMemoryBound(unsigned megabytes) {
    WebKitMemoryPressureSettings* bound = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(bound, megabytes);
    webkit_memory_pressure_settings_set_kill_threshold(bound, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(bound, kEngineMemoryCheckSeconds);
    return bound;
}

// A context of the views, with its views, for the end of its network
// process.
struct ContextViews {
    WebKitWebContext* context = nullptr;
    bool programPages = false;
    int watch = 0;  // NetworkProcessWatch.h
    std::vector<WebKitWebView*> views;
};

std::vector<ContextViews>& Contexts() {
    static std::vector<ContextViews> contexts;
    return contexts;
}

ContextViews* ContextOf(WebKitWebContext* context) {
    for (ContextViews& c : Contexts()) {
        if (c.context == context) return &c;
    }
    return nullptr;
}

void OnViewGone(gpointer, GObject* gone) {
    for (ContextViews& c : Contexts()) {
        c.views.erase(
            std::remove(c.views.begin(), c.views.end(), reinterpret_cast<WebKitWebView*>(gone)),
            c.views.end());
    }
}

// Marks a view whose page was ended because its context's network process
// ended (TakeNetworkEnd).
constexpr const char* kNetworkEndKey = "tomel-network-ended";

// The network process of `context` ended: its pages lost their cookies,
// storage and connections. Each is ended as a crash of its own process would
// end it, so that its view loads it again or shows its error page. A view of
// the program's own pages hears that it was the network process's end, not
// its page's (the program's own pages do not fill theirs); a view kept apart
// hears it as its page's end: its pages may have caused it. Called once the
// context's next network process is known (NetworkProcessWatch.h), so that
// the pages loaded again use it.
void OnNetworkProcessEnded(WebKitWebContext* context) {
    ContextViews* c = ContextOf(context);
    if (!c) return;
    const std::vector<WebKitWebView*> views = c->views;
    const bool program = c->programPages;
    for (WebKitWebView* view : views) {
        if (!webkit_web_view_get_uri(view)) continue;
        if (program) g_object_set_data(G_OBJECT(view), kNetworkEndKey, GINT_TO_POINTER(1));
        webkit_web_view_terminate_web_process(view);
    }
}

// Nothing is kept: the engine's ephemeral data manager keeps cookies,
// storage and cache in memory. Its network process gets its memory bound
// before it first starts.
WebKitWebsiteDataManager* NewDataManager() {
    WebKitMemoryPressureSettings* bound = NewMemoryBound(kNetworkProcessMemoryMB);
    webkit_website_data_manager_set_memory_pressure_settings(bound);
    webkit_memory_pressure_settings_free(bound);
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "is-ephemeral", TRUE, nullptr));
    // Sign-in answers of HTTP authentication are not kept in the desktop's
    // keyring.
    webkit_website_data_manager_set_persistent_credential_storage_enabled(manager, FALSE);
    return manager;
}

// The bound of the shaders' cache, as Mesa and NVIDIA read it.
constexpr const char* kShaderCacheSize = "32M";
constexpr const char* kShaderCacheBytes = "33554432";

// The graphics driver keeps the shaders it compiles for the engine (the
// program's own and the page processes', which inherit the environment) in
// the user's cache folder. Mesa's and NVIDIA's caches are moved to the data
// folder's "shaders" folder, within a bound, before the engine first draws:
// without them every start compiled the engine's shaders anew (half a
// second before the first page was painted, with Mesa's software
// renderer). No page compiles a shader of its own (WebGL and WebGPU are
// off): the cache holds the engine's. Without a data folder, they are off.
void KeepShadersIn(const std::string& dataFolder) {
    if (dataFolder.empty()) {
        g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
        g_setenv("__GL_SHADER_DISK_CACHE", "0", TRUE);
        return;
    }
    const std::string folder = dataFolder + "/shaders";
    g_setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), TRUE);
    g_setenv("MESA_SHADER_CACHE_MAX_SIZE", kShaderCacheSize, TRUE);
    g_unsetenv("MESA_SHADER_CACHE_DISABLE");
    g_setenv("__GL_SHADER_DISK_CACHE_PATH", folder.c_str(), TRUE);
    g_setenv("__GL_SHADER_DISK_CACHE_SIZE", kShaderCacheBytes, TRUE);
    g_unsetenv("__GL_SHADER_DISK_CACHE");
}

// The media framework that the page processes start for a picture, a
// frame's document or a background of a media type (and for the media the
// scripts no longer reach) writes its plug-in registry into the user's
// cache folder, at its first start in a process. The engine's processes,
// which inherit the environment, keep it in the data folder's "gstreamer"
// folder (the runtime folder's without a data folder).
void KeepMediaRegistryIn(const std::string& dataFolder) {
    std::string folder = dataFolder;
    if (folder.empty()) folder = WideToUtf8(RuntimeFolder());
    if (folder.empty()) return;
    g_setenv("GST_REGISTRY_1_0", (folder + "/gstreamer/registry.bin").c_str(), TRUE);
}

// --- the network process -----------------------------------------------------

void OnCookiesAnswered(GObject* manager, GAsyncResult* result, gpointer heard) {
    const std::unique_ptr<std::function<void()>> call(static_cast<std::function<void()>*>(heard));
    GList* cookies = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(manager),
                                                                  result, nullptr);
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    (*call)();
}

// The context's cookies are asked for: after an end of the network process
// the engine answers once it has handled that end (its next request then
// starts a new process).
void AskEngine(WebKitWebContext* context, std::function<void()> heard) {
    webkit_cookie_manager_get_all_cookies(webkit_web_context_get_cookie_manager(context), nullptr,
                                          OnCookiesAnswered,
                                          new std::function<void()>(std::move(heard)));
}

// A load in a view of the context, made and dropped here: the engine starts
// the context's network process inside the load where the context has none
// (an answer to a request of the context's data manager does not always
// start one; a view's load does).
void StartNetworkProcess(WebKitWebContext* context) {
    auto* view = WEBKIT_WEB_VIEW(
        g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr)));
    webkit_web_view_load_uri(view, "about:blank");
    gtk_widget_destroy(GTK_WIDGET(view));
    g_object_unref(view);
}

// A context of the views, its network process started while its data
// manager is made.
WebKitWebContext* MakeContext() {
    WebKitWebsiteDataManager* manager = NewDataManager();
    WebKitMemoryPressureSettings* bound = NewMemoryBound(kWebProcessMemoryMB);
    auto* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                        "memory-pressure-settings", bound, nullptr));
    webkit_memory_pressure_settings_free(bound);
    g_object_unref(manager);
    return context;
}

}  // namespace

WebKitWebContext* NewViewContext(const std::string& dataFolder, bool programPages) {
    KeepShadersIn(dataFolder);
    KeepMediaRegistryIn(dataFolder);
    if (programPages) RemoveEarlierPageStores(dataFolder);
    WebKitWebContext* context = nullptr;
    const int watch = WatchNetworkProcess([&context] {
        context = MakeContext();
        NetworkProcessCalls calls;
        calls.askEngine = [context](std::function<void()> heard) {
            AskEngine(context, std::move(heard));
        };
        calls.start = [context] { StartNetworkProcess(context); };
        calls.ended = [context] { OnNetworkProcessEnded(context); };
        return calls;
    });
    // Pages are read one at a time: the engine's smallest caches in memory
    // that still keep a page's resources while it is shown.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    ContextViews views;
    views.context = context;
    views.programPages = programPages;
    views.watch = watch;
    Contexts().push_back(views);
    WatchEngineMemory();
    return context;
}

void ApplyEngineDefaults(WebKitWebView* view) {
    ApplySettings(webkit_web_view_get_settings(view));
    TakeMediaFromScripts(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
    g_signal_connect(view, "authenticate", G_CALLBACK(OnAuthenticate), nullptr);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(OnFileChooser), nullptr);
    g_signal_connect(view, "run-color-chooser", G_CALLBACK(OnColorChooser), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermission), nullptr);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(OnPermissionQuery), nullptr);
    g_signal_connect(view, "print", G_CALLBACK(ShowNothing), nullptr);
    g_signal_connect(view, "show-notification", G_CALLBACK(ShowNothing), nullptr);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(StayOutOfFullScreen), nullptr);
    if (ContextViews* c = ContextOf(webkit_web_view_get_context(view))) {
        c->views.push_back(view);
        g_object_weak_ref(G_OBJECT(view), OnViewGone, nullptr);
    }
}

bool TakeNetworkEnd(WebKitWebView* view) {
    if (!g_object_get_data(G_OBJECT(view), kNetworkEndKey)) return false;
    g_object_set_data(G_OBJECT(view), kNetworkEndKey, nullptr);
    return true;
}

bool NetworkProcessJustEnded(WebKitWebView* view) {
    const ContextViews* c = ContextOf(webkit_web_view_get_context(view));
    return c && NetworkProcessEndedWithin(c->watch, kNetworkEndFailuresMs);
}

std::vector<std::string> MissingFeaturesOff() {
    std::vector<std::string> missing;
    const std::vector<WebKitFeature*>& off = FeaturesOff();
    for (const char* name : kFeaturesOff) {
        if (std::none_of(off.begin(), off.end(), [name](WebKitFeature* feature) {
                return g_strcmp0(webkit_feature_get_identifier(feature), name) == 0;
            })) {
            missing.emplace_back(name);
        }
    }
    return missing;
}

}  // namespace Korvane::platform
