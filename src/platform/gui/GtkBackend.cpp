#include "platform/gui/WindowCore.h"

namespace Korvane::platform::detail {
std::unique_ptr<Backend> MakeGtkBackend() { return nullptr; }
}  // namespace Korvane::platform::detail
