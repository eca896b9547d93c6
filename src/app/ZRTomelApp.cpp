#include "app/ZRTomelApp.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <thread>

#include "app/MCMainFeature.h"
#include "app/ZRTomelWnd.h"
#include "app/start/MCCloseDeadline.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "database/MCDataBaseUpgrade.h"
#include "platform/core/FolderOwner.h"
#include "platform/core/Folders.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/MCRunChecker.h"
#include "service/ResourcePack.h"
#include "service/ServiceDeploy.h"
#include "shared/MCStrings.h"
#include "shared/MCTrace.h"
#include "shared/MCWindowPlacement.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/link/MCHandOver.h"
#include "shared/link/MCLink.h"
#include "sites/MCSiteManager.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr std::uint32_t kMainWindowStyle = 0x06CF0000;  // overlapped, clip children and siblings
constexpr int kInitialWidth = 950;
constexpr int kInitialHeight = 680;

// The window system, brought up when it is not running yet. The programs
// print numbers with '.', whatever the locale GTK takes.
bool WindowSystemUp() {
    if (!p::IsWindowSystemRunning() && !p::InitWindowSystem(p::WindowBackend::Gtk)) return false;
    std::setlocale(LC_NUMERIC, "C");
    return true;
}

// A start-up failure the user must see: on standard error, and in the
// message box when there is a display. True when the user chose OK.
bool ReportStartupError(const std::wstring& text, bool showBox = true) {
    std::fprintf(stderr, "%s\n", p::WideToUtf8(text).c_str());
    MCTrace(text);
    if (!showBox || !WindowSystemUp()) return false;
    return ShowMessageBox(nullptr, LoadStringResource(kStrProductName), text, true);
}

// The data folder must be this user's own folder; a link or another user's
// folder would hand the user's data (and the files the program writes) to
// someone else.
bool DataFolderUsable() {
    const std::wstring folder = p::DataFolder();
    if (folder.empty()) {
        ReportStartupError(L"Vellora: 找不到数据文件夹（未设置 HOME）。");
        return false;
    }
    switch (p::CheckFolderOwner(folder)) {
        case p::FolderOwner::Own:
        case p::FolderOwner::Missing:
            return true;
        case p::FolderOwner::Link:
            ReportStartupError(L"Vellora: 数据文件夹 " + folder +
                               L" 是一个符号链接，为保护数据已拒绝使用。请改用真实的文件夹。");
            return false;
        case p::FolderOwner::OtherOwner:
            ReportStartupError(L"Vellora: 数据文件夹 " + folder +
                               L" 属于其他用户，为保护数据已拒绝使用。");
            return false;
        case p::FolderOwner::NotFolder:
            ReportStartupError(L"Vellora: 数据文件夹 " + folder + L" 不是文件夹。");
            return false;
    }
    return false;
}

// The installation's files: the reader beside the program, the user
// database (or the template to copy) and the resource pack, whose assets
// are extracted into the data folder. When one is missing the user is told
// and, answering OK, taken to the product's home page to download it again.
bool InstallationComplete() {
    if (CheckInstallFiles()) return true;
    if (ReportStartupError(L"说明：Vellora核心文件丢失，请重新下载，并覆盖安装。")) {
        const std::wstring home = GetProductSitePrefix();
        if (!home.empty() && !OpenUrlInBrowser(home)) {
            MCTrace(L"the home page cannot be opened: " + home);
        }
    }
    return false;
}

void ShowMainWindow(ZRTomelWnd& window) {
    RestoreWindowPlacement(window, kMainWindowPlacementSection, window.GetMinInfo(), nullptr,
                           ZRSize{kInitialWidth, kInitialHeight});
}

}  // namespace

namespace {

// The value of a value option; "-search 凡人" (the value as the next
// argument, after a blank) gives the same as "-search=凡人".
std::wstring ValueAfterBlank(const ZRCommandLine& commandLine, const std::wstring& name) {
    std::wstring value = commandLine.GetValue(name);
    if (!value.empty()) return value;
    const std::vector<std::wstring>& arguments = commandLine.GetArguments();
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (argument.size() != name.size() + 1 || (argument[0] != L'-' && argument[0] != L'/')) {
            continue;
        }
        if (CompareNoCase(argument.substr(1), name) != 0) continue;
        const std::wstring& next = arguments[i + 1];
        if (!next.empty() && next[0] != L'-' && next[0] != L'/') return next;
        break;
    }
    return value;
}

}  // namespace

MCStartOptions ReadStartOptions(const ZRCommandLine& commandLine) {
    MCStartOptions options;
    options.restart = commandLine.FindOption(L"restart") != nullptr;
    options.setHome = commandLine.GetValue(L"sethome");
    options.search = ValueAfterBlank(commandLine, L"search");
    options.convertDb = commandLine.FindOption(L"convertdb") != nullptr;
    return options;
}

std::uint32_t SecondStartWaitMs() {
    return std::max(kHandOverWaitMs, kCloseDeadlineMs + 5000);
}

MCInstanceClaim TakeSingleInstance(ZRTomelApp& app, const MCStartOptions& options,
                                   std::uint32_t waitMs) {
    std::wstring why;
    switch (app.InstanceLock().Take(kMainInstanceName, &why)) {
        case p::SingleInstance::Claim::Held:
            return MCInstanceClaim::Only;
        case p::SingleInstance::Claim::Unusable:
            // Without a usable lock this copy runs as the only one, and says why.
            std::fprintf(stderr,
                         "tomel: the single-instance lock cannot be taken (%s); "
                         "starting as the only copy\n",
                         p::WideToUtf8(why).c_str());
            MCTrace(L"single-instance lock unusable: " + why);
            return MCInstanceClaim::Only;
        case p::SingleInstance::Claim::HeldElsewhere:
            break;
    }
    if (options.restart) {
        while (app.InstanceLock().Take(kMainInstanceName) ==
               p::SingleInstance::Claim::HeldElsewhere) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return MCInstanceClaim::Only;
    }
    switch (HandOverOrTakeLock(
        app.InstanceLock(), kMainInstanceName,
        [&app] { return HandSearchToRunningCopy(app.StartSearch()); }, waitMs)) {
        case MCHandOver::Handed:
            return MCInstanceClaim::HandedOver;
        case MCHandOver::LockTaken:
            MCTrace(L"the running copy ended: starting as the only copy");
            return MCInstanceClaim::Only;
        case MCHandOver::NoAnswer:
            break;
    }
    return MCInstanceClaim::NoAnswer;
}

ZRTomelApp& ZRTomelApp::Instance() {
    static ZRTomelApp app;
    return app;
}

void ZRTomelApp::SetStartOptions(const MCStartOptions& options) {
    search = options.search;
}

bool InitInstance(int argc, const char* const* argv, int* endStatus) {
    if (endStatus != nullptr) *endStatus = -1;
    ZRTomelApp& app = ZRTomelApp::Instance();
    ZRResourceManager::Instance().SetInstance(&app);

    const MCStartOptions options = ReadStartOptions(ZRCommandLine(argc, argv));
    app.SetStartOptions(options);

    // Every way that writes the data folder checks it first.
    if (options.convertDb) {
        if (!DataFolderUsable()) return false;
        p::EnsureDataFolder();
        UpgradeDatabase(GetDataBaseUpgrade());
        return false;
    }
    if (!options.setHome.empty()) {
        if (!SetIeStartPage(options.setHome)) {
            ReportStartupError(L"Vellora: 无法设置浏览器主页：此系统不支持。", false);
        }
        return false;
    }
    if (!DataFolderUsable()) {
        return false;
    }
    // The install check copies the template database into the data folder.
    p::EnsureDataFolder();
    if (!InstallationComplete()) {
        return false;
    }
    switch (TakeSingleInstance(app, options)) {
        case MCInstanceClaim::Only:
            break;
        case MCInstanceClaim::HandedOver:
            if (endStatus != nullptr) *endStatus = kHandOverTakenStatus;
            return false;
        case MCInstanceClaim::NoAnswer:
            if (endStatus != nullptr) *endStatus = kHandOverFailedStatus;
            ReportStartupError(
                L"Vellora: 另一个 Vellora 正在运行，但它的窗口没有回应，也没有退出，"
                L"这次启动无法交给它。请稍后再试，或先结束正在运行的 Vellora。");
            return false;
    }

    UpgradeDatabase(GetDataBaseUpgrade());
    MCBookDataBase& database = MCBookDataBase::Instance();
    database.Open(GetUserDatabasePath());
    database.EnsureTables();
    database.LoadSiteRules(MCSiteManager::Instance().Rules());

    if (!WindowSystemUp()) {
        ReportStartupError(L"Vellora: 无法连接到图形显示（DISPLAY）。", false);
        return false;
    }
    // The pack upgrade runs in the background; its outcome does not matter
    // here. Its thread starts only now: the window system's start changes
    // the environment, which no other thread may read meanwhile.
    ZRSingleton<MCRunChecker>::Instance().CheckResourcePack();

    auto* window = new ZRTomelWnd();
    window->SetEndsProgramRequests(true);
    // First, so that the close is bounded from its first step on.
    window->Features().Add<MCCloseDeadline>();
    AttachMainFeatures(window->Features());
    window->SetStartSearch(app.StartSearch());
    if (!window->Create(nullptr, LoadStringResource(kStrProductName), kMainWindowStyle, 0,
                        p::CW_USEDEFAULT, p::CW_USEDEFAULT, p::CW_USEDEFAULT, p::CW_USEDEFAULT)) {
        delete window;
        return false;
    }
    app.SetMainWindow(window);
    ShowMainWindow(*window);
    window->RequestStaticDomain();
    return true;
}

int TomelMain(int argc, const char* const* argv) {
    ZRTomelApp::Instance();  // first made, last destroyed
    int endStatus = -1;
    const bool started = InitInstance(argc, argv, &endStatus);
    if (started) ZRPaintManager::MessageLoop();
    // No request thread outlives the loop: the pack check of a copy that
    // ended at start-up may still be running.
    ZRSingleton<MCWinHttpManager>::Instance().Shutdown();
    ZRTomelApp::Instance().SetMainWindow(nullptr);
    if (p::IsWindowSystemRunning()) p::ShutdownWindowSystem();
    return started ? 0 : endStatus;
}

}  // namespace Korvane
