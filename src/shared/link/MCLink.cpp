#include "shared/link/MCLink.h"

#include <string_view>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"

namespace Korvane {

namespace {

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

std::wstring TextOfCopyData(platform::LParam lParam) {
    const auto* copy = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
    if (copy == nullptr || copy->bytes == nullptr || copy->size < 2) {
        return {};
    }
    return platform::Utf16LeBytesToWide(
        std::string_view(static_cast<const char*>(copy->bytes), copy->size), false);
}

MCHandOverTry HandSearchToRunningCopy(const std::wstring& keyword) {
    const MCHandOverDeadline deadline;
    platform::RemoteWindow remote;
    const MCHandOverTry reached = HandOverTryOf(remote.Reach(kMainWindowClass, deadline.LeftMs()));
    if (reached != MCHandOverTry::Taken) return reached;
    // A window that closes meanwhile drops the link: the start was not
    // taken over. One that is stopped or stuck does not answer, neither to
    // the raise nor to the keyword: it has the raise then, and trying again
    // would raise it twice.
    const MCHandOverTry raised = HandOverTryOf(remote.RaiseAndWait(deadline.LeftMs()));
    if (raised != MCHandOverTry::Taken || keyword.empty()) return raised;
    std::string bytes = Utf16LeBytes(keyword);
    return HandOverTryOf(remote.CopyData(kCopySearchKeyword, 0, bytes.data(),
                                         static_cast<std::uint32_t>(bytes.size()),
                                         deadline.LeftMs()));
}

bool PostHistorySyncState(MCSharedRing& ring, HistorySyncKind kind, const std::wstring& recordId) {
    std::intptr_t offset = ring.Write(recordId);
    if (offset < 0) {
        return false;
    }
    return PostToProgramWindow(kMainWindowClass, kMsgHistorySyncState, kind, offset);
}

bool TakeHistorySyncText(platform::LParam lParam, MCSharedRing& ring, std::wstring* recordId) {
    if (recordId != nullptr) {
        recordId->clear();
    }
    return ring.Read(lParam, recordId);
}

}  // namespace Korvane
