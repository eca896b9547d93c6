#include "app/ZRDialogBuilderCallbackEx.h"

#include "app/history/MCHistoryList.h"
#include "app/search/MCSearchResultList.h"
#include "app/shelf/MCShelfLayout.h"
#include "app/web/MCBookWeb.h"
#include "app/web/ZRTomelWeb.h"

namespace Korvane {

namespace {

struct ApplicationTag {
    const wchar_t* tag;
    ZRControl* (*make)();  // null while the control is not part of the program
};

// The recent-reading strip, history list, bookshelf, category list of the
// category manager, book page view, search-result list and start-page view.
constexpr ApplicationTag kTags[] = {
    {L"BookSlug", MakeBookSlugControl},
    {L"HistoryList", [] { return static_cast<ZRControl*>(new MCHistoryList); }},
    {L"BookShelf", MakeBookShelfControl},
    {L"SortList", MakeSortListControl},
    {L"TomelWeb", []() -> ZRControl* { return new ZRTomelWeb; }},
    {L"SearchResultList", [] { return static_cast<ZRControl*>(new MCSearchResultList()); }},
    {L"BookWeb", []() -> ZRControl* { return new MCBookWeb; }},
};

}  // namespace

ZRControl* ZRDialogBuilderCallbackEx::CreateControl(const std::wstring& tag) {
    for (const ApplicationTag& entry : kTags) {
        if (tag == entry.tag) return entry.make ? entry.make() : nullptr;
    }
    return nullptr;
}

}  // namespace Korvane
