#include "shared/link/MCLink.h"

#include <map>
#include <mutex>
#include <string_view>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"

namespace Korvane {

namespace {

// Texts the main program queued for its own 2026 messages, by ticket.
// Tickets lie above the ring's units, so no ring offset is ever one.
struct SelfTexts {
    std::mutex mutex;
    std::map<platform::LParam, std::wstring> texts;
    platform::LParam next = 4096;
};

SelfTexts& Pending() {
    static SelfTexts pending;
    return pending;
}

std::string Utf16LeBytes(const std::wstring& text) {
    std::u16string units = platform::WideToUtf16(text);
    std::string bytes(units.size() * 2, '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

}  // namespace

bool PostToProgramWindow(const wchar_t* className, std::uint32_t message, platform::WParam wParam,
                         platform::LParam lParam) {
    platform::RemoteWindow remote;
    return remote.Connect(className) && remote.Post(message, wParam, lParam);
}

bool CopyTextToProgramWindow(const wchar_t* className, platform::WParam wParam,
                             const std::wstring& text, int timeoutMs) {
    platform::RemoteWindow remote;
    if (!remote.Connect(className)) {
        return false;
    }
    std::string bytes = Utf16LeBytes(text);
    return remote.CopyData(wParam, 0, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                           timeoutMs);
}

std::wstring TextOfCopyData(platform::LParam lParam) {
    const auto* copy = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
    if (copy == nullptr || copy->bytes == nullptr || copy->size < 2) {
        return {};
    }
    return platform::Utf16LeBytesToWide(
        std::string_view(static_cast<const char*>(copy->bytes), copy->size), false);
}

bool HandSearchToRunningCopy(const std::wstring& keyword) {
    platform::RemoteWindow remote;
    if (!remote.Connect(kMainWindowClass)) {
        return false;
    }
    remote.Raise();
    if (!keyword.empty()) {
        std::string bytes = Utf16LeBytes(keyword);
        remote.CopyData(kCopySearchKeyword, 0, bytes.data(),
                        static_cast<std::uint32_t>(bytes.size()));
    }
    return true;
}

bool PostHistorySyncState(MCSharedRing& ring, HistorySyncKind kind, const std::wstring& recordId) {
    std::intptr_t offset = ring.Write(recordId);
    if (offset < 0) {
        return false;
    }
    return PostToProgramWindow(kMainWindowClass, kMsgHistorySyncState, kind, offset);
}

bool PostHistorySyncStateToSelf(platform::HWindow window, HistorySyncKind kind,
                                const std::wstring& recordId) {
    SelfTexts& pending = Pending();
    platform::LParam ticket;
    {
        std::lock_guard<std::mutex> lock(pending.mutex);
        ticket = pending.next++;
        pending.texts.emplace(ticket, recordId);
    }
    if (platform::PostMessage(window, kMsgHistorySyncState, kind, ticket)) {
        return true;
    }
    std::lock_guard<std::mutex> lock(pending.mutex);
    pending.texts.erase(ticket);
    return false;
}

bool TakeHistorySyncText(platform::LParam lParam, bool foreign, MCSharedRing& ring,
                         std::wstring* recordId) {
    if (recordId != nullptr) {
        recordId->clear();
    }
    if (!foreign && lParam > static_cast<platform::LParam>(MCSharedRing::kUnits)) {
        SelfTexts& pending = Pending();
        std::lock_guard<std::mutex> lock(pending.mutex);
        auto it = pending.texts.find(lParam);
        if (it == pending.texts.end()) {
            return false;
        }
        if (recordId != nullptr) {
            *recordId = std::move(it->second);
        }
        pending.texts.erase(it);
        return true;
    }
    return ring.Read(lParam, recordId);
}

}  // namespace Korvane
