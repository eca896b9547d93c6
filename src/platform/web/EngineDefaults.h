// What the engine would do by itself for a page, decided for every view of
// the programs. No feature of the programs asks a web view to save a file,
// print, show a dialog of the engine's, go full screen, reach a device,
// speak, keep a worker or keep anything between runs, so a page gets none of
// these: downloads are refused before a byte is written, the engine's
// dialogs and choosers are answered with nothing shown, permissions are
// denied, the pages' stored data lives in memory only, and the engine's
// processes end past a memory bound.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/web/EngineMemoryWatch.h"

namespace Korvane::platform {

// A context of the views. Pages keep nothing on disk: their cookies,
// storage of every kind and HTTP cache live in the context's network
// process's memory for the run (within its bound), and what the views of an
// earlier version kept in `dataFolder`'s "webkit" folder is removed when the
// context of the program's own pages is made (the content rules' "filters"
// folder stays). No worker, no password in the desktop's keyring; the
// graphics driver keeps the engine's shaders in `dataFolder`'s "shaders"
// folder (none in the user's cache folder, none when `dataFolder` is empty)
// and the media framework its registry in its "gstreamer" folder;
// every download a page starts is cancelled.
// Its processes are held to their memory bounds (EngineMemoryWatch.h). Each
// context has a network process of its own; when it ends, the page of every
// view of that context is ended with it (its view reports the engine's end:
// NetworkEnded in the context of the program's own pages, `programPages`,
// Ended in one kept apart) and a new one starts.
WebKitWebContext* NewViewContext(const std::string& dataFolder, bool programPages);

// The view's page was ended because its context's network process ended
// and the view is of the program's own pages: true once (the mark is taken).
bool TakeNetworkEnd(WebKitWebView* view);

// A load that fails within this long after the network process of its
// view's context ended failed by that end.
inline constexpr unsigned kNetworkEndFailuresMs = 3000;

// Whether the network process of the view's context has ended within
// kNetworkEndFailuresMs, or has ended and the program has not yet heard.
bool NetworkProcessJustEnded(WebKitWebView* view);

// The settings and refusing handlers of a new view, and the script that
// takes media from every frame's script. Called after the view's
// own handlers are connected: its downloads refused where the view's
// navigation rules let a response through, its context menu kept to what
// acts on the page's text and media where the view shows one.
void ApplyEngineDefaults(WebKitWebView* view);

// The names of the features switched off for every view that the installed
// engine does not have (a feature renamed in a later engine): none, where
// every one is switched off.
std::vector<std::string> MissingFeaturesOff();

}  // namespace Korvane::platform
