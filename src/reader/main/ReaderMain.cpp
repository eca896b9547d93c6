// Entry point of the reader program. The main program starts it with one of
// "-read", "-readlist" or "-localread" after it has put the book into the
// hand-off block. Only one reader runs: a second start hands its request to
// the running reader and ends with -1, or with kHandOverFailedStatus when
// the running reader does not answer.
#include <cstdint>
#include <cstdio>
#include <string>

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
#include "reader/window/ZRTomelReaderWnd.h"
#include "service/ResourcePack.h"
#include "service/ServiceDeploy.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/link/MCHandOver.h"
#include "shared/link/MCLinkNames.h"
#include "sites/MCSiteManager.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {
namespace {

constexpr unsigned kTitleString = 1000;

// Hands the request to the running reader: brings it up and posts 2028
// (a book) or 2037 (a local file), waiting until its UI thread has taken it.
MCHandOverTry HandOver(const MCReaderModes& modes) {
    const MCHandOverDeadline deadline;
    platform::RemoteWindow reader;
    const MCHandOverTry reached =
        HandOverTryOf(reader.Reach(kReaderWindowClass, deadline.LeftMs()));
    if (reached != MCHandOverTry::Taken) return reached;
    if (!reader.Raise()) return MCHandOverTry::NoWindow;
    const std::uint32_t message =
        modes.ReadMode || modes.ReadListMode ? kMsgOpenHandedBook : kMsgLocalRead;
    return HandOverTryOf(reader.PostAndWait(message, 0, 0, deadline.LeftMs()));
}

// A failure the user must see: on standard error, and in a message box
// when there is a display.
void ReportFailure(const std::wstring& text) {
    std::fprintf(stderr, "%s\n", platform::WideToUtf8(text).c_str());
    if (!platform::IsWindowSystemRunning() &&
        !platform::InitWindowSystem(platform::WindowBackend::Gtk)) {
        return;
    }
    ShowMessageBox(nullptr, ZRResourceManager::Instance().LoadString(kTitleString), text, true);
}

// False ends the process with `endStatus` (-1 unless set).
bool RunReader(int argc, char** argv, platform::SingleInstance& instance, int& endStatus) {
    ZRCommandLine line(argc, argv);
    MCReaderModes& modes = ReaderModes();
    modes.ReadMode = line.FindOption(L"read") != nullptr;
    modes.ReadListMode = line.FindOption(L"readlist") != nullptr;
    modes.LocalReadMode = line.FindOption(L"localread") != nullptr;
    const bool asked = modes.ReadMode || modes.ReadListMode || modes.LocalReadMode;
    if (!TakeReaderInstance(instance)) {
        // Without an option there is nothing to hand over.
        if (!asked) return false;
        // A reader that is closing lets go of its lock soon: this one then
        // opens the book.
        switch (HandOverOrTakeLock(instance, kReaderInstanceName,
                                   [&modes] { return HandOver(modes); })) {
            case MCHandOver::Handed:
                endStatus = kHandOverTakenStatus;
                return false;
            case MCHandOver::LockTaken:
                break;
            case MCHandOver::NoAnswer:
                endStatus = kHandOverFailedStatus;
                ReportFailure(
                    L"Vellora阅读器: 另一个阅读器正在运行，但它的窗口没有回应，也没有退出，"
                    L"无法打开这本书。请稍后再试，或先结束正在运行的阅读器。");
                return false;
        }
    }
    if (!asked) return false;

    // The shared database as the main program left it: the schema upgrade
    // is the main program's.
    platform::EnsureDataFolder();
    MCBookDataBase& db = MCBookDataBase::Instance();
    db.Open(GetUserDatabasePath());
    db.EnsureTables();

    if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) {
        std::fprintf(stderr, "Vellora阅读器: 无法连接到图形显示（DISPLAY）。\n");
        return false;
    }
    // The account pages of the reader's dialogs may reach it; no other page
    // of the web does. Of the files, only the pack's pages the main program
    // put in place do.
    platform::SetBridgeTrustedHosts(GetTrustedPageHosts());
    OwnPackPages();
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
    int endStatus = -1;
    const bool started = Korvane::RunReader(argc, argv, instance, endStatus);
    if (started) Korvane::ZRPaintManager::MessageLoop();
    if (Korvane::platform::IsWindowSystemRunning()) Korvane::platform::ShutdownWindowSystem();
    return started ? 0 : endStatus;
}
