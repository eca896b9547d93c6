#include "shared/MCStrings.h"

#include "ui/images/ZRResourceManager.h"

namespace Korvane {

std::wstring LoadStringResource(unsigned id) {
    return ZRResourceManager::Instance().LoadString(id);
}

}  // namespace Korvane
