// The main program's hook of the layout builder: the application's own tags.
// Each tag (compared exactly, letter case included) names one control class;
// a tag whose class is not part of the program yet creates nothing, so its
// element is skipped and its place in the layout stays empty.
#pragma once

#include <string>

#include "ui/builder/ZRDialogBuilder.h"

namespace Korvane {

class ZRDialogBuilderCallbackEx : public IDialogBuilderCallback {
public:
    ZRControl* CreateControl(const std::wstring& tag) override;
};

}  // namespace Korvane
