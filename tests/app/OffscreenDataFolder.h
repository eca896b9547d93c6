// The main window's tests on the offscreen window system, its clock moved
// only by the test, with the program's database in the test folder's "data"
// (where TOMEL_DATA_DIR points while the folder lives).
#pragma once

#include <filesystem>

#include "database/MCBookDataBase.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"

namespace Korvane::testsupport {

// False when the window system cannot start.
inline bool StartOffscreenWithDatabase(const testing::TestTempDir& dir) {
    if (!platform::InitWindowSystem(platform::WindowBackend::Offscreen)) return false;
    platform::offscreen::SetAutoAdvance(false);
    std::filesystem::create_directories(dir.Path() / "data");
    MCBookDataBase::Instance().Open(dir.W("data/idata.dll"));
    MCBookDataBase::Instance().EnsureTables();
    return true;
}

}  // namespace Korvane::testsupport
