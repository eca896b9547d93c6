#include "reader/ReaderInstance.h"

#include <cstdio>
#include <string>

#include "platform/core/ProcessLock.h"
#include "platform/core/Text.h"
#include "shared/MCTrace.h"
#include "shared/link/MCLinkNames.h"

namespace Korvane {

bool TakeReaderInstance(platform::SingleInstance& instance) {
    std::wstring why;
    switch (instance.Take(kReaderInstanceName, &why)) {
        case platform::SingleInstance::Claim::Held:
            return true;
        case platform::SingleInstance::Claim::Unusable:
            // Ending here would leave the user without a reader and without
            // a word: this copy runs as the only one.
            std::fprintf(stderr,
                         "tomelreader: the single-instance lock cannot be taken (%s); "
                         "starting as the only copy\n",
                         platform::WideToUtf8(why).c_str());
            MCTrace(L"single-instance lock unusable: " + why);
            return true;
        case platform::SingleInstance::Claim::HeldElsewhere:
            break;
    }
    return false;
}

}  // namespace Korvane
