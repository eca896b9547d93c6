#include "base/ProgramVersion.h"

#include "base/Strings.h"

namespace Korvane {

std::wstring GetVersionText() {
    return FormatString(L"%d.%d.%d.%d", TOMEL_VERSION_MAJOR, TOMEL_VERSION_MINOR,
                        TOMEL_VERSION_PATCH, TOMEL_VERSION_TWEAK);
}

}  // namespace Korvane
