#include "database/MCDataBaseSemaphore.h"

#include "base/Files.h"

namespace Korvane {

MCDataBaseSemaphore::MCDataBaseSemaphore() = default;

MCDataBaseSemaphore::~MCDataBaseSemaphore() = default;

std::wstring MCDataBaseSemaphore::LockFilePath(const std::wstring& databasePath) {
    return FileBesidePath(databasePath, std::wstring(kName) + L".lock");
}

bool MCDataBaseSemaphore::BindToDatabase(const std::wstring& databasePath) {
    if (bound_.load()) return true;
    if (!processLock_.Open(LockFilePath(databasePath))) return false;
    bound_.store(true);
    return true;
}

bool MCDataBaseSemaphore::Wait() {
    if (bound_.load()) return processLock_.Acquire(platform::kInfinite) == platform::kWaitObject0;
    return platform::WaitForOne(localGate_, platform::kInfinite) == platform::kWaitObject0;
}

bool MCDataBaseSemaphore::Release() {
    // A holder that took the semaphore before it was bound gives back the
    // in-process gate.
    if (bound_.load() && processLock_.Release()) return true;
    return localGate_.Release();
}

}  // namespace Korvane
