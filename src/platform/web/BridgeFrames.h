// Keeps the frames inside a page off the bridge. A request carries nothing
// that tells the program which frame of the page made it, and the pages of
// files and sandboxed frames of any site send the same origin ("null"), so
// the engine itself refuses them: a content rule of the views' content
// managers blocks every load of the bridge scheme that a document other than
// the top one makes (its scripts, its workers, its own frames, its forms).
// WebKit decides which frame made a load; a frame's script cannot change that.
// The same rule list refuses the pings of followed links and every load of
// a media element's sound or video, in every frame.
//
// The engine compiles the rule once per process, which takes a moment and
// needs a folder of its own: the data folder's "webkit/filters" (the runtime
// folder's "webkit-filters" without a data folder).
//
// UI thread only.
#pragma once

#include <functional>

typedef struct _WebKitUserContentFilter WebKitUserContentFilter;

namespace Korvane::platform {

// Calls `ready` with the rule once the engine has compiled it, or with null
// when it could not be made; at once when that is already known. The rule
// belongs to this file: a content manager that adds it takes its own
// reference.
void WhenBridgeFrameFilterReady(std::function<void(WebKitUserContentFilter* filter)> ready);

}  // namespace Korvane::platform
