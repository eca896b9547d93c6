#include "database/MCDataBaseSemaphore.h"

namespace Korvane {

MCDataBaseSemaphore::MCDataBaseSemaphore() = default;

MCDataBaseSemaphore::~MCDataBaseSemaphore() = default;

std::wstring MCDataBaseSemaphore::LockFilePath(const std::wstring& databasePath) {
    // The folder part, as written: everything before the last '/'.
    const std::size_t slash = databasePath.rfind(L'/');
    std::wstring folder = slash == std::wstring::npos ? L"." : databasePath.substr(0, slash);
    if (folder.empty()) folder = L"/";  // a database at the root
    if (folder.back() != L'/') folder += L'/';
    return folder + kName + L".lock";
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
