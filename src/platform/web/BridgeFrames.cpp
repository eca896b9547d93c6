#include "platform/web/BridgeFrames.h"

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Folders.h"
#include "platform/core/Text.h"
#include "platform/web/BridgeScript.h"

namespace Korvane::platform {

namespace {

enum class State { NotAsked, Compiling, Made, Failed };

State g_state = State::NotAsked;
WebKitUserContentFilter* g_filter = nullptr;
std::vector<std::function<void(WebKitUserContentFilter*)>> g_waiting;

// The name the compiled rule is kept under; a new rule takes a new number,
// so that a start never takes the rule of an older one.
constexpr char kFilterName[] = "tomel-bridge-frames-3";

// Every load of the bridge scheme made in a frame other than the top one;
// every ping of a followed link (`<a ping>`), which the engine's setting for
// it no longer stops; and every load of sound or video a media element asks
// for, in any frame (no page of the programs has media).
std::string RuleSource() {
    return std::string(R"([{"trigger":{"url-filter":"^)") + kBridgeScheme +
           R"(:","load-context":["child-frame"]},"action":{"type":"block"}},)" +
           R"({"trigger":{"url-filter":".*","resource-type":["ping"]},"action":{"type":"block"}},)" +
           R"({"trigger":{"url-filter":".*","resource-type":["media"]},"action":{"type":"block"}}])";
}

std::string StoreFolder() {
    const std::string data = WideToUtf8(DataFolder());
    if (!data.empty()) return data + "/webkit/filters";
    const std::string runtime = WideToUtf8(RuntimeFolder());
    return runtime.empty() ? std::string() : runtime + "/webkit-filters";
}

void Finish(WebKitUserContentFilter* filter) {
    g_filter = filter;
    g_state = filter ? State::Made : State::Failed;
    if (!filter) g_warning("the bridge's frame rule could not be made: file pages get no bridge");
    // A waiting call may ask again: it is answered at once from the state.
    std::vector<std::function<void(WebKitUserContentFilter*)>> waiting = std::move(g_waiting);
    g_waiting.clear();
    for (auto& ready : waiting) ready(g_filter);
}

void OnSaved(GObject* store, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (error) {
        g_warning("bridge frame rule: %s", error->message);
        g_error_free(error);
    }
    g_object_unref(store);
    Finish(filter);
}

void Save(WebKitUserContentFilterStore* store) {
    const std::string source = RuleSource();
    GBytes* bytes = g_bytes_new(source.data(), source.size());
    webkit_user_content_filter_store_save(store, kFilterName, bytes, nullptr, OnSaved, nullptr);
    g_bytes_unref(bytes);
}

void OnLoaded(GObject* store, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_load_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (error) g_error_free(error);
    if (!filter) {
        Save(WEBKIT_USER_CONTENT_FILTER_STORE(store));
        return;
    }
    g_object_unref(store);
    Finish(filter);
}

void Compile() {
    g_state = State::Compiling;
    const std::string folder = StoreFolder();
    if (folder.empty()) {
        Finish(nullptr);
        return;
    }
    // The rule compiled by an earlier start is taken as it is; it is
    // compiled (and kept for the next start) only when there is none or the
    // engine cannot read it.
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.c_str());
    webkit_user_content_filter_store_load(store, kFilterName, nullptr, OnLoaded, nullptr);
}

}  // namespace

void WhenBridgeFrameFilterReady(std::function<void(WebKitUserContentFilter* filter)> ready) {
    if (g_state == State::Made || g_state == State::Failed) {
        ready(g_filter);
        return;
    }
    g_waiting.push_back(std::move(ready));
    if (g_state == State::NotAsked) Compile();
}

}  // namespace Korvane::platform
