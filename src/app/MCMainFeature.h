// A feature of the main window (shelf, search, history, user and sync,
// tips, tray and hot key, updates): a folder of its own classes under
// src/app/<feature>/ whose front object derives from MCMainFeature. The
// program attaches every feature in one place (AttachMainFeatures); the
// window owns its features and destroys them, in the reverse order, before
// any other of its members.
//
// In Attach the feature tells the host which messages, timers,
// notifications, start and close steps are its own and which questions it
// answers; from then on the window hands those over to it, on the UI thread.
#pragma once

namespace Korvane {

class MCFeatureHost;

class MCMainFeature {
public:
    virtual ~MCMainFeature() = default;

    // Called once, before the window is created.
    virtual void Attach(MCFeatureHost& host) = 0;
};

// Attaches the main program's features to its window, in order: the order
// in which their start steps run (close steps run in the same order).
void AttachMainFeatures(MCFeatureHost& host);

}  // namespace Korvane
