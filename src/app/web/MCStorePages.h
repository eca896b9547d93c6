// The store's start pages in the main window: the ranking (view 132), the
// categories (view 133) and the search index (view 281). When the layout is
// ready the views get this feature as their owner and load their pages from
// the data folder's "model" folder; their page calls become the window's
// searches.
//
// UI thread only.
#pragma once

#include <string>

#include "app/MCMainFeature.h"
#include "app/web/IBookWeb.h"

namespace Korvane {

class MCBookWeb;
class ZRTomelWnd;

// Options of the main window's store pages.
inline constexpr int kIdSearchIndexOption = 161;
inline constexpr int kIdCategoryOption = 251;

class MCStorePages : public MCMainFeature, public IBookWeb {
public:
    void Attach(MCFeatureHost& host) override;

    // ---- IBookWeb
    void BackPrevious(int viewId) override;
    void Search(const std::wstring& keyword, int searchType, int viewId) override;
    void CategoryHtml(int a, int b, int c) override;
    void GotoBook(const std::wstring& bookName, const std::wstring& storyId,
                  const std::wstring& newestChapter, int searchType, int viewId) override;

    // The option the result page returns to (217, 251) or 161; 0 for none.
    int GetReturnOption() const { return returnOption_; }
    bool IsCategoryPageShown() const { return categoryPageShown_; }

private:
    void InitViews();
    MCBookWeb* View(int id) const;
    void SelectOption(int id);

    ZRTomelWnd* window_ = nullptr;
    int returnOption_ = 0;
    bool categoryPageShown_ = false;
};

}  // namespace Korvane
