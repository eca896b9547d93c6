#include "platform/core/Memory.h"

#include <malloc.h>

namespace Korvane::platform {

void TrimProcessMemory() {
    malloc_trim(0);
}

}  // namespace Korvane::platform
