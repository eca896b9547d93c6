// The web view on WebKitGTK.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/core/DesktopOpen.h"
#include "platform/core/Folders.h"
#include "platform/core/Text.h"
#include "platform/gui/NativeHost.h"
#include "platform/gui/Window.h"
#include "platform/web/BridgeCodec.h"
#include "platform/web/BridgeFrames.h"
#include "platform/web/BridgeScript.h"
#include "platform/web/BridgeTrust.h"
#include "platform/web/EngineDefaults.h"
#include "platform/web/HeldKeys.h"
#include "platform/web/OutsideAddress.h"
#include "platform/web/ViewKeys.h"
#include "platform/web/WebView.h"

namespace Korvane::platform {

namespace {

constexpr const char* kViewKey = "tomel-web-view";
// Keeps the page from scrolling by itself: no scroll bars, no wheel
// scrolling; the page's own script can still scroll.
constexpr const char* kNoScrollStyle = "html, body { overflow: hidden !important; }";
constexpr const char* kNotAvailable = "window.external is not available to this page";

std::mutex g_openerMutex;
std::function<void(const std::string&)> g_opener;

bool HasScheme(const std::string& uri, std::initializer_list<const char*> schemes) {
    const size_t colon = uri.find(':');
    if (colon == std::string::npos) return false;
    const std::string scheme = uri.substr(0, colon);
    for (const char* known : schemes) {
        if (g_ascii_strcasecmp(scheme.c_str(), known) == 0) return true;
    }
    return false;
}

// An address that only a program of the desktop carries out: mail and
// telephone links.
bool IsDesktopAddress(const std::string& uri) {
    return HasScheme(uri, {"mailto", "tel"});
}

std::string ValidUtf8(const std::string& s) {
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
    gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out = fixed;
    g_free(fixed);
    return out;
}

// A mail or telephone address goes with only the parts such a link needs
// (OutsideAddress.h).
void OpenOutside(const std::string& address) {
    const std::string uri = IsDesktopAddress(address) ? CleanDesktopAddress(address) : address;
    std::function<void(const std::string&)> opener;
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        opener = g_opener;
    }
    if (opener) {
        opener(uri);
        return;
    }
    if (!HasScheme(uri, {"http", "https"}) && !IsDesktopAddress(uri)) return;
    OpenWithDesktop(uri);
}

// Whether the engine can fetch an address of this scheme: the schemes it
// serves itself and the bridge's. A navigation to any other scheme gets no
// response, only a failure.
bool EngineLoadsAddress(const std::string& uri) {
    if (uri.find(':') == std::string::npos) return true;
    return HasScheme(uri, {"http", "https", "file", "data", "blob", "about", kBridgeScheme});
}

// The origin that the requests of a page at `uri` carry in their "Origin"
// field: "null" for files (the engine gives them an opaque origin), else
// scheme, host and a port other than the scheme's own.
std::string RequestOriginOf(const std::string& uri) {
    if (uri.empty()) return {};
    if (HasScheme(uri, {"file"})) return "null";
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri.c_str());
    if (!origin) return {};
    gchar* text = webkit_security_origin_to_string(origin);  // none when opaque
    const std::string out = text ? text : "null";
    g_free(text);
    webkit_security_origin_unref(origin);
    return out;
}

// The "Origin" field of a bridge request; empty without one.
std::string RequestOrigin(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    return origin ? origin : "";
}

// Whether two addresses can belong to one document that moved within itself:
// the same scheme, host and port, and for files the same file.
bool SameDocumentOrigin(const std::string& a, const std::string& b) {
    GUri* ua = g_uri_parse(a.c_str(), G_URI_FLAGS_NONE, nullptr);
    GUri* ub = g_uri_parse(b.c_str(), G_URI_FLAGS_NONE, nullptr);
    bool same = ua && ub && g_strcmp0(g_uri_get_scheme(ua), g_uri_get_scheme(ub)) == 0 &&
                g_strcmp0(g_uri_get_host(ua), g_uri_get_host(ub)) == 0 &&
                g_uri_get_port(ua) == g_uri_get_port(ub);
    if (same && g_strcmp0(g_uri_get_scheme(ua), "file") == 0) {
        same = g_strcmp0(g_uri_get_path(ua), g_uri_get_path(ub)) == 0;
    }
    if (ua) g_uri_unref(ua);
    if (ub) g_uri_unref(ub);
    return same;
}

// Whether the CA bundle of TOMEL_CA_BUNDLE vouches for the certificate of
// `host` (and port): a whole chain to one of its authorities, valid now, for
// that host name or address.
bool IsVouchedForByBundle(GTlsCertificate* certificate, const std::string& host, int port) {
    const char* bundle = std::getenv("TOMEL_CA_BUNDLE");
    if (!certificate || !bundle || *bundle == '\0') return false;
    GError* error = nullptr;
    GTlsDatabase* db = g_tls_file_database_new(bundle, &error);
    if (!db) {
        g_clear_error(&error);
        return false;
    }
    GSocketConnectable* identity =
        g_network_address_new(host.c_str(), static_cast<guint16>(port > 0 ? port : 443));
    const GTlsCertificateFlags flags =
        g_tls_database_verify_chain(db, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                    identity, nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
    const bool ok = error == nullptr && flags == 0;
    g_clear_error(&error);
    g_object_unref(identity);
    g_object_unref(db);
    return ok;
}

class WebKitView;

// The script world in which the view moves the page's focus.
constexpr const char* kKeyboardWorld = "tomel-keyboard";

// A Tab into the page waiting for the page's focus to go back to its start.
struct TabState {
    std::shared_ptr<std::atomic<bool>> alive;
    bool forward;
};

// A call of a page function in flight: the view may be gone when it ends.
struct CallState {
    std::shared_ptr<std::atomic<bool>> alive;
    WebView::CallDone done;
};

ScriptValue FromJsc(JSCValue* v) {
    if (!v || jsc_value_is_undefined(v)) return ScriptValue();
    if (jsc_value_is_null(v)) return ScriptValue::MakeNull();
    if (jsc_value_is_boolean(v)) return ScriptValue::FromBool(jsc_value_to_boolean(v));
    if (jsc_value_is_number(v)) return ScriptValue::FromNumber(jsc_value_to_double(v));
    gchar* text = jsc_value_to_string(v);
    ScriptValue out = ScriptValue::FromText(Utf8ToWide(text ? text : ""));
    g_free(text);
    return out;
}

class WebKitView final : public WebView {
public:
    WebKitView(WebKitWebView* view, WebKitUserContentManager* content,
               const WebViewOptions& options)
        : view_(view), content_(content), options_(options) {
        g_object_ref(content_);
        g_object_set_data(G_OBJECT(view_), kViewKey, this);
        g_signal_connect(view_, "destroy", G_CALLBACK(OnDestroy), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
        g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
        g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), this);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
        g_signal_connect(view_, "resource-load-started", G_CALLBACK(OnResourceLoadStarted), this);
        g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitle), this);
        g_signal_connect(view_, "notify::uri", G_CALLBACK(OnUri), this);
        g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
        g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
        g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
        g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
        g_signal_connect(view_, "button-press-event", G_CALLBACK(OnButtonPress), this);
        g_signal_connect(view_, "key-press-event", G_CALLBACK(OnKeyPress), this);
        WatchHeldKeys(gtk_widget_get_display(GTK_WIDGET(view_)));
        g_signal_connect(view_, "scroll-event", G_CALLBACK(OnScroll), this);
        g_signal_connect(view_, "query-tooltip", G_CALLBACK(OnQueryTooltip), this);
        g_signal_connect(view_, "motion-notify-event", G_CALLBACK(OnMotion), this);
        g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessEnded), this);

        const std::string script = MakeBridgeScript();
        WebKitUserScript* us =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content_, us);
        webkit_user_script_unref(us);
        ApplyOptions();
        // Loads wait until the engine keeps the page's frames off the bridge.
        WhenBridgeFrameFilterReady([this, alive = alive_](WebKitUserContentFilter* filter) {
            if (*alive) GuardFrames(filter);
        });
    }

    ~WebKitView() override {
        *alive_ = false;
        if (view_) {
            g_signal_handlers_disconnect_by_data(view_, this);
            g_object_set_data(G_OBJECT(view_), kViewKey, nullptr);
            webkit_web_view_stop_loading(view_);
        }
        if (noScroll_) webkit_user_style_sheet_unref(noScroll_);
        g_signal_handlers_disconnect_by_data(content_, this);
        g_object_unref(content_);
    }

    void SetEvents(IWebViewEvents* events) override { events_ = events; }

    void SetOptions(const WebViewOptions& options) override {
        options_ = options;
        ApplyOptions();
    }

    void LoadUri(const std::string& uri) override {
        if (!view_) return;
        if (loadsHeld_) {
            heldUri_ = uri;
            return;
        }
        ownLoadPending_ = true;
        webkit_web_view_load_uri(view_, uri.c_str());
    }
    void Reload() override {
        if (!view_ || loadsHeld_) return;
        ownLoadPending_ = true;
        webkit_web_view_reload(view_);
    }

    bool HasDocument() const override { return view_ && hasDocument_; }

    // The page's focus goes back to its start, then the engine's own Tab
    // moves it to the first field (Shift+Tab: the last), as for a Tab of
    // the user's from outside the page. The start is set in a world of our
    // own, out of the page's scripts' reach, before the key goes. A page
    // without a field keeps the keyboard with none focused (so that its
    // keys scroll it); the next Tab passes the focus on.
    void FocusByTab(bool forward) override {
        if (!view_) return;
        if (!gtk_widget_has_focus(GTK_WIDGET(view_))) gtk_widget_grab_focus(GTK_WIDGET(view_));
        enteringByTab_ = true;
        auto* state = new TabState{alive_, forward};
        webkit_web_view_evaluate_javascript(
            view_, "if (document.activeElement) document.activeElement.blur();", -1, kKeyboardWorld,
            nullptr, nullptr, OnFocusReset, state);
    }

    // The page gave its focus back: Tab passed its last field. The view's
    // own Tab into a page without a field gives it back too: that one is
    // kept (FocusByTab).
    void FocusLeaves(bool forward) {
        if (std::exchange(enteringByTab_, false)) return;
        if (events_) events_->OnFocusLeaves(forward);
    }

    bool CallFunction(const std::wstring& name, const std::vector<std::wstring>& arguments,
                      CallDone done) override {
        if (!HasDocument()) return false;
        // The function's name, its arguments (an object keyed "0", "1"...)
        // and their count arrive as variables of the body.
        static const char kBody[] =
            "var f = window[n];\n"
            "if (typeof f !== 'function') throw new TypeError('no function ' + n);\n"
            "var list = [];\n"
            "for (var i = 0; i < c; i++) list.push(a[String(i)]);\n"
            "var r = f.apply(window, list);\n"
            "if (r !== null && (typeof r === 'object' || typeof r === 'function')) r = String(r);\n"
            "return r;";
        GVariantBuilder args;
        g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            g_variant_builder_add(
                &args, "{sv}", std::to_string(i).c_str(),
                g_variant_new_string(ValidUtf8(WideToUtf8(arguments[i])).c_str()));
        }
        GVariantBuilder dict;
        g_variant_builder_init(&dict, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&dict, "{sv}", "n",
                              g_variant_new_string(ValidUtf8(WideToUtf8(name)).c_str()));
        g_variant_builder_add(&dict, "{sv}", "a", g_variant_builder_end(&args));
        g_variant_builder_add(&dict, "{sv}", "c",
                              g_variant_new_int32(static_cast<gint32>(arguments.size())));
        auto* state = new CallState{alive_, std::move(done)};
        webkit_web_view_call_async_javascript_function(view_, kBody, -1,
                                                       g_variant_builder_end(&dict), nullptr,
                                                       nullptr, nullptr, OnCallDone, state);
        return true;
    }

    // The bridge request of this view's page. Whether the page may call at
    // all is decided first, from what the request says beside its body: a
    // page that may not call never has its body read or parsed.
    void Answer(WebKitURISchemeRequest* request) {
        // Only a request of the shown page's own origin is answered in a
        // way it can read: one of a frame of another site gets no answer.
        const std::string origin = RequestOrigin(request);
        const std::string pageOrigin = RequestOriginOf(committedUri_);
        if (origin.empty() || origin != pageOrigin) {
            Reply(request, EncodeBridgeError(kNotAvailable), "");
            return;
        }
        // Our pages only, and only the document the view shows: its script
        // tells its own key first, before any other script of the page can
        // run; frames never get the script, and the engine refuses every
        // request of theirs (BridgeFrames.h). A file page's origin ("null")
        // is also that of a sandboxed frame of any site, so without the
        // engine's rule a file page gets no answer.
        const bool trusted = events_ && IsBridgeTrustedUri(committedUri_) &&
                             (framesGuarded_ || pageOrigin != "null");
        if (!trusted) {
            Reply(request, EncodeBridgeError(kNotAvailable), origin);
            return;
        }
        // A body past the bounds is not read to its end, nor parsed.
        std::string body;
        BridgeCall call;
        const BridgeBody decoded =
            ReadBody(request, &body) ? DecodeBridgeCall(body, &call) : BridgeBody::Bad;
        if (decoded == BridgeBody::TooLarge) {
            Reply(request, EncodeBridgeError("window.external: the call is too large"), origin);
            return;
        }
        if (decoded != BridgeBody::Call) {
            Reply(request, EncodeBridgeError("window.external: bad request"), origin);
            return;
        }
        if (call.open) {
            const bool taken = documentKey_.empty() && IsBridgeKey(call.key);
            if (taken) documentKey_ = call.key;
            Reply(request,
                  taken ? EncodeBridgeAnswer(ScriptValue()) : EncodeBridgeError(kNotAvailable),
                  origin);
            return;
        }
        if (documentKey_.empty() || call.key != documentKey_) {
            Reply(request, EncodeBridgeError(kNotAvailable), origin);
            return;
        }
        ScriptValue result;
        // The owner may close the view while it runs: nothing of the view is
        // touched after the call.
        BridgeResult r =
            events_->OnBridgeCall(call.name, call.propertyGet, call.arguments, &result);
        if (r != BridgeResult::Handled) {
            Reply(
                request,
                EncodeBridgeError("window.external." + WideToUtf8(call.name) + " is not supported"),
                origin);
            return;
        }
        Reply(request, EncodeBridgeAnswer(result), origin);
    }

private:
    void ApplyOptions() {
        if (!options_.scrollBars && !noScroll_) {
            noScroll_ =
                webkit_user_style_sheet_new(kNoScrollStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
            webkit_user_content_manager_add_style_sheet(content_, noScroll_);
        } else if (options_.scrollBars && noScroll_) {
            webkit_user_content_manager_remove_style_sheet(content_, noScroll_);
            webkit_user_style_sheet_unref(noScroll_);
            noScroll_ = nullptr;
        }
    }

    // The engine's rule that keeps frames off the bridge is in place (or
    // could not be made: filter is null); the load asked for meanwhile
    // starts.
    void GuardFrames(WebKitUserContentFilter* filter) {
        if (filter) webkit_user_content_manager_add_filter(content_, filter);
        framesGuarded_ = filter != nullptr;
        loadsHeld_ = false;
        if (!heldUri_.empty()) {
            const std::string uri = std::move(heldUri_);
            heldUri_.clear();
            LoadUri(uri);
        }
    }

    // The body of a POST request; read up to a little past the bound of a
    // call's body (DecodeBridgeCall refuses it then).
    static bool ReadBody(WebKitURISchemeRequest* request, std::string* body) {
        if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0) {
            return false;
        }
        GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
        if (!in) return false;
        char buf[65536];
        bool ok = true;
        for (;;) {
            gssize n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            body->append(buf, static_cast<std::size_t>(n));
            if (body->size() > kMaxBridgeBytes) break;
        }
        g_object_unref(in);
        return ok;
    }

    // `allowOrigin`: the origin that may read the answer; empty: none.
    static void Reply(WebKitURISchemeRequest* request, std::string json,
                      const std::string& allowOrigin) {
        const gsize size = json.size();
        GBytes* bytes = g_bytes_new_take(g_strdup(json.c_str()), size);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
        WebKitURISchemeResponse* resp =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
        webkit_uri_scheme_response_set_content_type(resp, "application/json; charset=utf-8");
        SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        if (!allowOrigin.empty()) {
            soup_message_headers_append(h, "Access-Control-Allow-Origin", allowOrigin.c_str());
        }
        soup_message_headers_append(h, "Cache-Control", "no-store");
        webkit_uri_scheme_response_set_http_headers(resp, h);
        webkit_uri_scheme_request_finish_with_response(request, resp);
        g_object_unref(resp);
        g_object_unref(stream);
    }

public:
    static void Refuse(WebKitURISchemeRequest* request) {
        Reply(request, EncodeBridgeError(kNotAvailable), "");
    }

    // The window the view fills; pointer input is reported to it.
    void SetHost(HWindow host) { host_ = host; }

private:
    // The page handles the pointer itself; the host window is told of left
    // clicks, double clicks and wheel turns as window messages, as a window
    // of its own would be, and the page still gets them.
    static WParam KeysOf(guint state) {
        WParam keys = 0;
        if (state & GDK_CONTROL_MASK) {
            keys |= MK_CONTROL;
        }
        if (state & GDK_SHIFT_MASK) {
            keys |= MK_SHIFT;
        }
        if (state & GDK_BUTTON1_MASK) {
            keys |= MK_LBUTTON;
        }
        return keys;
    }
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton* e, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        // A press of the user's (not one a program sent) lets the page hand
        // one address to the desktop for a while (TakeHandOver).
        if (e->type == GDK_BUTTON_PRESS && !e->send_event) v->UserActed();
        if (!v->host_ || e->button != 1) {
            return FALSE;
        }
        const LParam at = MakeLParam(static_cast<int>(e->x), static_cast<int>(e->y));
        if (e->type == GDK_BUTTON_PRESS) {
            PostMessage(v->host_, WM_LBUTTONDOWN, KeysOf(e->state) | MK_LBUTTON, at);
        } else if (e->type == GDK_2BUTTON_PRESS) {
            PostMessage(v->host_, WM_LBUTTONDBLCLK, KeysOf(e->state) | MK_LBUTTON, at);
        }
        return FALSE;
    }
    // A key of the user's in the page is the user's act as a click is
    // (IsUserActivationKey): Enter on a focused link opens it as a click
    // does. A key held down is one act until the X server has it go up,
    // however often it repeats and wherever the keyboard went meanwhile, and
    // a key the view gave back unhandled comes to it once more: neither
    // gives anything new (TakeKeyDown).
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* e, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        if (!e->send_event) v->enteringByTab_ = false;
        if (!IsUserActivationKey(*e)) return FALSE;
        if (!TakeKeyDown(*e)) return FALSE;
        v->UserActed();
        return FALSE;
    }
    static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        if (!v->host_) {
            return FALSE;
        }
        int delta = 0;
        if (e->direction == GDK_SCROLL_UP) {
            delta = WHEEL_DELTA;
        } else if (e->direction == GDK_SCROLL_DOWN) {
            delta = -WHEEL_DELTA;
        } else if (e->direction == GDK_SCROLL_SMOOTH && e->delta_y != 0) {
            delta = e->delta_y < 0 ? WHEEL_DELTA : -WHEEL_DELTA;
        }
        if (delta == 0) {
            return FALSE;
        }
        const WParam keys = KeysOf(e->state);
        PostMessage(v->host_, WM_MOUSEWHEEL, MakeWParam(static_cast<int>(keys), delta),
                    MakeLParam(static_cast<int>(e->x_root), static_cast<int>(e->y_root)));
        return FALSE;
    }

    // A new page takes the old one's tip away: the engine tells the view of
    // a new tip only once the pointer moves, so until then the view gives
    // none (its query stops before the engine's answer).
    void HoldTooltip() {
        tipHeld_ = true;
        gtk_widget_trigger_tooltip_query(GTK_WIDGET(view_));
    }
    static gboolean OnQueryTooltip(GtkWidget* widget, gint, gint, gboolean, GtkTooltip*,
                                   gpointer self) {
        if (static_cast<WebKitView*>(self)->tipHeld_) {
            g_signal_stop_emission_by_name(widget, "query-tooltip");
        }
        return FALSE;
    }
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
        if (!e->send_event) static_cast<WebKitView*>(self)->tipHeld_ = false;
        return FALSE;
    }

    static void OnDestroy(GtkWidget*, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        g_signal_handlers_disconnect_by_data(v->view_, v);
        g_object_set_data(G_OBJECT(v->view_), kViewKey, nullptr);
        v->view_ = nullptr;
    }

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        switch (event) {
            case WEBKIT_LOAD_STARTED: {
                v->HoldTooltip();
                v->failed_ = false;
                v->ownLoadPending_ = false;
                v->topReported_ = false;
                break;
            }
            case WEBKIT_LOAD_REDIRECTED:
                break;
            case WEBKIT_LOAD_COMMITTED: {
                v->HoldTooltip();
                const char* uri = webkit_web_view_get_uri(view);
                v->committedUri_ = uri ? uri : "";
                v->hasDocument_ = true;
                // A click or key in the page before gives the new one
                // nothing.
                v->inputHandOver_ = false;
                // A new document: its script tells its own key.
                v->documentKey_.clear();
                // A handler may destroy the view: nothing of it is used
                // after it is gone.
                const auto alive = v->alive_;
                const std::wstring address = Utf8ToWide(v->committedUri_);
                const bool forward = webkit_web_view_can_go_forward(view);
                const bool back = webkit_web_view_can_go_back(view);
                if (v->events_) v->events_->OnNavigateComplete(address);
                if (*alive && v->events_) {
                    v->events_->OnCommandStateChange(kCommandNavigateForward, forward);
                }
                if (*alive && v->events_) {
                    v->events_->OnCommandStateChange(kCommandNavigateBack, back);
                }
                break;
            }
            case WEBKIT_LOAD_FINISHED: {
                const bool failed = v->failed_;
                v->failed_ = false;
                if (!failed) v->cancelRetried_.clear();
                if (!v->retryUri_.empty()) {
                    // The certificate is now allowed, or the connection was
                    // dropped: the same address again.
                    const std::string uri = std::move(v->retryUri_);
                    v->retryUri_.clear();
                    v->LoadUri(uri);
                    break;
                }
                if (!failed && v->events_) {
                    const char* uri = webkit_web_view_get_uri(view);
                    v->events_->OnDocumentComplete(Utf8ToWide(uri ? uri : ""));
                }
                break;
            }
        }
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        v->failed_ = true;
        // A load stopped by a newer navigation or by a cancelled one is no
        // error of the page.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(error, WEBKIT_POLICY_ERROR,
                            WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            return TRUE;
        }
        // Now and then the engine's network side drops a page's connection as
        // cancelled though neither the view nor a newer navigation asked for
        // it (seen on loads of another site while its page process starts;
        // on a loaded machine the next try of a host not yet connected to is
        // dropped as well): the same address is loaded again, a few times.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && uri &&
            v->TakeCancelRetry(uri)) {
            v->retryUri_ = uri;
            return TRUE;
        }
        // An address the engine does not fetch was reported when it started;
        // its failure says nothing of the page, which stays.
        if (uri && !EngineLoadsAddress(uri)) return TRUE;
        // The network process of the view's context ended under the load:
        // the server was not out of reach. The page is ended with that
        // process and its view loads it again (OnEngineEnded).
        if (NetworkProcessJustEnded(v->view_)) return TRUE;
        int code = kNavigateErrorCannotConnect;
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR,
                            WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST)) {
            code = kNavigateErrorNotFound;
        } else if (error && error->domain == WEBKIT_POLICY_ERROR) {
            code = kNavigateErrorOther;
        }
        // Whether or not the handler cancels, the previous page stays: the
        // engine's own error page is never shown.
        if (v->events_) v->events_->OnNavigateError(Utf8ToWide(uri ? uri : ""), code);
        return TRUE;
    }

    // A certificate the system does not know: a server whose certificate the
    // configured CA bundle vouches for (TOMEL_CA_BUNDLE, the one the
    // program's own requests trust) is allowed for its host and the page is
    // loaded again, once; any other certificate fails the load.
    static gboolean OnTlsErrors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
        const std::string host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
        const int port = parsed ? g_uri_get_port(parsed) : -1;
        if (parsed) g_uri_unref(parsed);
        if (host.empty() || v->tlsRetried_ == host ||
            !IsVouchedForByBundle(certificate, host, port)) {
            return FALSE;  // load-failed follows
        }
        webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view),
                                                          certificate, host.c_str());
        v->tlsRetried_ = host;
        v->failed_ = true;
        v->retryUri_ = uri;
        return TRUE;
    }

    static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(nav);
            WebKitURIRequest* req = webkit_navigation_action_get_request(action);
            const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
            const char* frame = webkit_navigation_action_get_frame_name(action);
            const std::string address = uri ? uri : "";
            // The bridge answers requests of the shown page, never a
            // navigation: a page or a frame that moves a frame there (a
            // form that posts a call into the top frame) is refused.
            if (HasScheme(address, {kBridgeScheme})) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            // WebKit does not say which frame a navigation is for. The view's
            // own loads (LoadUri, Reload) are the top frame's; "about:" documents (srcdoc,
            // blank) that the view did not load are sub-frames'. Any other
            // navigation is reported when its document's response arrives,
            // which says whether it is the top frame's, or, for an address
            // the engine does not fetch, when the engine starts on it.
            // The view's own load shows its address in the view at once; an
            // iframe's navigation that comes before it does not match.
            const char* shown = webkit_web_view_get_uri(view);
            const bool own = v->ownLoadPending_ && shown && address == shown;
            bool top;
            if (own) {
                v->ownLoadPending_ = false;
                v->topReported_ = true;
                top = true;
            } else if (address.rfind("about:", 0) == 0) {
                top = false;
            } else {
                v->AddUndecided(address, webkit_navigation_action_is_user_gesture(action));
                return FALSE;
            }
            // A handler may let go of the view (a command link that closes
            // its window): nothing of it is used after it is gone.
            const auto alive = v->alive_;
            if (v->events_ && v->events_->OnBeforeNavigate(Utf8ToWide(address),
                                                           Utf8ToWide(frame ? frame : ""), top)) {
                if (!*alive) return TRUE;
                if (top) v->topReported_ = false;
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            WebKitURIRequest* req = webkit_response_policy_decision_get_request(rd);
            const char* requested = req ? webkit_uri_request_get_uri(req) : nullptr;
            const std::string address = requested ? requested : "";
            const bool top = webkit_response_policy_decision_is_main_frame_main_resource(rd);
            // The document of a navigation whose frame was not known when it
            // was decided: reported now, before anything of it is shown.
            if (!address.empty() && v->TakeUndecided(address) && v->events_) {
                const auto alive = v->alive_;
                if (v->events_->OnBeforeNavigate(Utf8ToWide(address), L"", top)) {
                    if (*alive) webkit_policy_decision_ignore(decision);
                    return TRUE;
                }
                if (!*alive) return FALSE;
            }
            if (top) {
                WebKitURIResponse* resp = webkit_response_policy_decision_get_response(rd);
                const guint status = resp ? webkit_uri_response_get_status_code(resp) : 0;
                if (status >= 400 && v->events_) {
                    const char* uri = webkit_uri_response_get_uri(resp);
                    // Cancelled: the server's error page is not shown and the
                    // previous page stays.
                    if (v->events_->OnNavigateError(Utf8ToWide(uri ? uri : ""),
                                                    static_cast<int>(status))) {
                        webkit_policy_decision_ignore(decision);
                        return TRUE;
                    }
                }
            }
        }
        return FALSE;  // the default decision
    }

    // An address of a scheme the engine does not fetch (a program's own
    // command link, a mail link) gets no response: its frame is known when
    // the engine starts on it, which then fails it without showing anything.
    // It is reported now; a top frame's mail or telephone link that nobody
    // cancelled goes to the desktop when the user started it with a click
    // or a key (TakeHandOver).
    static void OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                      WebKitURIRequest* request, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        const std::string address = uri ? uri : "";
        bool gesture = false;
        if (address.empty() || EngineLoadsAddress(address) ||
            !v->TakeUndecided(address, &gesture)) {
            return;
        }
        const bool top = resource == webkit_web_view_get_main_resource(view);
        const auto alive = v->alive_;
        const bool cancel =
            v->events_ && v->events_->OnBeforeNavigate(Utf8ToWide(address), L"", top);
        if (*alive && !cancel && top && IsDesktopAddress(address) && v->TakeHandOver(gesture)) {
            OpenOutside(address);
        }
    }

    static void OnTitle(WebKitWebView* view, GParamSpec*, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        const char* t = webkit_web_view_get_title(view);
        if (v->events_) v->events_->OnTitleChange(Utf8ToWide(t ? t : ""));
    }

    static void OnUri(WebKitWebView* view, GParamSpec*, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        const char* uri = webkit_web_view_get_uri(view);
        // A move within the document (a fragment, history.pushState) keeps
        // the document: it stays the page that answers the bridge. The
        // address of a load that has not committed yet is not taken.
        if (v->hasDocument_ && uri && v->committedUri_ != uri &&
            SameDocumentOrigin(v->committedUri_, uri)) {
            v->committedUri_ = uri ? uri : "";
            if (v->events_) v->events_->OnLocationChange(Utf8ToWide(v->committedUri_));
        }
    }

    static void OnProgress(WebKitWebView* view, GParamSpec*, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        const double p = webkit_web_view_get_estimated_load_progress(view);
        if (v->events_) v->events_->OnProgressChange(static_cast<int>(p * 10000.0 + 0.5), 10000);
    }

    static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        std::string text;
        if (webkit_hit_test_result_context_is_link(hit)) {
            const char* uri = webkit_hit_test_result_get_link_uri(hit);
            text = uri ? uri : "";
        }
        if (text == v->statusText_) return;
        v->statusText_ = text;
        if (v->events_) v->events_->OnStatusTextChange(Utf8ToWide(text));
    }

    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer self) {
        return static_cast<WebKitView*>(self)->options_.contextMenu ? FALSE : TRUE;
    }

    // A page's request for a new window (a link with a target, window.open)
    // from any of its frames. The owner hears of it first and may take it
    // itself; one it lets go reaches the desktop only under the rule of
    // TakeHandOver: started by a click or key press of the user's, one for
    // each press.
    static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        WebKitURIRequest* req = webkit_navigation_action_get_request(action);
        const std::string uri =
            req && webkit_uri_request_get_uri(req) ? webkit_uri_request_get_uri(req) : "";
        const char* from = webkit_web_view_get_uri(view);
        const bool gesture = webkit_navigation_action_is_user_gesture(action);
        const auto alive = v->alive_;
        const bool cancel =
            v->events_ && v->events_->OnNewWindow(Utf8ToWide(uri), Utf8ToWide(from ? from : ""));
        if (cancel || uri.empty() || !*alive) return nullptr;
        if (v->TakeHandOver(gesture)) OpenOutside(uri);
        return nullptr;  // no window of our own
    }

    static void OnFocusReset(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<TabState> state(static_cast<TabState*>(data));
        auto* view = WEBKIT_WEB_VIEW(source);
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, nullptr);
        if (value) g_object_unref(value);
        // Only while the view still has the keyboard: a click or a key
        // since then has put it elsewhere.
        if (*state->alive && gtk_widget_has_focus(GTK_WIDGET(view))) {
            PressTab(GTK_WIDGET(view), state->forward);
        }
    }

    static void OnCallDone(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<CallState> state(static_cast<CallState*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        const bool ok = value != nullptr && error == nullptr;
        const ScriptValue out = ok ? FromJsc(value) : ScriptValue();
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        if (*state->alive && state->done) state->done(ok, out);
    }

    // The process that ran the page ended: its document is gone, so no page
    // function is called and no bridge call is answered until a new
    // document commits (a call running then fails on its own).
    static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer self) {
        auto* v = static_cast<WebKitView*>(self);
        v->hasDocument_ = false;
        v->documentKey_.clear();
        EngineEnd end = EngineEnd::Crashed;
        // The program's memory watch kills a page process past its bound,
        // which the engine reports as a crash.
        if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ||
            (reason == WEBKIT_WEB_PROCESS_CRASHED && TakePageProcessMemoryEnd())) {
            end = EngineEnd::OutOfMemory;
        }
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
            end = TakeNetworkEnd(v->view_) ? EngineEnd::NetworkEnded : EngineEnd::Ended;
        }
        if (v->events_) v->events_->OnEngineEnded(end);
    }

    WebKitWebView* view_;
    HWindow host_ = nullptr;
    WebKitUserContentManager* content_;
    WebKitUserStyleSheet* noScroll_ = nullptr;
    WebViewOptions options_;
    std::string documentKey_;  // the key of the document shown; empty until it tells it
    IWebViewEvents* events_ = nullptr;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::string committedUri_;
    std::string statusText_;
    bool hasDocument_ = false;
    bool failed_ = false;
    bool tipHeld_ = false;  // no tip until the pointer moves (HoldTooltip)

    // Navigations decided without knowing their frame, oldest first (a few:
    // an entry that never shows is pushed out by later ones), and whether the
    // page moved there while handling the user's input (WebKit's user gesture).
    struct Undecided {
        std::string uri;
        bool gesture;
    };
    void AddUndecided(const std::string& uri, bool gesture) {
        if (undecided_.size() >= 32) undecided_.erase(undecided_.begin());
        undecided_.push_back({uri, gesture});
    }
    bool TakeUndecided(const std::string& uri, bool* gesture = nullptr) {
        auto it = std::find_if(undecided_.begin(), undecided_.end(),
                               [&](const Undecided& u) { return u.uri == uri; });
        if (it == undecided_.end()) return false;
        if (gesture) *gesture = it->gesture;
        undecided_.erase(it);
        return true;
    }
    std::vector<Undecided> undecided_;

    // An address goes to the desktop (a new window's, a top frame's mail or
    // telephone link) only for a navigation that the user started (WebKit's
    // gesture), and once for each click or key press of the user's in the
    // view (UserActed). The gesture alone is not enough: WebKit gives it to
    // every request made while one input is handled, to the first timer
    // that handling starts and to page functions the program calls. So a
    // page that asks in a loop, from a timer or while it loads hands out
    // nothing, and one that asks many times from one click hands out one
    // address.
    //
    // A press that opens nothing (a click into the page's text, a key typed
    // into a field) keeps its right only for kInputLasts after the press,
    // and only while its document is shown (OnLoadChanged): otherwise a
    // page function the program calls, or a page's timer, minutes later
    // would still hand an address out.
    bool TakeHandOver(bool gesture) {
        if (!gesture || !inputHandOver_) return false;
        inputHandOver_ = false;
        return std::chrono::steady_clock::now() - inputAt_ < kInputLasts;
    }
    // A button press or a key press of the user's in the view (not one a
    // program sent).
    void UserActed() {
        inputHandOver_ = true;
        inputAt_ = std::chrono::steady_clock::now();
    }
    // Browsers keep a user's activation one to five seconds. The longest:
    // on a loaded machine the engine's work for a click (the web process
    // running the page's handler, a link's request coming back) can take
    // seconds before it reaches OnCreate, and a real click must still get
    // through; what a page does long after a click finds it gone.
    static constexpr std::chrono::seconds kInputLasts{5};
    bool inputHandOver_ = false;  // a press of the user's not yet used for a hand-over
    std::chrono::steady_clock::time_point inputAt_;  // its press, on a monotonic clock
    bool enteringByTab_ = false;   // FocusByTab's key is on its way, no key of the user's since
    bool loadsHeld_ = true;        // until the frames are kept off the bridge (GuardFrames)
    bool framesGuarded_ = false;   // the engine's rule is in this view's content manager
    std::string heldUri_;          // the last load asked for while loads were held
    std::string retryUri_;         // loaded again when the failed load has finished
    std::string tlsRetried_;       // the host whose certificate was last allowed
    std::string cancelRetried_;    // the address loaded again after a dropped connection
    int cancelRetries_ = 0;        // how often in a row, with no load finished since
    bool ownLoadPending_ = false;  // LoadUri/Reload called, its navigation not yet seen
    bool topReported_ = false;     // the coming top-frame load was reported when decided

    // Whether the view loads `uri` again after the engine dropped it: up to
    // kCancelRetries times in a row, until a load finishes.
    bool TakeCancelRetry(const std::string& uri) {
        if (cancelRetried_ != uri) {
            cancelRetried_ = uri;
            cancelRetries_ = 0;
        }
        return cancelRetries_++ < kCancelRetries;
    }
    static constexpr int kCancelRetries = 3;
};

void OnBridgeRequest(WebKitURISchemeRequest* request, gpointer) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    auto* v =
        view ? static_cast<WebKitView*>(g_object_get_data(G_OBJECT(view), kViewKey)) : nullptr;
    if (!v) {
        WebKitView::Refuse(request);
        return;
    }
    g_object_ref(request);
    v->Answer(request);
    g_object_unref(request);
}

void RegisterBridgeScheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kBridgeScheme, OnBridgeRequest, nullptr,
                                           nullptr);
    WebKitSecurityManager* sm = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, kBridgeScheme);
    // HTTPS pages may call it without a mixed-content block.
    webkit_security_manager_register_uri_scheme_as_secure(sm, kBridgeScheme);
}

// A drop brings a view text only. WebKit takes the top frame to a link or
// file dropped where the page does not take the drop itself (a URI list,
// "_NETSCAPE_URL"), and runs a "javascript:" one in the page; whether a
// dropped address is one the engine would go to could only be told by
// reading it exactly as the engine does. So whatever a drag carries under a
// target that is not text (links, files, markup, the engine's own types)
// reaches the engine empty: this handler runs before the engine's, stops the
// data on its way and hands the engine a blank copy of it in its place (the
// engine waits for the data of each target it asked for, so it gets an
// answer). A link comes in only as the text that a drag carries beside it,
// which the engine puts into a field or hands to a page that takes the drop
// itself and never goes to, whatever the text says.
void OnDragData(GtkWidget* view, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                guint info, guint time, gpointer) {
    static bool blanking = false;  // the engine's turn, with the blank copy
    GdkAtom target = gtk_selection_data_get_target(data);
    if (blanking || gtk_targets_include_text(&target, 1)) return;
    g_signal_stop_emission_by_name(view, "drag-data-received");
    GtkSelectionData* blank = gtk_selection_data_copy(data);
    static const guchar kNothing[] = "";
    gtk_selection_data_set(blank, gtk_selection_data_get_data_type(data), 8, kNothing, 0);
    blanking = true;
    g_signal_emit_by_name(view, "drag-data-received", context, x, y, blank, info, time);
    blanking = false;
    gtk_selection_data_free(blank);
}

// The views' contexts, each made once: the program's own pages, and the
// pages kept apart from them (WebViewOptions::ownEngine). The pages keep
// nothing on disk and the engine's processes stay within their memory
// bounds (EngineDefaults.h); each context answers the bridge scheme.
WebKitWebContext* ViewContext(bool apart) {
    static WebKitWebContext* contexts[2] = {nullptr, nullptr};
    WebKitWebContext*& context = contexts[apart ? 1 : 0];
    if (context) return context;
    context = NewViewContext(WideToUtf8(DataFolder()), !apart);
    RegisterBridgeScheme(context);
    return context;
}

}  // namespace

std::unique_ptr<WebView> WebView::Create(HWindow host, const WebViewOptions& options) {
    if (GetWindowBackend() != WindowBackend::Gtk || !IsWindow(host)) return nullptr;
    if (GetNativeWidget(host)) return nullptr;
    WebKitWebContext* context = ViewContext(options.ownEngine);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                "user-content-manager", content, nullptr));
    auto view = std::make_unique<WebKitView>(WEBKIT_WEB_VIEW(widget), content, options);
    ApplyEngineDefaults(WEBKIT_WEB_VIEW(widget));  // after the view's own handlers
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDragData), nullptr);
    view->SetHost(host);
    g_object_unref(content);
    if (!AttachNativeWidget(host, widget)) {
        view.reset();
        gtk_widget_destroy(widget);
        return nullptr;
    }
    // The page's focus leaving it is the window's to move on.
    WatchFocusLeaves(widget, [widget](bool forward) {
        if (auto* v = static_cast<WebKitView*>(g_object_get_data(G_OBJECT(widget), kViewKey))) {
            v->FocusLeaves(forward);
        }
    });
    return view;
}

void SetOutsideOpener(std::function<void(const std::string& uri)> opener) {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = std::move(opener);
}

std::string AddressToUri(const std::wstring& address) {
    if (!address.empty() && address[0] == L'/') {
        gchar* uri = g_filename_to_uri(WideToUtf8(address).c_str(), nullptr, nullptr);
        if (uri) {
            std::string out = uri;
            g_free(uri);
            return out;
        }
    }
    return WideToUtf8(address);
}

}  // namespace Korvane::platform
