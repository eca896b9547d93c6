// A program in the reader's place, for the link tests. Commands:
//   history <kind> <text>     write the text into the ring, post 2026 (kind, offset)
//   post <message> <w> <l>    post a message to the main window
//   search <keyword>          hand a keyword over as a second main program does
//   handoff                   print the hand-off block's texts and flag (UTF-8 lines)
// Exit code 0 on success, 1 when the step failed, 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/ZRDataShare.h"
#include "platform/core/Text.h"
#include "shared/link/MCLink.h"

using namespace Korvane;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string command = argv[1];
    if (command == "history" && argc == 4) {
        MCSharedRing ring;
        auto kind = static_cast<HistorySyncKind>(std::strtoul(argv[2], nullptr, 10));
        return PostHistorySyncState(ring, kind, platform::Utf8ToWide(argv[3])) ? 0 : 1;
    }
    if (command == "post" && argc == 5) {
        return PostToProgramWindow(
                   kMainWindowClass, static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)),
                   std::strtoull(argv[3], nullptr, 10), std::strtoll(argv[4], nullptr, 10))
                   ? 0
                   : 1;
    }
    if (command == "search" && argc == 3) {
        return HandSearchToRunningCopy(platform::Utf8ToWide(argv[2])) == MCHandOverTry::Taken ? 0
                                                                                              : 1;
    }
    if (command == "handoff" && argc == 2) {
        ZRDataShare share;
        ZRDataShare::Texts texts;
        std::uint8_t flag = 0;
        if (!share.Open() || !share.Get(texts, flag)) return 1;
        for (const std::wstring& text : texts) {
            std::printf("%s\n", platform::WideToUtf8(text).c_str());
        }
        std::printf("flag %u\n", static_cast<unsigned>(flag));
        return 0;
    }
    return 2;
}
