#include "database/MCDataBaseSemaphore.h"

#include <filesystem>

namespace Korvane {

MCDataBaseSemaphore::MCDataBaseSemaphore() = default;

MCDataBaseSemaphore::~MCDataBaseSemaphore() = default;

std::wstring MCDataBaseSemaphore::LockFilePath(const std::wstring& databasePath) {
    std::filesystem::path folder = std::filesystem::path(databasePath).parent_path();
    if (folder.empty()) folder = L".";
    return (folder / (std::wstring(kName) + L".lock")).wstring();
}

bool MCDataBaseSemaphore::BindToDatabase(const std::wstring& databasePath) {
    if (m_bound.load()) return true;
    if (!m_processLock.Open(LockFilePath(databasePath))) return false;
    m_bound.store(true);
    return true;
}

bool MCDataBaseSemaphore::Wait() {
    if (m_bound.load()) return m_processLock.Acquire(platform::kInfinite) == platform::kWaitObject0;
    return platform::WaitForOne(m_localGate, platform::kInfinite) == platform::kWaitObject0;
}

bool MCDataBaseSemaphore::Release() {
    // A holder that took the semaphore before it was bound gives back the
    // in-process gate.
    if (m_bound.load() && m_processLock.Release()) return true;
    return m_localGate.Release();
}

}  // namespace Korvane
