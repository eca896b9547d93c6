// The reader's file choosers: the local text file to read and the
// background picture of a custom theme.
#pragma once

#include <string>

#include "platform/gui/FileChooser.h"

namespace Korvane {

// Set-up of every chooser of the reader: centred, without a read-only
// choice.
void OpenFileDialogHook(platform::FileChooserDialog& dialog);

// Asks for a local text file: "打开本地小说（只支持文本文件）", text files
// only. True with its path.
bool ChooseLocalTextFile(platform::HWindow owner, std::wstring* path);

// Asks for a background picture ("打开"), starting in `folder` when it is
// not empty. True with its path.
bool ChooseBackgroundPicture(platform::HWindow owner, const std::wstring& folder,
                             std::wstring* path);

}  // namespace Korvane
