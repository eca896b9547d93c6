// The audit of the control look-ups a window's code makes by type
// (ZRPaintManager::FindControl<T>): while it is on, each look-up that finds
// no control, or one of another class, is recorded with the window's class,
// the control's id or name and the class wanted. Tests switch it on, build
// each window from its layout resource and take the misses, so that a
// control missing from a layout, or of another type there, is a clear error
// naming it instead of a null the window silently steps around. Off, it
// costs one relaxed load per look-up. Any thread.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/gui/Messages.h"

namespace Korvane {

class ZRControl;

struct ZRLookupMiss {
    std::wstring window;   // class name of the paint manager's window
    std::wstring control;  // "id 114" or "name 'x'"
    int wantedClass = 0;   // class id the code asked for
    int foundClass = -1;   // class of the control found; -1: no control

    // "window: control wanted class 34, found none" and the like.
    std::wstring Describe() const;
};

class ZRLookupAudit {
public:
    static void SetEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
    static bool IsEnabled() { return enabled_.load(std::memory_order_relaxed); }

    static void Record(platform::HWindow window, const std::wstring& control, int wantedClass,
                       const ZRControl* found);
    // The misses so far, oldest first; the list empties.
    static std::vector<ZRLookupMiss> Take();

private:
    static std::atomic<bool> enabled_;
};

}  // namespace Korvane
