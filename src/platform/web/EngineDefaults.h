// What the engine would do by itself for a page, decided for every view of
// the programs. No feature of the programs asks a web view to save a file,
// print, show a dialog of the engine's, go full screen, reach a device or
// keep a worker, so a page gets none of these: downloads are refused before a
// byte is written, the engine's dialogs and choosers are answered with
// nothing shown, permissions are denied, and the pages' stored data stays in
// the data folder within a bound.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace Korvane::platform {

// The context of the views: pages' stored data under `dataFolder`'s "webkit"
// folder (nothing kept at all when `dataFolder` is empty), bounded per site
// and in all, with no worker registered earlier and no password kept in the
// desktop's keyring; every download a page starts is cancelled.
WebKitWebContext* NewViewContext(const std::string& dataFolder);

// The settings and refusing handlers of a new view. Called after the view's
// own handlers are connected: its downloads refused where the view's
// navigation rules let a response through, its context menu kept to what
// acts inside the page where the view shows one.
void ApplyEngineDefaults(WebKitWebView* view);

}  // namespace Korvane::platform
