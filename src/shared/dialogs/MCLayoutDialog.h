// A modal window of the main program built from a named layout window of
// one of its layout resources: no system caption, sized to the layout's
// minimum size and centred on its owner. The caller makes it on the stack,
// creates it over its own window (CreateOver), runs ShowModal and reads
// the results.
#pragma once

#include <string>

#include "ui/core/ZRWindowWnd.h"

namespace Korvane {
class IDialogBuilderCallback;
}

namespace Korvane {

class MCLayoutDialog : public ZRWindowImplBase {
public:
    // Creates the window owned by `owner` (may be null), titled with the
    // product name; null on failure.
    HWindow CreateOver(HWindow owner);

    ZRControl* FindById(int id) const { return PaintManager().FindControlById(id); }
    // The control as a T; null when there is none or it is not a T (the
    // look-up audit records it then).
    template <class T>
    T* FindAs(int id) const {
        return PaintManager().FindControl<T>(id);
    }
    void SetControlText(int id, const std::wstring& text);
    bool IsBuilt() const { return built_; }

    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

protected:
    MCLayoutDialog(unsigned resource, const char* layoutWindow)
        : resource_(resource), layoutWindow_(layoutWindow) {}
    // The maker of the layout's own control tags; none by default.
    virtual IDialogBuilderCallback* BuilderCallback() { return nullptr; }

private:
    unsigned resource_;
    const char* layoutWindow_;
    bool built_ = false;
};

}  // namespace Korvane
