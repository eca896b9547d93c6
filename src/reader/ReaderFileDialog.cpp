#include "reader/ReaderFileDialog.h"

#include <cwctype>
#include <vector>

namespace Korvane {

void OpenFileDialogHook(platform::FileChooserDialog& dialog) {
    dialog.Center();
    dialog.HideReadOnlyChoice();
}

bool ChooseLocalTextFile(platform::HWindow owner, std::wstring* path) {
    return platform::ChooseOpenFile(owner, L"打开本地小说（只支持文本文件）",
                                    {{L"文本文件", {L"*.txt", L"*.TXT", L"*.Txt"}}}, path,
                                    &OpenFileDialogHook);
}

bool ChooseBackgroundPicture(platform::HWindow owner, const std::wstring& folder,
                             std::wstring* path) {
    // Each pattern on its own, in both letter cases: file systems here tell
    // them apart.
    auto both = [](std::vector<std::wstring> patterns) {
        std::vector<std::wstring> all = patterns;
        for (std::wstring pattern : patterns) {
            for (wchar_t& c : pattern) c = static_cast<wchar_t>(towupper(c));
            all.push_back(pattern);
        }
        return all;
    };
    const std::vector<platform::FileFilter> filters = {
        {L"All (*.jpg;*.jpeg;*.bmp;*.ico;*.png;*.gif)",
         both({L"*.jpg", L"*.jpeg", L"*.bmp", L"*.ico", L"*.png", L"*.gif"})},
        {L"JPEG (*.jpg)", both({L"*.jpg"})},
        {L"JPEG (*.jpeg)", both({L"*.jpeg"})},
        {L"位图 (*.bmp)", both({L"*.bmp"})},
        {L"图标 (*.ico)", both({L"*.ico"})},
        {L"PNG", both({L"*.png"})},
        {L"GIF", both({L"*.gif"})},
    };
    return platform::ChooseOpenFile(owner, L"打开", filters, path, &OpenFileDialogHook, folder);
}

}  // namespace Korvane
