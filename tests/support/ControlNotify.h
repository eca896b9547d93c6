// A control's notification raised by a test, as the control itself raises
// it: every listener of the control's window hears it.
#pragma once

#include <gtest/gtest.h>

#include "ui/core/ZRControl.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane::testsupport {

inline void RaiseNotify(ZRControl* sender, int type, platform::WParam wParam = 0,
                        platform::LParam lParam = 0) {
    ASSERT_NE(sender, nullptr);
    ASSERT_NE(sender->GetManager(), nullptr);
    sender->GetManager()->SendNotifyEvent(sender, type, wParam, lParam);
}

}  // namespace Korvane::testsupport
