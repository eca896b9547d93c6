// Entry point of the reader program. The main program starts it with one of
// "-read", "-readlist" or "-localread" after it has put the book into the
// hand-off block. Only one reader runs: a second start hands its request to
// the running reader and ends with -1.
#include <vector>

#include "base/CommandLine.h"
#include "base/Paths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Folders.h"
#include "platform/core/ProcessLock.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowLink.h"
#include "platform/web/BridgeTrust.h"
#include "reader/ReaderInstance.h"
#include "reader/ZRTomelReaderWnd.h"
#include "service/ServiceDeploy.h"
#include "shared/link/MCLinkNames.h"
#include "sites/MCSiteManager.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {
namespace {

constexpr unsigned kTitleString = 1000;

// Hands the request to the running reader: brings it up and posts 2028
// (a book) or 2037 (a local file).
void HandOver(const MCReaderModes& modes) {
    platform::RemoteWindow reader;
    if (!reader.Connect(kReaderWindowClass)) return;
    if (modes.ReadMode || modes.ReadListMode) {
        reader.Raise();
        reader.Post(kMsgOpenHandedBook, 0, 0);
    } else if (modes.LocalReadMode) {
        reader.Raise();
        reader.Post(kMsgLocalRead, 0, 0);
    }
}

bool RunReader(int argc, char** argv, platform::SingleInstance& instance) {
    ZRCommandLine line(argc, argv);
    MCReaderModes& modes = ReaderModes();
    modes.ReadMode = line.FindOption(L"read") != nullptr;
    modes.ReadListMode = line.FindOption(L"readlist") != nullptr;
    modes.LocalReadMode = line.FindOption(L"localread") != nullptr;
    if (!TakeReaderInstance(instance)) {
        HandOver(modes);
        return false;
    }
    if (!modes.ReadMode && !modes.ReadListMode && !modes.LocalReadMode) return false;

    // The shared database as the main program left it: the schema upgrade
    // is the main program's.
    platform::EnsureDataFolder();
    MCBookDataBase& db = MCBookDataBase::Instance();
    db.Open(GetUserDatabasePath());
    db.EnsureTables();

    if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) return false;
    // The account pages of the reader's dialogs may reach it; no other page
    // of the web does.
    platform::SetBridgeTrustedHosts(GetTrustedPageHosts());
    auto* window = new ZRTomelReaderWnd;
    const std::wstring title = ZRResourceManager::Instance().LoadString(kTitleString);
    if (!window->Create(nullptr, title, 0x06CF0000, 0, platform::CW_USEDEFAULT,
                        platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
                        platform::CW_USEDEFAULT)) {
        delete window;
        return false;
    }
    // The window has asked for its page: the site rules load while the web
    // process starts.
    MCSiteManager::Instance().LoadRules();
    window->RestoreWindowPos();
    return true;
}

}  // namespace
}  // namespace Korvane

int main(int argc, char** argv) {
    Korvane::platform::SingleInstance instance;
    if (!Korvane::RunReader(argc, argv, instance)) return -1;
    Korvane::ZRPaintManager::MessageLoop();
    if (Korvane::platform::IsWindowSystemRunning()) Korvane::platform::ShutdownWindowSystem();
    return 0;
}
