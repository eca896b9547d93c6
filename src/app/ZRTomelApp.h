// The main program's entry: the application object, the start-up routine
// with its one-shot options, the single instance with the hand-over of a
// search keyword to a running copy, and the message loop.
//
// Start-up, in order: options; the data folder (a link or another user's
// folder is refused); the installation and resource-pack checks; the single
// instance ("-restart" waits for the running copy, else a "-search" keyword
// goes to it and this copy ends, with its own status when the running copy
// does not answer; a copy that is closing is waited for);
// database upgrade, open, tables and site rules; the main window; the
// service's static page address; the window's placement.
#pragma once

#include <cstdint>
#include <string>

#include "base/CommandLine.h"
#include "platform/core/ProcessLock.h"

namespace Korvane {

class ZRTomelWnd;

// The options of the main program's command line ("-siteid", "-bookid" and
// "-categoryid" are accepted and have no effect).
struct MCStartOptions {
    bool restart = false;    // "-restart": wait for a running copy to end
    std::wstring setHome;    // "-sethome"
    std::wstring search;     // "-search": keyword for the new or the running copy
    bool convertDb = false;  // "-convertdb": upgrade the database and end
};

MCStartOptions ReadStartOptions(const ZRCommandLine& commandLine);

// The application object: made first and destroyed last of the program's
// process-wide objects.
class ZRTomelApp {
public:
    static ZRTomelApp& Instance();

    // Keeps the keyword of the command line.
    void SetStartOptions(const MCStartOptions& options);
    const std::wstring& StartSearch() const { return search; }
    // The single-instance lock of this copy.
    platform::SingleInstance& InstanceLock() { return instance; }
    void SetMainWindow(ZRTomelWnd* window) { mainWindow = window; }

private:
    std::wstring search;
    // Held for the life of the process once this copy is the only one.
    platform::SingleInstance instance;
    ZRTomelWnd* mainWindow = nullptr;
};

enum class MCInstanceClaim {
    Only,        // this copy goes on as the only one
    HandedOver,  // the running copy took the start (and the search keyword) over
    NoAnswer,    // a copy holds the lock, but neither its window answered nor did it end
};

// How long a second start waits for a copy that neither answers nor ends: a
// closing copy ends within its close deadline.
std::uint32_t SecondStartWaitMs();

// The single-instance step of start-up. Only also when the lock cannot be
// used (said on standard error) and when the running copy was closing and
// ended within `waitMs`. "-restart" waits for the other copy to end, without
// a limit.
MCInstanceClaim TakeSingleInstance(ZRTomelApp& app, const MCStartOptions& options,
                                   std::uint32_t waitMs = SecondStartWaitMs());

// Start-up; false ends the process without a message loop, with the status
// put into `endStatus` when given: kHandOverFailedStatus when the start
// could not be handed to the running copy, else -1 (a start the running
// copy took over, an option that ends the program, a refusal).
bool InitInstance(int argc, const char* const* argv, int* endStatus = nullptr);

// The whole program: start-up, then the message loop until the main window
// ends it. 0 after the loop, else the status start-up gave.
int TomelMain(int argc, const char* const* argv);

}  // namespace Korvane
