// A pop-up window object held by its window's handle. Pop-ups delete their
// objects when their windows are destroyed, and a window may go without its
// holder's knowledge (an owner destroyed with its owned windows, the window
// system shut down): the holder keeps the handle, which stays unknown once
// the window is gone, and reaches the object only through Get, which says
// null then. UI thread only.
#pragma once

#include "platform/gui/Window.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

template <class Popup>
class MCPopupHandle {
public:
    MCPopupHandle() = default;
    explicit MCPopupHandle(Popup* popup) : handle_(popup ? popup->GetHWND() : nullptr) {}

    // The object while its window lives; null otherwise.
    Popup* Get() const {
        if (!handle_ || !platform::IsWindowSystemRunning() || !platform::IsWindow(handle_)) {
            return nullptr;
        }
        auto* object = reinterpret_cast<ZRWindowWnd*>(platform::GetWindowUserData(handle_));
        return dynamic_cast<Popup*>(object);
    }
    Popup* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    HWindow Handle() const { return handle_; }
    bool Holds(HWindow window) const { return window && window == handle_; }

    // Destroys the window (which deletes the object) and forgets it.
    void Destroy() {
        if (Get()) platform::DestroyWindow(handle_);
        handle_ = nullptr;
    }
    void Reset() { handle_ = nullptr; }

private:
    HWindow handle_ = nullptr;
};

}  // namespace Korvane
