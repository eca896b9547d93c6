#include "app/shelf/MCShelfLayout.h"

#include "app/ZRDialogBuilderCallbackEx.h"
#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCBookSlug.h"
#include "app/shelf/MCSortList.h"
#include "ui/builder/ZRDialogBuilder.h"

namespace Korvane {

ZRControl* MakeBookShelfControl() {
    return new MCBookShelf;
}

ZRControl* MakeBookSlugControl() {
    return new MCBookSlug;
}

ZRControl* MakeSortListControl() {
    return new MCSortList;
}

bool AttachShelfLayout(ZRPaintManager& manager, const char* layoutWindow) {
    ZRDialogBuilderCallbackEx callback;
    ZRLayoutBuilder builder;
    ZRControl* root = builder.Create(&callback, kShelfLayoutResource, layoutWindow,
                                     UIBUILD_RESOURCE, L"XML", &manager);
    return root != nullptr && manager.AttachDialog(root);
}

}  // namespace Korvane
