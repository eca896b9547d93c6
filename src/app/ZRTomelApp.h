// The main program's entry: the application object, the start-up routine
// with its one-shot options, the single instance with the hand-over of a
// search keyword to a running copy, and the message loop.
//
// Start-up, in order: options; the data folder (a link or another user's
// folder is refused); the installation and resource-pack checks; the single
// instance ("-restart" waits for the running copy, else a "-search" keyword
// goes to it and this copy ends); database upgrade, open, tables and site
// rules; the main window; the service's static page address; the window's
// placement.
#pragma once

#include <string>

#include "base/CommandLine.h"
#include "platform/core/ProcessLock.h"

namespace Korvane {

class ZRTomelWnd;

// The options of the main program's command line.
struct MCStartOptions {
    bool restart = false;  // "-restart": wait for a running copy to end
    std::wstring setHome;  // "-sethome"
    std::wstring search;   // "-search": keyword for the new or the running copy
    std::wstring siteId;   // "-siteid", "-bookid", "-categoryid": kept only
    std::wstring bookId;
    std::wstring categoryId;
    bool convertDb = false;  // "-convertdb": upgrade the database and end
};

MCStartOptions ReadStartOptions(const ZRCommandLine& commandLine);

// The application object: made first and destroyed last of the program's
// process-wide objects.
class ZRTomelApp {
public:
    static ZRTomelApp& Instance();

    std::wstring siteid;
    std::wstring bookid;
    std::wstring categoryid;
    std::wstring search;
    // Held for the life of the process once this copy is the only one.
    platform::SingleInstance instance;
    ZRTomelWnd* mainWindow = nullptr;
};

// The single-instance step of start-up: true when this copy goes on as the
// only one (also when the lock cannot be used, which is said on standard
// error); false when another copy runs and was handed the search keyword.
// "-restart" waits for the other copy to end.
bool TakeSingleInstance(ZRTomelApp& app, const MCStartOptions& options);

// Start-up; false ends the process without a message loop.
bool InitInstance(int argc, const char* const* argv);

// The whole program: start-up, then the message loop until the main window
// ends it. 0 after the loop, -1 when start-up ended the process.
int TomelMain(int argc, const char* const* argv);

}  // namespace Korvane
