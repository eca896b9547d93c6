// A clickable label: sends click notifications and takes part in tab focus
// by default; shows the hand cursor; a double click presses it again.
#pragma once

#include "ui/controls/ZRLabel.h"

namespace Korvane {

class ZRButton : public ZRLabel {
public:
    ZRButton();

    int GetClass() const override;
    void* GetInterface(int id) override;
    void OnSetCursor(ZREventMsg& event) override;
    void OnLButtonDblClk(ZREventMsg& event) override;
};

}  // namespace Korvane
