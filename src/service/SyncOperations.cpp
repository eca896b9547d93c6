#include "service/SyncOperations.h"

#include <array>

namespace Korvane {
namespace {

constexpr std::array<const wchar_t*, 10> kNames = {L"",
                                                   L"AddCategory",
                                                   L"DelCategory",
                                                   L"AddHistory",
                                                   L"DelHistory",
                                                   L"ModifyHistory",
                                                   L"ClrHistory",
                                                   L"AddBookShelf",
                                                   L"DelBookShelf",
                                                   L"ModifyBookShelf"};

}  // namespace

std::wstring SyncTypeName(std::int32_t operation) {
    if (operation < 1 || operation >= static_cast<std::int32_t>(kNames.size())) return {};
    return kNames[static_cast<std::size_t>(operation)];
}

std::int32_t SyncTypeFromName(const std::wstring& name) {
    for (std::size_t i = 1; i < kNames.size(); ++i) {
        if (name == kNames[i]) return static_cast<std::int32_t>(i);
    }
    return kSyncNone;
}

}  // namespace Korvane
