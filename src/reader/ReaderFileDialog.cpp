#include "reader/ReaderFileDialog.h"

namespace Korvane {

void OpenFileDialogHook(platform::FileChooserDialog& dialog) {
    dialog.Center();
    dialog.HideReadOnlyChoice();
}

bool ChooseLocalTextFile(platform::HWindow owner, std::wstring* path) {
    return platform::ChooseOpenFile(owner, L"打开本地小说（只支持文本文件）",
                                    {{L"文本文件", {L"*.txt"}}}, path, &OpenFileDialogHook);
}

}  // namespace Korvane
