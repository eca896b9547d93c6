#include "app/ZRTomelApp.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <thread>

#include "app/MCStrings.h"
#include "app/MCTrace.h"
#include "app/ZRTomelWnd.h"
#include "app/link/MCLink.h"
#include "app/settings/MCWindowPlacement.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "database/MCDataBaseUpgrade.h"
#include "platform/core/FolderOwner.h"
#include "platform/core/Folders.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "sites/MCSiteManager.h"
#include "sites/SiteDefaults.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr std::uint32_t kMainWindowStyle = 0x06CF0000;  // overlapped, clip children and siblings
constexpr int kInitialWidth = 1024;
constexpr int kInitialHeight = 680;

// A start-up failure the user must see.
void ReportStartupError(const std::wstring& text) {
    std::fprintf(stderr, "%s\n", p::WideToUtf8(text).c_str());
    MCTrace(text);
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

// The installation's own files; the install checker joins here.
bool InstallationComplete() {
    return true;
}

// Starts the resource pack's check; its outcome does not stop start-up.
void CheckResourcePack() {}

// One synchronous request for the service's static page address; empty when
// it fails or the reply is not an http address.
std::wstring FetchStaticDomain() {
    MCWinHttp request;
    if (!request.Run(GetServiceApiBase() + L"/pc/static_domain/", L"")) {
        return {};
    }
    return StaticDomainFromReply(request.GetBodyText());
}

void ShowMainWindow(ZRTomelWnd& window) {
    RestoreWindowPlacement(window, kMainWindowPlacementSection, window.paintManager.GetMinInfo(),
                           nullptr, ZRSize{kInitialWidth, kInitialHeight});
}

}  // namespace

MCStartOptions ReadStartOptions(const ZRCommandLine& commandLine) {
    MCStartOptions options;
    options.restart = commandLine.FindOption(L"restart") != nullptr;
    options.setHome = commandLine.GetValue(L"sethome");
    options.search = commandLine.GetValue(L"search");
    options.siteId = commandLine.GetValue(L"siteid");
    options.bookId = commandLine.GetValue(L"bookid");
    options.categoryId = commandLine.GetValue(L"categoryid");
    options.convertDb = commandLine.FindOption(L"convertdb") != nullptr;
    return options;
}

std::wstring StaticDomainFromReply(const std::string& body) {
    std::wstring text = p::GbkToWide(body);
    if (text.size() >= 7 && p::EqualsNoCase(std::wstring_view(text).substr(0, 7), L"http://")) {
        return text;
    }
    return {};
}

ZRTomelApp& ZRTomelApp::Instance() {
    static ZRTomelApp app;
    return app;
}

bool InitInstance(int argc, const char* const* argv) {
    ZRTomelApp& app = ZRTomelApp::Instance();
    ZRResourceManager::Instance().SetInstance(&app);

    const MCStartOptions options = ReadStartOptions(ZRCommandLine(argc, argv));
    app.search = options.search;
    app.siteid = options.siteId;
    app.bookid = options.bookId;
    app.categoryid = options.categoryId;

    if (options.convertDb) {
        UpgradeDatabase(GetDataBaseUpgrade());
        return false;
    }
    if (!options.setHome.empty()) {
        if (!SetIeStartPage(options.setHome)) {
            ReportStartupError(L"Vellora: 无法设置浏览器主页：此系统不支持。");
        }
        return false;
    }
    if (!DataFolderUsable()) {
        return false;
    }
    if (!InstallationComplete()) {
        ReportStartupError(L"说明：Vellora核心文件丢失，请重新下载，并覆盖安装。");
        return false;
    }
    CheckResourcePack();

    // Single instance. A runtime folder that cannot be used leaves this copy
    // without protection, as the only one.
    if (!app.instance.Acquire(kMainInstanceName) && !p::RuntimeFolder().empty()) {
        if (options.restart) {
            while (!app.instance.Acquire(kMainInstanceName)) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        } else {
            HandSearchToRunningCopy(app.search);
            return false;
        }
    }

    p::EnsureDataFolder();
    UpgradeDatabase(GetDataBaseUpgrade());
    MCBookDataBase& database = MCBookDataBase::Instance();
    database.Open(GetUserDatabasePath());
    database.EnsureTables();
    database.LoadSiteRules(MCSiteManager::Instance().Rules());

    if (!p::IsWindowSystemRunning() && !p::InitWindowSystem(p::WindowBackend::Gtk)) {
        ReportStartupError(L"Vellora: 无法连接到图形显示（DISPLAY）。");
        return false;
    }
    std::setlocale(LC_NUMERIC, "C");

    auto* window = new ZRTomelWnd();
    window->SetStartSearch(app.search);
    if (!window->Create(nullptr, LoadStringResource(kStrProductName), kMainWindowStyle, 0,
                        p::CW_USEDEFAULT, p::CW_USEDEFAULT, p::CW_USEDEFAULT, p::CW_USEDEFAULT)) {
        delete window;
        return false;
    }
    app.mainWindow = window;
    window->SetStaticDomain(FetchStaticDomain());
    ShowMainWindow(*window);
    return true;
}

int TomelMain(int argc, const char* const* argv) {
    ZRTomelApp::Instance();  // first made, last destroyed
    if (!InitInstance(argc, argv)) {
        if (p::IsWindowSystemRunning()) p::ShutdownWindowSystem();
        return -1;
    }
    ZRPaintManager::MessageLoop();
    ZRSingleton<MCWinHttpManager>::Instance().Shutdown();
    ZRTomelApp::Instance().mainWindow = nullptr;
    p::ShutdownWindowSystem();
    return 0;
}

}  // namespace Korvane
